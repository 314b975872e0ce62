#include "Tonal/TNSoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"

namespace Tonal {

namespace {

bool at(const uint8_t* head, size_t offset, const char (&marker)[5]) {
    return std::memcmp(head + offset, marker, 4) == 0;
}

}  // namespace

const char* const kUnknownSoundKindReason = "not a kind of sound file this program plays";

bool soundKindKnown(const uint8_t* head, size_t size) {
    if (!head || size < kSoundHeadBytes) return false;
    // The decoder's own conditions, word for word: any looser and it would fall through to its
    // search for a resource fork.
    if ((at(head, 0, "RIFF") || at(head, 0, "RIFX") || at(head, 0, "RF64")) && at(head, 8, "WAVE")) return true;
    if (at(head, 0, "FORM") && (at(head, 8, "AIFF") || at(head, 8, "AIFC"))) return true;
    if (at(head, 0, "caff") && at(head, 8, "desc")) return true;
    return at(head, 0, ".snd") || at(head, 0, "dns.") || at(head, 0, "OggS") || at(head, 0, "fLaC");
}

std::unique_ptr<TNSoundFile> TNSoundFile::open(const std::string& path, std::string* reason) {
    const int fd = vy::openRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *reason = errno == EISDIR   ? "it is a folder"
                  : errno == EINVAL ? "it is not a regular file"
                                    : std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<TNSoundFile> sound(new TNSoundFile(fd));  // closes fd on every way out
    const int64_t bytes = sound->size();
    if (bytes < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    if (bytes == 0) {
        *reason = "the file is empty";
        return nullptr;
    }
    // Kept: the decoder is served these very bytes, whatever is written to the file meanwhile.
    errno = 0;
    sound->headBytes_ = read(sound->head_, sf_count_t(sizeof sound->head_), sound.get());
    sound->position_ = 0;
    if (sound->headBytes_ < std::min<int64_t>(bytes, int64_t(kSoundHeadBytes)) && errno != 0) {
        *reason = std::strerror(errno);  // a read that failed, not a file of no known kind
        return nullptr;
    }
    const char* why = kUnknownSoundKindReason;
    if (soundKindKnown(sound->head_, size_t(sound->headBytes_))) {
        static SF_VIRTUAL_IO io = {length, seek, read, write, tell};
        sound->file_ = sf_open_virtual(&io, SFM_READ, &sound->info_, sound.get());
        if (sound->file_) return sound;
        // The decoder's message of a failed open is kept for the whole process: read as a code,
        // an open failing on another thread at once can change it but never leave it torn.
        const int error = sf_error(nullptr);
        why = error != SF_ERR_NO_ERROR ? sf_error_number(error) : "the decoder refused it";
    }
    *reason = std::string("not a sound file that can be decoded (") + why + ")";
    return nullptr;
}

TNSoundFile::~TNSoundFile() {
    if (file_) sf_close(file_);
    ::close(fd_);
}

int64_t TNSoundFile::size() const {
    struct stat st{};
    if (fstat(fd_, &st) != 0) return -1;
    return int64_t(st.st_size);
}

sf_count_t TNSoundFile::length(void* self) { return sf_count_t(static_cast<TNSoundFile*>(self)->size()); }

sf_count_t TNSoundFile::seek(sf_count_t offset, int whence, void* self) {
    auto* f = static_cast<TNSoundFile*>(self);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = f->position_;
    } else if (whence == SEEK_END) {
        base = f->size();
        if (base < 0) return -1;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (offset < 0 ? offset < -base : offset > INT64_MAX - base) return -1;
    f->position_ = base + offset;
    return f->position_;
}

sf_count_t TNSoundFile::read(void* to, sf_count_t count, void* self) {
    auto* f = static_cast<TNSoundFile*>(self);
    sf_count_t done = 0;
    if (f->position_ >= 0 && f->position_ < f->headBytes_ && count > 0) {
        done = std::min(count, f->headBytes_ - f->position_);
        std::memcpy(to, f->head_ + f->position_, size_t(done));
    }
    while (done < count) {
        const ssize_t n =
            pread(f->fd_, static_cast<char*>(to) + done, size_t(count - done), off_t(f->position_ + done));
        if (n > 0) {
            done += n;
        } else if (n == 0 || errno != EINTR) {
            break;  // the end of the file, or a read error the decoder sees as the end
        }
    }
    f->position_ += done;
    return done;
}

sf_count_t TNSoundFile::write(const void*, sf_count_t, void*) { return 0; }  // opened for reading only

sf_count_t TNSoundFile::tell(void* self) { return static_cast<TNSoundFile*>(self)->position_; }

}  // namespace Tonal
