// Helpers shared by the Z80 opcode pages. Internal to the core.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>

#include "Emulator/z80/z80.h"
#include "Emulator/common/GuestLog.h"

#define Z80_INLINE inline __attribute__((always_inline))

typedef void (*z80_handler)(z80_state* s);

// Opcode pages: 256 handlers each, indexed by the byte after the prefix.
using z80_page = std::array<z80_handler, 256>;
extern const z80_page z80_page_cb;
extern const z80_page z80_page_ed;
extern const z80_page z80_page_dd;
extern const z80_page z80_page_fd;
extern const z80_page z80_page_xycb;  // DDCB d xx and FDCB d xx, on effective_address

// Runs one unprefixed operation (the opcode is already fetched and charged).
void z80_exec_unprefixed(z80_state* s, uint8_t op);
// Runs what follows a DD (iy false) or FD (iy true) prefix byte.
void z80_index_prefix(z80_state* s, bool iy);
// The same once the byte after the prefix is fetched and charged (further prefixes included).
void z80_index_opcode(z80_state* s, bool iy, uint8_t op);
// Runs what follows an ED prefix byte.
void z80_ed_prefix(z80_state* s);
// Runs what follows a CB prefix byte.
void z80_cb_prefix(z80_state* s);

namespace z80i {

// Byte registers by their instruction-encoding code (0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A).
template <int code>
Z80_INLINE uint8_t& reg8(z80_state* s) {
    static_assert(code >= 0 && code <= 7 && code != 6, "no register for code 6");
    if constexpr (code == 0) return s->bc.b.h;
    else if constexpr (code == 1) return s->bc.b.l;
    else if constexpr (code == 2) return s->de.b.h;
    else if constexpr (code == 3) return s->de.b.l;
    else if constexpr (code == 4) return s->hl.b.h;
    else if constexpr (code == 5) return s->hl.b.l;
    else return s->af.b.h;
}

// Register pairs by code (0 BC, 1 DE, 2 HL, 3 SP).
template <int code>
Z80_INLINE z80_word& reg16(z80_state* s) {
    if constexpr (code == 0) return s->bc;
    else if constexpr (code == 1) return s->de;
    else if constexpr (code == 2) return s->hl;
    else return s->sp;
}

Z80_INLINE uint8_t& A(z80_state* s) { return s->af.b.h; }
Z80_INLINE uint8_t& F(z80_state* s) { return s->af.b.l; }

// A little-endian word at a host address (the register words already require a little-endian host).
Z80_INLINE uint16_t load_word(uintptr_t at) {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(at), 2);
    return v;
}

// Opcode and argument bytes come from a directly mapped page when the board gave one. kDirect false
// skips the page test: the run loop takes that variant when no page is mapped.
// a is below 0x10000. With kDirect the mapped case is the expected one.
template <bool kDirect = true>
Z80_INLINE uint32_t fetch_opcode_at(z80_state* s, uintptr_t a) {
    if constexpr (kDirect) {
        const uintptr_t p = s->fetch_page[a >> 10];
        if (__builtin_expect(p != 0, 1)) return *reinterpret_cast<const uint8_t*>(p + a);
    }
    return s->fetch_opcode(uint32_t(a));
}

template <bool kDirect = true>
Z80_INLINE uint8_t fetch_argument_at(z80_state* s, uintptr_t a) {
    if constexpr (kDirect) {
        const uintptr_t p = s->fetch_page[a >> 10];
        if (__builtin_expect(p != 0, 1)) return *reinterpret_cast<const uint8_t*>(p + a);
    }
    return s->fetch_argument(uint32_t(a));
}

template <bool kDirect = true>
Z80_INLINE uint8_t fetch_argument_byte(z80_state* s) {
    const uint16_t a = s->pc.w.l;
    const uint8_t v = fetch_argument_at<kDirect>(s, a);
    s->pc.w.l = uint16_t(a + 1);
    return v;
}

template <bool kDirect = true>
Z80_INLINE uint16_t fetch_argument_word(z80_state* s) {
    const uint16_t a = s->pc.w.l;
    if constexpr (kDirect) {
        const uintptr_t p = s->fetch_page[a >> 10];
        if (__builtin_expect(p != 0, 1) && (a & 0x3FF) != 0x3FF) {  // both bytes in one page
            s->pc.w.l = uint16_t(a + 2);
            return load_word(p + a);
        }
    }
    const uint8_t lo = fetch_argument_at<kDirect>(s, a);
    const uint8_t hi = fetch_argument_at<kDirect>(s, uint16_t(a + 1));
    s->pc.w.l = uint16_t(a + 2);
    return uint16_t(lo | (hi << 8));
}

Z80_INLINE uint8_t rd(z80_state* s, uint32_t a) { return s->read_memory(a & 0xFFFF); }
Z80_INLINE void wr(z80_state* s, uint32_t a, uint8_t v) { s->write_memory(a & 0xFFFF, v); }

Z80_INLINE uint16_t read_memory_word(z80_state* s, uint32_t a) {
    uint8_t lo = rd(s, a);
    uint8_t hi = rd(s, a + 1);
    return uint16_t(lo | (hi << 8));
}

Z80_INLINE void write_memory_word(z80_state* s, uint32_t a, uint16_t v) {
    wr(s, a, uint8_t(v));
    wr(s, a + 1, uint8_t(v >> 8));
}

