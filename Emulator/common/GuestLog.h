// Log lines that guest code can trigger as often as it likes (unmapped accesses, invalid opcodes,
// faults, odd device commands). A program gone astray can raise such an event millions of times a
// frame, so each line (told apart by its format string) prints in full its first
// GUEST_LOG_FIRST times, and after that only at its 2^k-th occurrence, followed by a line with the
// count so far. The text of every printed line is unchanged; the amount printed grows with the
// logarithm of the number of events. Every printed line ends with a newline, added when the
// format has none (a format that starts with one has it moved to its end).
//
// Header-only so that the CPU cores, the sound CPU and the boards (separate libraries) share one
// table without a library of their own. Only the logging path pays: one hash probe and a count.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

enum { GUEST_LOG_FIRST = 8 };

namespace guest_log_detail {

struct Site {
    std::atomic<const char*> format;
    std::atomic<uint64_t> count;
};
// Distinct guest-triggered lines number in the tens; a full table shares one counter for the rest.
constexpr unsigned kSites = 512;
inline Site sites[kSites];
inline std::atomic<uint64_t> overflow;

// A plain load and store, not a locked increment: a storm of events pays no bus lock, and two
// threads logging the same line at once lose at most a count, never print garbage.
inline uint64_t bump(std::atomic<uint64_t>& c) {
    uint64_t n = c.load(std::memory_order_relaxed) + 1;
    c.store(n, std::memory_order_relaxed);
    return n;
}

// Counts one occurrence of `format` and returns its number (1 for the first).
inline uint64_t count(const char* format) {
    uintptr_t h = reinterpret_cast<uintptr_t>(format);
    unsigned i = unsigned((h * 0x9E3779B97F4A7C15ull) >> 55) % kSites;
    for (unsigned probe = 0; probe < kSites; ++probe, i = (i + 1) % kSites) {
        const char* seen = sites[i].format.load(std::memory_order_acquire);
        if (!seen && sites[i].format.compare_exchange_strong(seen, format, std::memory_order_acq_rel)) seen = format;
        if (seen == format) return bump(sites[i].count);
    }
    return bump(overflow);
}

inline bool shown(uint64_t n) { return n <= GUEST_LOG_FIRST || (n & (n - 1)) == 0; }

// Ends a line whose format has no newline of its own, so that the next line starts on a line of
// its own; then, past the first few, the count.
inline void note(const char* format, uint64_t n) {
    size_t len = std::strlen(format);
    if (len == 0 || format[len - 1] != '\n') std::putchar('\n');
    if (n <= GUEST_LOG_FIRST) return;
    std::printf("(the line above occurred %llu times so far)\n", static_cast<unsigned long long>(n));
}

}  // namespace guest_log_detail

// For callers that print a line their own way: counts one occurrence of the line keyed by
// `format` and returns its number when the line is to be printed, else 0. After printing the
// whole line (ending in a newline) the caller passes the number to guest_log_note.
inline uint64_t guest_log_count(const char* format) {
    uint64_t n = guest_log_detail::count(format);
    return guest_log_detail::shown(n) ? n : 0;
}
inline void guest_log_note(uint64_t n) { guest_log_detail::note("\n", n); }

// printf for a guest-triggered line, limited as described above. A format that starts with a
// newline instead of ending with one prints as the line it means: without the leading newline,
// with a newline at its end.
inline void guest_vlog(const char* format, va_list args) {
    uint64_t n = guest_log_count(format);
    if (!n) return;
    const size_t len = std::strlen(format);
    const bool moved = len > 1 && format[0] == '\n' && format[len - 1] != '\n';
    std::vprintf(moved ? format + 1 : format, args);
    guest_log_detail::note(format, n);
}

__attribute__((format(printf, 1, 2))) inline void guest_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    guest_vlog(format, args);
    va_end(args);
}

// Forgets every count (tests that look at the first lines of a fresh run).
inline void guest_log_reset() {
    for (guest_log_detail::Site& s : guest_log_detail::sites) {
        s.count.store(0, std::memory_order_relaxed);
        s.format.store(nullptr, std::memory_order_relaxed);
    }
    guest_log_detail::overflow.store(0, std::memory_order_relaxed);
}
