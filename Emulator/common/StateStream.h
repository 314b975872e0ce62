// The one writer and reader of the little-endian byte streams that hold the state of the cores,
// chips, devices and boards, and of the runner's save-state, replay, rollback and netplay records.
// Stream layouts are fixed byte by byte, so fields are written one byte at a time whatever the host.
//
// Both ends are bounded: each knows where its buffer ends. A write or read that would pass the end
// does nothing, returns 0 when reading, and marks the stream failed; a failed stream stays failed
// and moves no further. A component's load that refuses its block (too short, or a field out of
// range) returns false, leaves its record as it was and marks the reader failed, so a caller may
// check each load or only the reader at the end.
//
// Where a save and a load list the same fields, one walker serves both: a function template over
// the stream type calls s.u32(record.field) and so on, which writes the field through a StateWriter
// and reads into it through a StateReader (a field that is not there is left as it was).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// What the writer and the reader share: a cursor that moves within [begin, begin + size).
template <typename Byte>
class StateCursor {
public:
    bool ok() const { return ok_; }
    // Bytes from the start of the buffer to the cursor.
    size_t offset() const { return size_t(p_ - begin_); }
    size_t remaining() const { return size_t(end_ - p_); }
    bool has(size_t n) const { return ok_ && remaining() >= n; }
    // Marks the stream failed (a refused block); returns false for the caller to pass on.
    bool fail() {
        ok_ = false;
        return false;
    }
    // Moves past n bytes without touching them: skipped bytes keep whatever the buffer held.
    void skip(size_t n) { take(n); }
    // Skips to the next multiple of 4 counted from offset start.
    void alignFrom(size_t start) { skip((4 - ((offset() - start) & 3)) & 3); }

protected:
    StateCursor(Byte* begin, size_t size) : begin_(begin), p_(begin), end_(begin ? begin + size : begin) {}
    // The next n bytes, or null (and the stream failed) when fewer remain.
    Byte* take(size_t n) {
        if (!ok_ || remaining() < n) {
            ok_ = false;
            return nullptr;
        }
        Byte* p = p_;
        p_ += n;
        return p;
    }

private:
    Byte* begin_;
    Byte* p_;
    Byte* end_;
    bool ok_ = true;
};

class StateWriter : public StateCursor<uint8_t> {
public:
    StateWriter(uint8_t* begin, size_t size) : StateCursor(begin, size) {}

    void u8(uint8_t v) {
        if (uint8_t* p = take(1)) p[0] = v;
    }
    void u16(uint16_t v) {
        if (uint8_t* p = take(2)) store(p, v, 2);
    }
    void u32(uint32_t v) {
        if (uint8_t* p = take(4)) store(p, v, 4);
    }
    void u64(uint64_t v) {
        if (uint8_t* p = take(8)) store(p, v, 8);
    }
    void f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }
    void bytes(const void* src, size_t n) {
        if (uint8_t* p = take(n)) std::memcpy(p, src, n);
    }
    void words(const uint16_t* src, size_t count) {
        if (uint8_t* p = take(2 * count))
            for (size_t i = 0; i < count; ++i) store(p + 2 * i, src[i], 2);
    }

private:
    static void store(uint8_t* p, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
    }
};

class StateReader : public StateCursor<const uint8_t> {
public:
    StateReader(const uint8_t* begin, size_t size) : StateCursor(begin, size) {}

    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() { return uint16_t(load(take(2), 2)); }
    uint32_t u32() { return uint32_t(load(take(4), 4)); }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() { return load(take(8), 8); }
    double f64() {
        uint64_t v = u64();
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    // Nothing is copied (dst keeps its bytes) when fewer than n remain.
    void bytes(void* dst, size_t n) {
        if (const uint8_t* p = take(n)) std::memcpy(dst, p, n);
    }
    void words(uint16_t* dst, size_t count) {
        if (const uint8_t* p = take(2 * count))
            for (size_t i = 0; i < count; ++i) dst[i] = uint16_t(load(p + 2 * i, 2));
    }

    // Walker forms: read the field into v, converted to v's type; v is left as it was when the
    // field is not there.
    template <typename T>
    void u8(T& v) {
        field(v, 1);
    }
    template <typename T>
    void u16(T& v) {
        field(v, 2);
    }
    template <typename T>
    void u32(T& v) {
        field(v, 4);
    }
    template <typename T>
    void u64(T& v) {
        field(v, 8);
    }
    void f64(double& v) {
        if (has(8)) v = f64();
        else fail();
    }

private:
    template <typename T>
    void field(T& v, int n) {
        if (const uint8_t* p = take(size_t(n))) v = static_cast<T>(load(p, n));
    }
    static uint64_t load(const uint8_t* p, int n) {
        uint64_t v = 0;
        if (p)
            for (int i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
        return v;
    }
};

// Walks a block of fixed size: refused (false, the stream failed, nothing read or written) when
// fewer than size bytes remain; otherwise walk() runs and the cursor moves on to the block's end,
// skipping the padding the walk left.
template <typename Stream, typename Walk>
bool fixedBlock(Stream& s, size_t size, Walk walk) {
    if (!s.has(size)) return s.fail();
    const size_t start = s.offset();
    walk();
    s.skip(size - (s.offset() - start));
    return s.ok();
}
