#include "Tonal/TNSoundFile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/AtomicFile.h"

namespace Tonal {

namespace {

// Finding no kind of file it knows, the decoder looks for a resource fork beside the file; having
// no name to go by, it opens "._" and ".AppleDouble/" in the working folder, and a named pipe "._"
// there holds it for ever. So the decoder's opens run on a thread of the process's own whose
// working folder is /proc, where no such entry can be made. The thread is made on first use and
// never ended; its state is never freed, so exit-time loads can still use it.
struct Opener {
    pid_t owner = getpid();  // a forked child has the state but not the thread
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;  // waiting or running; the thread clears it when done
    bool unusable = false;  // the thread could not be made or keeps the process's working folder
};

void openerMain(Opener* o) {
    // The working folder is the process's; only a thread that no longer shares it may move.
    const bool moved = unshare(CLONE_FS) == 0 && chdir("/proc") == 0;
    std::unique_lock<std::mutex> lock(o->mutex);
    if (!moved) {
        o->unusable = true;
        o->changed.notify_all();
        return;
    }
    for (;;) {
        o->changed.wait(lock, [o] { return o->job != nullptr; });
        const std::function<void()>* job = o->job;
        lock.unlock();
        (*job)();
        lock.lock();
        o->job = nullptr;
        o->changed.notify_all();
    }
}

Opener* makeOpener() {
    auto* o = new Opener;
    try {
        std::thread(openerMain, o).detach();
    } catch (const std::system_error&) {
        o->unusable = true;
    }
    return o;
}

// Runs open on the opener thread, one open at a time, and returns once it is done; where that
// thread cannot be had, runs it here.
void runInFolderWhereNothingCanBeMade(const std::function<void()>& open) {
    static Opener* const o = makeOpener();
    if (o->owner == getpid()) {
        std::unique_lock<std::mutex> lock(o->mutex);
        o->changed.wait(lock, [] { return o->unusable || !o->job; });
        if (!o->unusable) {
            o->job = &open;
            o->changed.notify_all();
            // The job's address is this call's alone while it waits.
            o->changed.wait(lock, [&open] { return o->unusable || o->job != &open; });
            if (o->job != &open) return;
            o->job = nullptr;  // never taken: the thread gave up before it began
        }
    }
    open();
}

}  // namespace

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
    static SF_VIRTUAL_IO io = {length, seek, read, write, tell};
    TNSoundFile* self = sound.get();
    const char* decoder = "";  // the message of the decoder's failed open
    runInFolderWhereNothingCanBeMade([self, &decoder] {
        self->file_ = sf_open_virtual(&io, SFM_READ, &self->info_, self);
        if (!self->file_) decoder = sf_strerror(nullptr);
    });
    if (!sound->file_) {
        *reason = std::string("not a sound file that can be decoded (") + decoder + ")";
        return nullptr;
    }
    return sound;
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
