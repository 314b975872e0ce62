// A sound file whose reads answer only when let through, as a network file's may take seconds
// each: another file's open must not wait for it. The C library's positioned reads are defined in
// this program, under their symbol names so no header can rename or wrap them; the dynamic linker
// finds them before the C library's, for the sound library's calls too, and each forwards to the
// next definition (a sanitizer's interceptor when there is one). A read of the chosen file, told
// by its device and inode, waits at the gate first.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "Tonal/TNAudioFileReader.h"
#include "Tonal/TNSystemSound.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using CheckedPreadFn = ssize_t (*)(int, void*, size_t, off_t, size_t);

PreadFn g_pread, g_pread64;
CheckedPreadFn g_preadChecked, g_pread64Checked;

__attribute__((constructor)) void findNextReads() {
    g_pread = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread"));
    g_pread64 = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
    g_preadChecked = reinterpret_cast<CheckedPreadFn>(dlsym(RTLD_NEXT, "__pread_chk"));
    g_pread64Checked = reinterpret_cast<CheckedPreadFn>(dlsym(RTLD_NEXT, "__pread64_chk"));
}

// One file picked out by its device and inode, while armed.
struct Chosen {
    std::atomic<bool> armed{false};
    dev_t dev = 0;
    ino_t ino = 0;

    // Arms it for the file at path; false when that cannot be stat'ed.
    bool choose(const std::string& path) {
        struct stat st{};
        if (stat(path.c_str(), &st) != 0) return false;
        dev = st.st_dev;
        ino = st.st_ino;
        armed.store(true, std::memory_order_release);
        return true;
    }
    // Whether fd is open on it while it is armed; errno is left as it was.
    bool is(int fd) const {
        if (!armed.load(std::memory_order_acquire)) return false;
        const int savedErrno = errno;
        struct stat st{};
        const bool same = fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
        errno = savedErrno;
        return same;
    }
};

// The chosen file's reads wait here while it is shut.
struct Gate {
    Chosen file;
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    int held = 0;  // reads waiting now
} g_gate;

void waitIfChosen(int fd) {
    if (!g_gate.file.is(fd)) return;
    const int savedErrno = errno;
    {
        std::unique_lock<std::mutex> lock(g_gate.mutex);
        ++g_gate.held;
        g_gate.changed.notify_all();
        g_gate.changed.wait(lock, [] { return !g_gate.shut; });
        --g_gate.held;
    }
    errno = savedErrno;
}

// A file whose first 12 bytes (those a sound file's kind is told by) are overwritten with junk
// right after its first read, as by a writer racing the open.
Chosen g_rewrite;
std::string g_rewritePath;
bool g_rewritten = false;

void rewriteIfChosen(int fd) {
    if (!g_rewrite.is(fd) || !g_rewrite.armed.exchange(false)) return;
    const int savedErrno = errno;
    const int out = ::open(g_rewritePath.c_str(), O_WRONLY | O_CLOEXEC);
    const char junk[12] = {'J', 'U', 'N', 'K', 'J', 'U', 'N', 'K', 'J', 'U', 'N', 'K'};
    if (out >= 0) {
        g_rewritten = pwrite(out, junk, sizeof junk, 0) == ssize_t(sizeof junk);
        ::close(out);
    }
    errno = savedErrno;
}

// A file whose reads fail, as on a failing disk.
Chosen g_failing;

bool failsIfChosen(int fd) {
    if (!g_failing.is(fd)) return false;
    errno = EIO;
    return true;
}

ssize_t forward(PreadFn next, int fd, void* to, size_t count, off_t at) {
    waitIfChosen(fd);
    if (failsIfChosen(fd)) return -1;
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    const ssize_t n = next(fd, to, count, at);
    rewriteIfChosen(fd);
    return n;
}

ssize_t forwardChecked(CheckedPreadFn next, int fd, void* to, size_t count, off_t at, size_t room) {
    waitIfChosen(fd);
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, to, count, at, room);
}

// Shuts the gate on path's reads for its life.
class SlowFile {
public:
    explicit SlowFile(const std::string& path) {
        std::lock_guard<std::mutex> lock(g_gate.mutex);
        g_gate.shut = true;
        g_gate.file.choose(path);
    }
    ~SlowFile() {
        open();
        g_gate.file.armed.store(false, std::memory_order_release);
    }
    void open() {
        std::lock_guard<std::mutex> lock(g_gate.mutex);
        g_gate.shut = false;
        g_gate.changed.notify_all();
    }
    // True once a read waits at the gate, within the bound.
    bool waitForHeldRead(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(g_gate.mutex);
        return g_gate.changed.wait_for(lock, bound, [] { return g_gate.held > 0; });
    }
    bool readHeld() {
        std::lock_guard<std::mutex> lock(g_gate.mutex);
        return g_gate.held > 0;
    }
};