Z80_INLINE void push_word(z80_state* s, uint16_t v) {
    s->sp.w.l -= 2;
    wr(s, s->sp.d, uint8_t(v));
    wr(s, s->sp.d + 1, uint8_t(v >> 8));
}

Z80_INLINE uint16_t pop_word(z80_state* s) {
    uint16_t v = read_memory_word(s, s->sp.d);
    s->sp.w.l += 2;
    return v;
}

// Neither board wires the ports: an unset input reads an open bus, an unset output goes nowhere.
Z80_INLINE uint8_t port_in(z80_state* s, uint32_t port) {
    return s->read_port ? s->read_port(port & 0xFFFF) : 0xFF;
}
Z80_INLINE void port_out(z80_state* s, uint32_t port, uint8_t v) {
    if (s->write_port) s->write_port(port & 0xFFFF, v);
}

// 8-bit ALU by the encoding's operation code (0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP).
template <int op>
Z80_INLINE void alu8(z80_state* s, uint8_t v) {
    uint32_t a = A(s);
    if constexpr (op == 0) {
        uint8_t n = uint8_t(a + v);
        F(s) = z80_flags_add[(a << 8) | n];
        A(s) = n;
    } else if constexpr (op == 1) {
        uint32_t c = F(s) & Z80_CF;
        uint8_t n = uint8_t(a + v + c);
        F(s) = z80_flags_add[(c << 16) | (a << 8) | n];
        A(s) = n;
    } else if constexpr (op == 2) {
        uint8_t n = uint8_t(a - v);
        F(s) = z80_flags_sub[(a << 8) | n];
        A(s) = n;
    } else if constexpr (op == 3) {
        uint32_t c = F(s) & Z80_CF;
        uint8_t n = uint8_t(a - v - c);
        F(s) = z80_flags_sub[(c << 16) | (a << 8) | n];
        A(s) = n;
    } else if constexpr (op == 4) {
        A(s) = uint8_t(a & v);
        F(s) = z80_flags_szp[A(s)] | Z80_HF;
    } else if constexpr (op == 5) {
        A(s) = uint8_t(a ^ v);
        F(s) = z80_flags_szp[A(s)];
    } else if constexpr (op == 6) {
        A(s) = uint8_t(a | v);
        F(s) = z80_flags_szp[A(s)];
    } else {
        // CP: bits 5 and 3 come from the operand, not from the difference.
        uint8_t n = uint8_t(a - v);
        F(s) = uint8_t((z80_flags_sub[(a << 8) | n] & ~(Z80_YF | Z80_XF)) | (v & (Z80_YF | Z80_XF)));
    }
}

Z80_INLINE uint8_t inc8(z80_state* s, uint8_t v) {
    v = uint8_t(v + 1);
    F(s) = uint8_t((F(s) & Z80_CF) | z80_flags_inc[v]);
    return v;
}

Z80_INLINE uint8_t dec8(z80_state* s, uint8_t v) {
    v = uint8_t(v - 1);
    F(s) = uint8_t((F(s) & Z80_CF) | z80_flags_dec[v]);
    return v;
}

// ADD HL,rr and ADD IX/IY,rr.
Z80_INLINE void add16(z80_state* s, z80_word& dst, uint32_t v) {
    uint32_t d = dst.w.l;
    s->memptr.d = (d + 1) & 0xFFFF;
    uint32_t sum = d + v;
    F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF)) | ((sum >> 16) & Z80_CF) | ((sum >> 8) & (Z80_YF | Z80_XF)) |
                   (((d ^ v ^ sum) >> 8) & Z80_HF));
    dst.d = sum & 0xFFFF;
}

// Rotate and shift group of the CB page, by operation code 0-7; sets F.
template <int op>
Z80_INLINE uint8_t rot8(z80_state* s, uint8_t v) {
    uint8_t r, c;
    if constexpr (op == 0) { c = v >> 7; r = uint8_t((v << 1) | c); }
    else if constexpr (op == 1) { c = v & 1; r = uint8_t((v >> 1) | (c << 7)); }
    else if constexpr (op == 2) { c = v >> 7; r = uint8_t((v << 1) | (F(s) & Z80_CF)); }
    else if constexpr (op == 3) { c = v & 1; r = uint8_t((v >> 1) | ((F(s) & Z80_CF) << 7)); }
    else if constexpr (op == 4) { c = v >> 7; r = uint8_t(v << 1); }
    else if constexpr (op == 5) { c = v & 1; r = uint8_t((v >> 1) | (v & 0x80)); }
    else if constexpr (op == 6) { c = v >> 7; r = uint8_t((v << 1) | 1); }
    else { c = v & 1; r = uint8_t(v >> 1); }
    F(s) = uint8_t(z80_flags_szp[r] | c);
    return r;
}

// Condition codes (0 NZ, 1 Z, 2 NC, 3 C, 4 PO, 5 PE, 6 P, 7 M).
template <int cc>
Z80_INLINE bool cond(z80_state* s) {
    uint8_t f = F(s);
    if constexpr (cc == 0) return !(f & Z80_ZF);
    else if constexpr (cc == 1) return (f & Z80_ZF) != 0;
    else if constexpr (cc == 2) return !(f & Z80_CF);
    else if constexpr (cc == 3) return (f & Z80_CF) != 0;
    else if constexpr (cc == 4) return !(f & Z80_PF);
    else if constexpr (cc == 5) return (f & Z80_PF) != 0;
    else if constexpr (cc == 6) return !(f & Z80_SF);
    else return (f & Z80_SF) != 0;
}

}  // namespace z80i
