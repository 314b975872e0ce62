// A sound file open for the decoder. The program opens the file once, only when it is a regular
// file and without waiting (the decoder's own open of the name would find whatever was put there
// since, and wait for ever on a named pipe); the decoder reads through that open by callbacks and
// never holds a descriptor of its own, so it can neither close nor keep one.
//
// Only kinds the decoder recognises by their first 12 bytes are handed to it. Finding no kind it
// knows there, the decoder goes looking for a resource fork beside the file, and having no name
// to go by it opens "._" and ".AppleDouble/" in the working folder (a named pipe there holds it
// for ever) before it tries MPEG. Refused first, such bytes never reach it; so each open looks at
// its own file only and runs on its caller's thread, never waiting for another file's open.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tonal {

// The bytes soundKindKnown needs: the decoder tells kinds apart by its first three 32-bit words.
constexpr size_t kSoundHeadBytes = 12;

// True when head (size bytes from the start) shows a WAV, RF64, AIFF/AIFC, AU, CAF, Ogg or FLAC
// file, by the very markers the decoder matches; false for anything else, MP3 included (the
// decoder looks for a resource fork before it tries MPEG) and for fewer than kSoundHeadBytes.
bool soundKindKnown(const uint8_t* head, size_t size);

// Why soundKindKnown refused, for the log.
extern const char* const kUnknownSoundKindReason;

class TNSoundFile {
public:
    // Null, nothing left open and *reason set (missing, a folder, not a regular file, empty,
    // unreadable or of an unknown kind) when the file cannot be used.
    static std::unique_ptr<TNSoundFile> open(const std::string& path, std::string* reason);
    // Closes the decoder, then the file.
    ~TNSoundFile();
    TNSoundFile(const TNSoundFile&) = delete;
    TNSoundFile& operator=(const TNSoundFile&) = delete;

    SNDFILE* handle() const { return file_; }
    const SF_INFO& info() const { return info_; }
    // The file's size in bytes now; -1 with errno set when it cannot be read.
    int64_t size() const;

private:
    explicit TNSoundFile(int fd) : fd_(fd) {}

    static sf_count_t length(void* self);
    static sf_count_t seek(sf_count_t offset, int whence, void* self);
    static sf_count_t read(void* to, sf_count_t count, void* self);
    static sf_count_t write(const void* from, sf_count_t count, void* self);
    static sf_count_t tell(void* self);

    const int fd_;
    uint8_t head_[kSoundHeadBytes] = {};  // the first bytes, as the kind was told by them
    sf_count_t headBytes_ = 0;
    sf_count_t position_ = 0;  // where the decoder reads next
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
};

}  // namespace Tonal
