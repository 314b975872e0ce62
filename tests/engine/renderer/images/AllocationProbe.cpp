/*
 * Records the largest single allocation request made while a probe is armed. Under ASan or TSan
 * the requests arrive through sanitizer malloc hooks; otherwise malloc, calloc and realloc are
 * replaced by functions that note the size and forward to the C library's own entry points. note
 * keeps a running maximum in an atomic; the probe's constructor zeroes it and arms recording, the
 * destructor disarms it, and largest reads it back.
 */
#include "tests/engine/renderer/images/AllocationProbe.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports the sanitizers through __has_feature and GCC through the macros below; either path
// defines the same flag.
#define VY_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VY_SANITIZER_ALLOCATOR 1
#endif

namespace {

std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};

void note(size_t bytes) {
    if (!g_armed.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads seen, so the loop retries until the stored maximum
    // is at least bytes, even when another thread raced ahead or the exchange failed spuriously.
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

}  // namespace

#if defined(VY_SANITIZER_ALLOCATOR)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void onMalloc(const volatile void*, size_t bytes) { note(bytes); }
void onFree(const volatile void*) {}
// Installed during static initialisation, before any probe exists; note ignores every call until a
// probe arms it.
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#else
// The C library's own entry points; blocks from them are freed by its free as usual.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t bytes) noexcept {
    note(bytes);
    return __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t size) noexcept {
    size_t bytes = 0;
    // A count times size that overflows is noted as SIZE_MAX so it still ranks as the largest
    // request; the C library receives the original arguments.
    note(__builtin_mul_overflow(count, size, &bytes) ? SIZE_MAX : bytes);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t bytes) noexcept {
    note(bytes);
    return __libc_realloc(block, bytes);
}
#endif

namespace imgtest {

AllocationProbe::AllocationProbe() {
    // Reset before arming, so a maximum from an earlier probe never carries over.
    g_largest.store(0);
    g_armed.store(true);
}

AllocationProbe::~AllocationProbe() { g_armed.store(false); }

size_t AllocationProbe::largest() const { return g_largest.load(); }

}  // namespace imgtest
