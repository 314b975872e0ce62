// The C library's open entry points, defined in the test program itself: the dynamic linker finds
// the program's definitions before the C library's, for the shared libraries' calls too (the
// linker exports them, as the C library defines the same names), so every open in the process
// passes here, and each is forwarded to the next definition (a sanitizer's interceptor when there
// is one, else the C library). The kernel's file events could not count them: two equal events in
// a row are merged, so an open made while an earlier one stays open was lost. An open is matched
// to a counter by the device and inode of the descriptor it returned.
//
// These wrappers run inside any open: in a signal handler, a forked child, on any thread. They
// take no lock and allocate nothing (the forwarding addresses are looked up before main), and they
// leave errno as the open set it.

// The entry points are defined under their own names: no header may rename open to open64 or
// replace it with a checking inline.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE

#include "tests/support/OpenCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

enum Entry {
    kOpen, kOpen64, kLibcOpen, kLibcOpen64, kOpenChecked, kOpen64Checked,
    kOpenat, kOpenat64, kOpenatChecked, kOpenat64Checked, kCreat, kCreat64,
    kFopen, kFopen64, kFreopen, kFreopen64, kEntries
};

const char* const kEntryNames[kEntries] = {
    "open", "open64", "__open", "__open64", "__open_2", "__open64_2",
    "openat", "openat64", "__openat_2", "__openat64_2", "creat", "creat64",
    "fopen", "fopen64", "freopen", "freopen64",
};

std::atomic<void*> g_next[kEntries] = {};

// The definition after this program's: found once, normally by the constructor below (a library's
// constructor that opens a file before it runs gets it here).
void* next(Entry e) {
    void* f = g_next[e].load(std::memory_order_acquire);
    if (!f) {
        f = dlsym(RTLD_NEXT, kEntryNames[e]);
        g_next[e].store(f, std::memory_order_release);
    }
    return f;
}

__attribute__((constructor)) void findNextEntryPoints() {
    for (int e = 0; e < kEntries; ++e) next(Entry(e));
}

// One running counter: state 0 free, 1 being filled in, 2 counting.
struct Watch {
    std::atomic<int> state{0};
    std::atomic<uint64_t> dev{0};
    std::atomic<uint64_t> ino{0};
    std::atomic<int> opens{0};
};

constexpr int kWatches = 16;
Watch g_watches[kWatches];
std::atomic<int> g_counting{0};  // with none, an open costs one load more

void noteOpen(int fd) {
    if (fd < 0 || g_counting.load(std::memory_order_acquire) == 0) return;
    const int savedErrno = errno;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        for (Watch& w : g_watches) {
            if (w.state.load(std::memory_order_acquire) == 2 && w.dev.load(std::memory_order_relaxed) == st.st_dev &&
                w.ino.load(std::memory_order_relaxed) == st.st_ino)
                w.opens.fetch_add(1, std::memory_order_relaxed);
        }
    }
    errno = savedErrno;
}

void noteStream(FILE* f) {
    if (f) noteOpen(fileno(f));
}

bool needsMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using CheckedOpenFn = int (*)(const char*, int);
using CheckedOpenatFn = int (*)(int, const char*, int);
using CreatFn = int (*)(const char*, mode_t);
using FopenFn = FILE* (*)(const char*, const char*);
using FreopenFn = FILE* (*)(const char*, const char*, FILE*);

template <typename Fn>
Fn nextAs(Entry e) {
    return reinterpret_cast<Fn>(next(e));
}

// An O_PATH descriptor only names the file; its contents are not opened.
int counted(int fd, int flags) {
    if (!(flags & O_PATH)) noteOpen(fd);
    return fd;
}

int forwardOpen(Entry e, const char* path, int flags, mode_t mode) {
    const OpenFn f = nextAs<OpenFn>(e);
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    return counted(f(path, flags, mode), flags);
}

int forwardOpenat(Entry e, int dir, const char* path, int flags, mode_t mode) {
    const OpenatFn f = nextAs<OpenatFn>(e);
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    return counted(f(dir, path, flags, mode), flags);
}

int forwardChecked(Entry e, const char* path, int flags) {
    const CheckedOpenFn f = nextAs<CheckedOpenFn>(e);
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    return counted(f(path, flags), flags);
}

int forwardCheckedat(Entry e, int dir, const char* path, int flags) {
    const CheckedOpenatFn f = nextAs<CheckedOpenatFn>(e);
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    return counted(f(dir, path, flags), flags);
}

