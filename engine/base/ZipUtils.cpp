/*
 * Inflates zlib or gzip data held in memory, gzip files and CCZ containers into new[] buffers, and
 * lists and reads the entries of zip archives through minizip. Each decoder caps its output at
 * kMaxOutput (1 GiB). Where the compressed size is known, it also caps output at what deflate
 * could expand that size to, so a damaged size field fails instead of forcing a huge allocation.
 * Archives are opened once as a regular stream that the local callbacks hand to minizip. ZipFile
 * then maps each entry name that passes its filter to the entry's archive position and size, and
 * getFileData seeks to that position, checks the sizes again and reads the whole entry.
 */
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include <fcntl.h>
#include <minizip/ioapi.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/base/GxFileUtils.h"
#include "platform/AtomicFile.h"

namespace g2d {

namespace {

// Nothing the engine reads comes near this; a larger declared or inflated size means damage.
const uint64_t kMaxOutput = uint64_t(1) << 30;
// zlib's deflate cannot expand data by more than about 1032:1.
const uint64_t kMaxDeflateRatio = 1032;
// Size of the first gzread request in inflateGZipFile; each later request is twice the one before.
const unsigned int kGZipChunk = 0x80000;

// A size of zero still allocates one byte, so a non-null result means success even for empty
// output; the nothrow form yields null instead of throwing when memory runs out.
unsigned char* allocate(uint64_t size) { return new (std::nothrow) unsigned char[size ? size_t(size) : 1]; }

// Reads a value stored most significant byte first, e.g. bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t bigEndian16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

// minizip's file functions over a stream opened before: its open hands that stream over (once;
// the holder is the opaque value, used during unzOpen2_64 only), the rest work on the stream.
voidpf ZCALLBACK handOverStream(voidpf opaque, const void*, int) {
    // The opaque value is the address of openZipArchive's local stream pointer; clearing it tells
    // that caller minizip now owns the stream. The name and mode minizip passes are ignored.
    FILE** held = static_cast<FILE**>(opaque);
    FILE* file = *held;
    *held = nullptr;
    return file;
}
// Returns the bytes actually read, which is fewer than asked for at the end of the file or on an
// error.
uLong ZCALLBACK readStream(voidpf, voidpf stream, void* buffer, uLong size) {
    return uLong(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}
// Archives are only read, so every write reports zero bytes written.
uLong ZCALLBACK writeNothing(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream) {
    const off_t at = ftello(static_cast<FILE*>(stream));
    return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
}
// Any origin other than the current or end constants is taken as SEEK_SET; the result is 0 on
// success and -1 otherwise.
long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    return fseeko(static_cast<FILE*>(stream), off_t(offset), whence) == 0 ? 0 : -1;
}
int ZCALLBACK closeStream(voidpf, voidpf stream) { return std::fclose(static_cast<FILE*>(stream)); }
int ZCALLBACK streamError(voidpf, voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }

}  // namespace

// Inflates into one buffer that starts at the hint (or 1 byte) and doubles whenever it is full,
// copying the filled part each time. E.g. a 300 KiB result with a 256 KiB hint grows once to 512
// KiB and reports 300 KiB in *outLength. Stream end returns Z_OK and hands over the buffer; every
// other exit frees it and leaves *out null.
int inflateMemoryWithHint(unsigned char* in, int inLength, unsigned char** out, unsigned int* outLength,
                          int outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    // Bad arguments are refused before anything is allocated.
    if (!in || inLength < 0) return Z_STREAM_ERROR;
    uint64_t bufferSize = outLengthHint > 0 ? uint64_t(outLengthHint) : 1;
    unsigned char* buffer = allocate(bufferSize);
    if (!buffer) return Z_MEM_ERROR;

    z_stream d_stream;
    std::memset(&d_stream, 0, sizeof d_stream);
    d_stream.next_in = in;
    d_stream.avail_in = unsigned(inLength);
    d_stream.next_out = buffer;
    d_stream.avail_out = unsigned(bufferSize);
    // Window bits 15 plus 32 make zlib accept either a zlib or a gzip header.
    int err = inflateInit2(&d_stream, 15 + 32);
    if (err != Z_OK) {
        delete[] buffer;
        return err;
    }
    for (;;) {
        err = inflate(&d_stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            *out = buffer;
            *outLength = unsigned(bufferSize - d_stream.avail_out);
            inflateEnd(&d_stream);
            return Z_OK;
        }
        // No dictionary is ever supplied, so a stream that asks for one counts as damaged.
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        // Z_BUF_ERROR only means no progress was possible; what it means here depends on the
        // buffer state checked below.
        if (err != Z_OK && err != Z_BUF_ERROR) break;
        if (d_stream.avail_out != 0) {
            // Room left but no stream end: the input ran out before the stream did.
            if (d_stream.avail_in == 0 || err == Z_BUF_ERROR) {
                err = Z_DATA_ERROR;
                break;
            }
            continue;
        }
        // Output full: double the buffer, the new room is the second half.
        uint64_t newSize = bufferSize * 2;
        // Growth stops at kMaxOutput: from a 256 KiB start, twelve doublings reach 1 GiB and the
        // next one is refused as Z_MEM_ERROR.
        unsigned char* grown = newSize <= kMaxOutput ? allocate(newSize) : nullptr;
        if (!grown) {
            err = Z_MEM_ERROR;
            break;
        }
        std::memcpy(grown, buffer, size_t(bufferSize));
        delete[] buffer;
        buffer = grown;
        // Output resumes right after the bytes already copied.
        d_stream.next_out = buffer + bufferSize;
        d_stream.avail_out = unsigned(newSize - bufferSize);
        bufferSize = newSize;
    }
    inflateEnd(&d_stream);
    delete[] buffer;
    return err;
}

// An empty stream also returns 0, but then *out holds the one-byte allocation and the caller still
// delete[]s it.
int inflateMemory(unsigned char* in, int inLength, unsigned char** out) {
    unsigned int outLength = 0;
    int err = inflateMemoryWithHint(in, inLength, out, &outLength, 256 * 1024);
    if (err != Z_OK || !*out) {
        delete[] *out;
        *out = nullptr;
        return 0;
    }
    return int(outLength);
}

int inflateGZipFile(const char* path, unsigned char** out) {
    *out = nullptr;
    if (!path) return -1;
    // zlib reads what was opened here: its own open of the name would wait for ever on a named pipe.
    const int fd = vy::openRegularFile(path, O_RDONLY);
    if (fd < 0) return -1;
    // gzdopen takes over the descriptor, and gzclose closes it later; only when gzdopen fails is
    // it closed here.
    gzFile inFile = gzdopen(fd, "rb");
    if (!inFile) {
        ::close(fd);
        return -1;
    }
    // Each read fills the unused tail of the buffer, and each growth adds room for the next,
    // doubled request. After n growths the buffer holds kGZipChunk × (2^(n+1) − 1) bytes, e.g. 7
    // chunks after two.
    unsigned int bufferSize = kGZipChunk;
    uint64_t totalBufferSize = bufferSize;
    unsigned char* buffer = allocate(totalBufferSize);
    if (!buffer) {
        gzclose(inFile);
        return -1;
    }
    uint64_t offset = 0;
    for (;;) {
        int len = gzread(inFile, buffer + offset, bufferSize);
        if (len < 0) {
            delete[] buffer;
            gzclose(inFile);
            return -1;
        }
        offset += unsigned(len);
        // A short read is the end of the data; a full read may have more behind it, so the buffer
        // grows before the next one.
        if (len == 0 || unsigned(len) < bufferSize) break;
        bufferSize *= 2;
        uint64_t newTotal = totalBufferSize + bufferSize;
        unsigned char* grown = newTotal <= kMaxOutput ? allocate(newTotal) : nullptr;
        if (!grown) {
            delete[] buffer;
            gzclose(inFile);
            return -1;
        }
        std::memcpy(grown, buffer, size_t(offset));
        delete[] buffer;
        buffer = grown;
        totalBufferSize = newTotal;
    }
    if (gzclose(inFile) != Z_OK) {
        // A truncated or corrupt stream is only reported when the file is closed.
        delete[] buffer;
        return -1;
    }
    *out = buffer;
    // The count fits an int because growth never passes kMaxOutput.
    return int(offset);
}

// Loads the whole file, checks its 16-byte header and unpacks the data after it in one uncompress
// call into a buffer of exactly the stated size.
int inflateCCZFile(const char* filename, unsigned char** out) {
    *out = nullptr;
    unsigned long fileLen = 0;
    unsigned char* compressed = GxFileUtils::sharedFileUtils()->getFileData(filename, "rb", &fileLen);
    if (!compressed || fileLen < 16) {
        delete[] compressed;
        return -1;
    }
    const unsigned char* header = compressed;
    // The unpacked size is stored big-endian in bytes 12 to 15.
    uint32_t len = bigEndian32(header + 12);
    uint64_t dataLen = fileLen - 16;
    // The 16-bit field at byte 4 must be 0 and the one at byte 6 at most 2. The stated size must
    // stay within kMaxOutput and within what the data could expand to: e.g. 1000 data bytes allow
    // at most 1000 × 1032 + 64 = 1032064.
    if (std::memcmp(header, "CCZ!", 4) != 0 || bigEndian16(header + 6) > 2 || bigEndian16(header + 4) != 0 ||
        len > kMaxOutput || len > dataLen * kMaxDeflateRatio + 64) {
        delete[] compressed;
        return -1;
    }
    unsigned char* buffer = allocate(len);
    if (!buffer) {
        delete[] compressed;
        return -1;
    }
    uLongf destlen = len;
    // uncompress fails with Z_BUF_ERROR when the data would need more than len bytes.
    int ret = uncompress(buffer, &destlen, compressed + 16, uLong(dataLen));
    delete[] compressed;
    // The stream must fill exactly the size the header states.
    if (ret != Z_OK || destlen != len) {
        delete[] buffer;
        return -1;
    }
    *out = buffer;
    return int(len);
}

// Where an entry sits in the archive, for seeking straight to it, and its unpacked size as listed
// there.
struct ZipEntryInfo {
    unz64_file_pos pos;
    uint64_t uncompressed_size;
};

class ZipFilePrivate {
public:
    unzFile zipFile = nullptr;
    // Keyed by the full entry name; when two entries share a name, the later one in the archive
    // replaces the earlier.
    std::map<std::string, ZipEntryInfo> fileList;
};

// The stream is opened here and passed through the opaque holder, so minizip reads exactly this
// open file and never opens the name itself.
unzFile openZipArchive(const char* path) {
    FILE* held = vy::openRegularStream(path, "rb");
    if (!held) return nullptr;
    zlib_filefunc64_def functions = {handOverStream, readStream, writeNothing, tellStream,
                                     seekStream,     closeStream, streamError, &held};
    unzFile zip = unzOpen2_64(path, &functions);
    // minizip closes a stream it took when the archive cannot be read; one it never took is ours.
    if (held) std::fclose(held);
    return zip;
}

// When the archive cannot be opened, zipFile stays null and the list stays empty, so every lookup
// fails.
ZipFile::ZipFile(const std::string& zipFile, const std::string& filter) : m_data(new ZipFilePrivate) {
    m_data->zipFile = openZipArchive(zipFile.c_str());
    if (m_data->zipFile) setFilter(filter);
}

ZipFile::~ZipFile() {
    if (m_data && m_data->zipFile) unzClose(m_data->zipFile);
    delete m_data;
}

// Entries whose info or position cannot be read are skipped, not reported; the call fails only
// when no archive is open.
bool ZipFile::setFilter(const std::string& filter) {
    if (!m_data->zipFile) return false;
    m_data->fileList.clear();
    unz_file_info64 info;
    for (int err = unzGoToFirstFile(m_data->zipFile); err == UNZ_OK; err = unzGoToNextFile(m_data->zipFile)) {
        // At most 256 name bytes are asked for; the name is copied by its length, so no terminator
        // is needed.
        char shortName[257];
        if (unzGetCurrentFileInfo64(m_data->zipFile, &info, shortName, 256, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        std::string name;
        if (info.size_filename < 256) {
            name.assign(shortName, info.size_filename);
        } else {
            // Long names are fetched whole, never cut and never left unterminated.
            std::vector<char> longName(info.size_filename + 1, 0);
            if (unzGetCurrentFileInfo64(m_data->zipFile, &info, longName.data(), uLong(longName.size()), nullptr, 0,
                                        nullptr, 0) != UNZ_OK)
                continue;
            name.assign(longName.data(), info.size_filename);
        }
        unz64_file_pos pos;
        if (unzGetFilePos64(m_data->zipFile, &pos) != UNZ_OK) continue;
        // A prefix match: the filter "img/" takes "img/a.png" but not "sound/img/x"; an empty
        // filter takes every entry.
        if (filter.empty() || name.compare(0, filter.size(), filter) == 0) {
            ZipEntryInfo entry;
            entry.pos = pos;
            entry.uncompressed_size = info.uncompressed_size;
            m_data->fileList[name] = entry;
        }
    }
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const {
    return m_data->fileList.find(fileName) != m_data->fileList.end();
}

unsigned char* ZipFile::getFileData(const std::string& fileName, unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (!m_data->zipFile || fileName.empty()) return nullptr;
    auto it = m_data->fileList.find(fileName);
    if (it == m_data->fileList.end()) return nullptr;
    // A copy, because unzGoToFilePos64 takes a non-const position.
    ZipEntryInfo entry = it->second;
    if (unzGoToFilePos64(m_data->zipFile, &entry.pos) != UNZ_OK) return nullptr;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_data->zipFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
    // Refuse sizes the entry cannot hold.
    uint64_t size = entry.uncompressed_size;
    // A stored entry (method 0) must list equal sizes; any other must fit what deflate could make
    // of its compressed size, e.g. 10 compressed bytes allow at most 11344.
    if (size > kMaxOutput || (info.compression_method == 0 && size != info.compressed_size) ||
        size > info.compressed_size * kMaxDeflateRatio + 1024)
        return nullptr;
    if (unzOpenCurrentFile(m_data->zipFile) != UNZ_OK) return nullptr;
    unsigned char* buffer = allocate(size);
    // The whole entry is read in one call; the size fits an unsigned because it is at most
    // kMaxOutput.
    int read = buffer ? unzReadCurrentFile(m_data->zipFile, buffer, unsigned(size)) : -1;
    // The current file is closed even when allocation or reading failed; after a full read
    // minizip's close also reports a CRC mismatch, which rejects the data.
    int closed = unzCloseCurrentFile(m_data->zipFile);
    if (read < 0 || uint64_t(read) != size || closed != UNZ_OK) {
        delete[] buffer;
        return nullptr;
    }
    if (pSize) *pSize = (unsigned long)size;
    return buffer;
}

}  // namespace g2d
