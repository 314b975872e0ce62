// Compressed data: zlib/gzip streams in memory, gzip files, the engine's CCZ container and
// entries of zip archives. Every returned buffer is allocated with new[]; the caller delete[]s it.
#pragma once

#include <string>

#include <minizip/unzip.h>

namespace g2d {

// zlib status (0 on success); *out is a new[] buffer of *outLength bytes. The zlib or gzip
// header is detected by itself. Input that ends before its stream does is a data error.
int inflateMemoryWithHint(unsigned char* in, int inLength, unsigned char** out, unsigned int* outLength,
                          int outLengthHint);
// Inflated length, or 0 with *out null on failure.
int inflateMemory(unsigned char* in, int inLength, unsigned char** out);
// Bytes read from a gzip file, or -1 with *out null.
int inflateGZipFile(const char* path, unsigned char** out);
// Unpacked length of a CCZ container (name resolved through the file utilities), or -1.
int inflateCCZFile(const char* filename, unsigned char** out);

// A zip archive opened once, only when it is a regular file, that minizip reads through that open
// (its own open of the name after a check would wait for ever on a named pipe put there since).
// Null with errno set when the file cannot be opened, null also when it is no archive; the caller
// unzClose()s it.
unzFile openZipArchive(const char* path);

class ZipFilePrivate;

// Reader of the entries of a zip archive whose names start with a filter prefix.
class ZipFile {
public:
    ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Relists the entries; false when no archive is open.
    bool setFilter(const std::string& filter);
    bool fileExists(const std::string& fileName) const;
    // The entry's bytes, or null; pSize may be null.
    unsigned char* getFileData(const std::string& fileName, unsigned long* pSize);

private:
    ZipFilePrivate* m_data;
};

}  // namespace g2d
