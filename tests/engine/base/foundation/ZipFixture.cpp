/*
 * Builds compressed test inputs with zlib and minizip. One internal helper runs a single deflate
 * pass, and its window-bits argument selects raw, zlib or gzip framing for the three public
 * wrappers. sampleBytes makes seeded, repeatable input. writeZip either lets minizip deflate or
 * store each entry, or writes already-deflated bytes raw under a caller-chosen size, so an entry's
 * header can misstate its real length.
 */
#include "tests/engine/base/foundation/ZipFixture.h"

#include <cstring>
#include <random>

#include <minizip/zip.h>
#include <zlib.h>

namespace fixture {

namespace {

std::string deflateWith(const std::string& data, int windowBits) {
    z_stream s;
    std::memset(&s, 0, sizeof s);
    // Level 9, memLevel 8 and the default strategy give the same output for the same input, so the
    // fixtures are repeatable; the return codes are not checked.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin is large enough that the single Z_FINISH call below completes the
    // stream; total_out then trims the buffer to the bytes actually written.
    std::string out(deflateBound(&s, uLong(data.size())) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

}  // namespace

// By zlib's convention, negative window bits give a bare deflate stream, 15 adds the zlib header
// and checksum, and 15+16 adds a gzip header and trailer.
std::string deflateRaw(const std::string& data) { return deflateWith(data, -15); }
std::string zlibCompress(const std::string& data) { return deflateWith(data, 15); }
std::string gzipCompress(const std::string& data) { return deflateWith(data, 15 + 16); }

std::string sampleBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    // About one byte in seven is a random letter and the rest follow the cycle 'a'..'m' (i % 13),
    // so the data compresses well without being trivial.
    for (size_t i = 0; i < size; ++i) s[i] = char('a' + (rng() % 7 == 0 ? rng() % 26 : i % 13));
    return s;
}

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), 0);
    if (!zf) return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        // Raw path: the data is deflated here, written with minizip's raw flag (last argument 1),
        // and closed with declaredSize as the uncompressed size and the CRC of the real data, so
        // only the size can be wrong.
        if (e.declaredSize >= 0) {
            std::string raw = deflateRaw(e.data);
            ok &= zipOpenNewFileInZip2(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) ==
                  ZIP_OK;
            ok &= zipWriteInFileInZip(zf, raw.data(), unsigned(raw.size())) == ZIP_OK;
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()));
            ok &= zipCloseFileInZipRaw(zf, uLong(e.declaredSize), crc) == ZIP_OK;
            continue;
        }
        // Normal path: method 0 with level 0 stores the bytes as-is, otherwise minizip deflates
        // them at level 9.
        ok &= zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  e.deflate ? Z_DEFLATED : 0, e.deflate ? 9 : 0) == ZIP_OK;
        ok &= zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
        ok &= zipCloseFileInZip(zf) == ZIP_OK;
    }
    // ok accumulates every step with &=, so one failed call anywhere makes the whole write report
    // false.
    ok &= zipClose(zf, nullptr) == ZIP_OK;
    return ok;
}

}  // namespace fixture