int forwardCreat(Entry e, const char* path, mode_t mode) {
    const CreatFn f = nextAs<CreatFn>(e);
    if (!f) {
        errno = ENOSYS;
        return -1;
    }
    const int fd = f(path, mode);
    noteOpen(fd);
    return fd;
}

FILE* forwardFopen(Entry e, const char* path, const char* mode) {
    const FopenFn f = nextAs<FopenFn>(e);
    if (!f) {
        errno = ENOSYS;
        return nullptr;
    }
    FILE* stream = f(path, mode);
    noteStream(stream);
    return stream;
}

FILE* forwardFreopen(Entry e, const char* path, const char* mode, FILE* stream) {
    const FreopenFn f = nextAs<FreopenFn>(e);
    if (!f) {
        errno = ENOSYS;
        return nullptr;
    }
    FILE* reopened = f(path, mode, stream);
    noteStream(reopened);
    return reopened;
}

mode_t modeArgument(int flags, va_list args) { return needsMode(flags) ? mode_t(va_arg(args, int)) : 0; }

}  // namespace

#define VY_OPEN_ENTRY(name, entry)                            \
    int name(const char* path, int flags, ...) {              \
        va_list args;                                         \
        va_start(args, flags);                                \
        const mode_t mode = modeArgument(flags, args);        \
        va_end(args);                                         \
        return forwardOpen(entry, path, flags, mode);         \
    }

#define VY_OPENAT_ENTRY(name, entry)                          \
    int name(int dir, const char* path, int flags, ...) {     \
        va_list args;                                         \
        va_start(args, flags);                                \
        const mode_t mode = modeArgument(flags, args);        \
        va_end(args);                                         \
        return forwardOpenat(entry, dir, path, flags, mode);  \
    }

extern "C" {

VY_OPEN_ENTRY(open, kOpen)
VY_OPEN_ENTRY(open64, kOpen64)
VY_OPEN_ENTRY(__open, kLibcOpen)
VY_OPEN_ENTRY(__open64, kLibcOpen64)
VY_OPENAT_ENTRY(openat, kOpenat)
VY_OPENAT_ENTRY(openat64, kOpenat64)

int __open_2(const char* path, int flags) { return forwardChecked(kOpenChecked, path, flags); }
int __open64_2(const char* path, int flags) { return forwardChecked(kOpen64Checked, path, flags); }
int __openat_2(int dir, const char* path, int flags) { return forwardCheckedat(kOpenatChecked, dir, path, flags); }
int __openat64_2(int dir, const char* path, int flags) {
    return forwardCheckedat(kOpenat64Checked, dir, path, flags);
}
int creat(const char* path, mode_t mode) { return forwardCreat(kCreat, path, mode); }
int creat64(const char* path, mode_t mode) { return forwardCreat(kCreat64, path, mode); }
FILE* fopen(const char* path, const char* mode) { return forwardFopen(kFopen, path, mode); }
FILE* fopen64(const char* path, const char* mode) { return forwardFopen(kFopen64, path, mode); }
FILE* freopen(const char* path, const char* mode, FILE* stream) {
    return forwardFreopen(kFreopen, path, mode, stream);
}
FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    return forwardFreopen(kFreopen64, path, mode, stream);
}

}  // extern "C"

#undef VY_OPEN_ENTRY
#undef VY_OPENAT_ENTRY

namespace vytest {

OpenCounter::OpenCounter(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    for (int i = 0; i < kWatches; ++i) {
        int expected = 0;
        if (!g_watches[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
        Watch& w = g_watches[i];
        w.dev.store(st.st_dev, std::memory_order_relaxed);
        w.ino.store(st.st_ino, std::memory_order_relaxed);
        w.opens.store(0, std::memory_order_relaxed);
        w.state.store(2, std::memory_order_release);
        g_counting.fetch_add(1, std::memory_order_acq_rel);
        slot_ = i;
        return;
    }
}

OpenCounter::~OpenCounter() {
    if (slot_ < 0) return;
    g_counting.fetch_sub(1, std::memory_order_acq_rel);
    g_watches[slot_].state.store(0, std::memory_order_release);
}

int OpenCounter::opens() const { return slot_ < 0 ? -1 : g_watches[slot_].opens.load(std::memory_order_acquire); }

}  // namespace vytest