// A WAV of 441 16-bit samples.
bool writeShortWav(const std::string& path) {
    const std::vector<uint8_t> wav = tonaltest::wavBytes(tonaltest::WavSpec{}, tonaltest::square16(441, 1, 1000));
    return vytest::writeFile(path, wav.data(), wav.size());
}

size_t pcmBytes(const std::string& path) {
    uint32_t size = 0, format = 0;
    int32_t freq = 0;
    void* p = Tonal::TNReadAudioFileToPCM(path.c_str(), &size, &format, &freq);
    std::free(p);
    return p ? size : 0;
}

}  // namespace

extern "C" {
ssize_t vyPread(int fd, void* to, size_t count, off_t at) __asm__("pread");
ssize_t vyPread64(int fd, void* to, size_t count, off_t at) __asm__("pread64");
ssize_t vyPreadChecked(int fd, void* to, size_t count, off_t at, size_t room) __asm__("__pread_chk");
ssize_t vyPread64Checked(int fd, void* to, size_t count, off_t at, size_t room) __asm__("__pread64_chk");

ssize_t vyPread(int fd, void* to, size_t count, off_t at) { return forward(g_pread, fd, to, count, at); }
ssize_t vyPread64(int fd, void* to, size_t count, off_t at) { return forward(g_pread64, fd, to, count, at); }
ssize_t vyPreadChecked(int fd, void* to, size_t count, off_t at, size_t room) {
    return forwardChecked(g_preadChecked, fd, to, count, at, room);
}
ssize_t vyPread64Checked(int fd, void* to, size_t count, off_t at, size_t room) {
    return forwardChecked(g_pread64Checked, fd, to, count, at, room);
}
}  // extern "C"

// While one thread's open is held in a read of its file, opens of another file by every road
// finish.
TEST(TNSoundFileSlowRead, AnOpenNeverWaitsForAnotherFilesOpen) {
    vytest::TempDir dir;
    for (const char* name : {"slow.wav", "quick.wav", "quick.snd"}) ASSERT_TRUE(writeShortWav(dir.file(name)));
    const struct {
        const char* what;
        std::function<bool()> opens;
    } roads[] = {
        {"stored samples", [&] { return pcmBytes(dir.file("quick.wav")) == 441 * 2; }},
        {"decoded samples", [&] { return pcmBytes(dir.file("quick.snd")) == 441 * 2; }},
        {"music from a file",
         [&] { return Tonal::TNSystemSound::soundWithContentsOfFile(dir.file("quick.wav")) != nullptr; }},
    };

    SlowFile slow(dir.file("slow.wav"));
    std::future<size_t> held = std::async(std::launch::async, [&] { return pcmBytes(dir.file("slow.wav")); });
    // The bounds only catch a hang.
    if (!slow.waitForHeldRead(std::chrono::seconds(60))) {
        slow.open();
        FAIL() << "no read of the slow file was held";
    }
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        std::future<bool> quick = std::async(std::launch::async, road.opens);
        if (quick.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            slow.open();  // lets both finish, so the failure is reported rather than hung
            ADD_FAILURE() << "the open waited for the held one";
            break;
        }
        EXPECT_TRUE(quick.get());
        EXPECT_TRUE(slow.readHeld());
    }
    slow.open();
    EXPECT_EQ(held.get(), 441u * 2);
}

// The decoder is handed the first bytes the kind was told by: a writer that changes them once
// they were read (here, to junk at once) changes nothing of what the decoder sees there. Had it
// read them again, it would find no kind it knows, fail, and go looking for a resource fork in
// the working folder.
TEST(TNSoundFileSlowRead, TheDecoderSeesTheFirstBytesTheKindWasToldBy) {
    vytest::TempDir dir;
    const std::string path = dir.file("changing.wav");
    ASSERT_TRUE(writeShortWav(path));
    g_rewritePath = path;
    ASSERT_TRUE(g_rewrite.choose(path));
    EXPECT_EQ(pcmBytes(path), 441u * 2);
    EXPECT_FALSE(g_rewrite.armed.load());
    EXPECT_TRUE(g_rewritten) << "the file could not be rewritten";
    EXPECT_EQ(vytest::readFile(path)[0], 'J');
}

// A file that cannot be read is said to be so, not to be of a kind no one plays.
TEST(TNSoundFileSlowRead, AFileThatCannotBeReadIsToldFromOneOfNoKnownKind) {
    vytest::TempDir dir;
    const std::string path = dir.file("failing.wav");
    ASSERT_TRUE(writeShortWav(path));
    ASSERT_TRUE(g_failing.choose(path));
    vytest::StderrCapture said;
    EXPECT_EQ(pcmBytes(path), 0u);
    g_failing.armed.store(false, std::memory_order_release);
    const std::string lines = said.take();
    EXPECT_NE(lines.find(path + "\": Input/output error"), std::string::npos) << lines;
}
