// Internals shared by the NEC core's instruction files.
#pragma once

#include <cstdio>
#include <cstring>

#include "Emulator/nec/nec.h"
#include "Emulator/common/GuestLog.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the NEC core addresses byte registers as halves of the word registers (little-endian host)"
#endif

namespace nec_detail {

enum { AW = 0, CW, DW, BW, SP, BP, IX, IY };
enum { SEG_ES = 0, SEG_CS, SEG_SS, SEG_DS };
// Byte register codes 0-7 (AL CL DL BL AH CH DH BH) as offsets into the word registers' bytes.
enum { AL = 0, AH = 1, CL = 2, CH = 3, DL = 4, DH = 5, BL = 6, BH = 7 };

typedef void (*nec_handler)(nec_state*);
typedef uint32_t (*nec_ea_handler)(nec_state*);

extern nec_handler nec_opcode_table[256];
extern nec_ea_handler nec_ea_table[192];
extern uint8_t nec_parity[256];
// Taken conditional branch, per byte of ADD4S/SUB4S, per byte of CMP4S: (V33, V30, V20) each.
extern const uint8_t nec_branch_cost[9];
extern uint8_t modrm_reg_word[256];
extern uint8_t modrm_reg_byte[256];
extern uint8_t modrm_rm_word[256];
extern uint8_t modrm_rm_byte[256];
// Shared by every instance on purpose: a few register forms read the address left by an earlier
// instruction.
extern uint32_t last_ea;
extern uint16_t last_eo;

// Installers of each instruction family's handlers.
void install_alu(nec_handler* t);
void install_move(nec_handler* t);
void install_branch(nec_handler* t);
void install_string(nec_handler* t);
void install_shift(nec_handler* t);
void install_ext(nec_handler* t);
void install_prefix(nec_handler* t);
void build_ea_table();

uint8_t fetch_slow(nec_state* s, uint32_t linear);
void set_fetch_base(nec_state* s, uint32_t linear);

enum nec_int_source { NEC_SRC_INSTRUCTION, NEC_SRC_IRQ, NEC_SRC_NMI };
void nec_interrupt(nec_state* s, uint32_t vector, nec_int_source source);
void nec_check_irq(nec_state* s);
// Runs a chain of prefixes and single-step continuations iteratively. op is the prefix byte just
// fetched, or -1 when entered for a pending single-step request.
void nec_chain(nec_state* s, int op);

inline uint8_t& regb(nec_state* s, unsigned idx) { return reinterpret_cast<uint8_t*>(s->regs)[idx]; }
inline uint32_t pc_linear(const nec_state* s) { return ((uint32_t)s->sregs[SEG_CS] << 4) + s->ip; }
inline void charge(nec_state* s, int c) { s->cycles_left -= c; }

inline uint8_t fetch8(nec_state* s) {
    uint32_t a = pc_linear(s);
    s->ip = (uint16_t)(s->ip + 1);
    s->prefetch_count--;
    const uint32_t o = a - s->fetch_first;
    if (o <= s->fetch_span) return s->fetch_base[o];
    return fetch_slow(s, a);
}
// Both bytes in one step when they lie in the trusted range and IP does not wrap between them.
inline uint16_t fetch16(nec_state* s) {
    const uint32_t ip = s->ip;
    const uint32_t a = ((uint32_t)s->sregs[SEG_CS] << 4) + ip;
    const uint32_t o = a - s->fetch_first;
    if (ip != 0xFFFF && o < s->fetch_span) {
        s->ip = (uint16_t)(ip + 2);
        s->prefetch_count -= 2;
        uint16_t v;
        std::memcpy(&v, s->fetch_base + o, 2);
        return v;
    }
    uint16_t lo = fetch8(s);
    return (uint16_t)(lo | (fetch8(s) << 8));
}

// Flags.
inline uint32_t CF(const nec_state* s) { return s->carry_val != 0; }
inline uint32_t AF(const nec_state* s) { return s->aux_val != 0; }
inline uint32_t OF(const nec_state* s) { return s->over_val != 0; }
inline uint32_t ZF(const nec_state* s) { return s->zero_val == 0; }
inline uint32_t SF(const nec_state* s) { return s->sign_val < 0; }
inline uint32_t PF(const nec_state* s) { return nec_parity[s->parity_val & 0xFF]; }

uint16_t compose_flags(const nec_state* s);
void decompose_flags(nec_state* s, uint16_t f);

template <int W> inline int32_t sext(uint32_t v) { return W == 8 ? (int32_t)(int8_t)v : (int32_t)(int16_t)v; }
template <int W> constexpr uint32_t wmask() { return W == 8 ? 0xFFu : 0xFFFFu; }
template <int W> constexpr uint32_t wsign() { return W == 8 ? 0x80u : 0x8000u; }
template <int W> constexpr uint32_t wcarry() { return W == 8 ? 0x100u : 0x10000u; }

template <int W> inline void set_szp(nec_state* s, uint32_t r) {
    int32_t v = sext<W>(r);
    s->sign_val = v;
    s->zero_val = (uint32_t)v;
    s->parity_val = (uint32_t)v;
}
template <int W> inline uint32_t alu_add(nec_state* s, uint32_t d, uint32_t v) {
    uint32_t r = d + v;
    s->carry_val = r & wcarry<W>();
    s->over_val = (r ^ v) & (r ^ d) & wsign<W>();
    s->aux_val = (v ^ d ^ r) & 0x10;
    set_szp<W>(s, r);
    return r & wmask<W>();
}
template <int W> inline uint32_t alu_sub(nec_state* s, uint32_t d, uint32_t v) {
    uint32_t r = d - v;
    s->carry_val = r & wcarry<W>();
    s->over_val = (d ^ v) & (d ^ r) & wsign<W>();
    s->aux_val = (r ^ v ^ d) & 0x10;
    set_szp<W>(s, r);
    return r & wmask<W>();
}
template <int W> inline uint32_t alu_logic(nec_state* s, uint32_t r) {
    s->carry_val = s->over_val = s->aux_val = 0;
    set_szp<W>(s, r);
    return r & wmask<W>();
}
// Operation k: 0 ADD 1 OR 2 ADC 3 SBB 4 AND 5 SUB 6 XOR 7 CMP. ADC/SBB fold the carry into the
// source before the flags are computed.
template <int W> __attribute__((always_inline)) inline uint32_t alu_op(nec_state* s, int k, uint32_t d, uint32_t v) {
    switch (k) {
    case 0: return alu_add<W>(s, d, v);
    case 1: return alu_logic<W>(s, d | v);
    case 2: return alu_add<W>(s, d, v + CF(s));
    case 3: return alu_sub<W>(s, d, v + CF(s));
    case 4: return alu_logic<W>(s, d & v);
    case 5: return alu_sub<W>(s, d, v);
    case 6: return alu_logic<W>(s, d ^ v);
    default: return alu_sub<W>(s, d, v);
    }
}
template <int W> inline uint32_t alu_inc(nec_state* s, uint32_t v) {
    uint32_t r = v + 1;
    s->over_val = (v == wsign<W>() - 1);
    s->aux_val = (v ^ r) & 0x10;
    set_szp<W>(s, r);
    return r & wmask<W>();
}
template <int W> inline uint32_t alu_dec(nec_state* s, uint32_t v) {
    uint32_t r = v - 1;
    s->over_val = (v == wsign<W>());
    s->aux_val = (v ^ r) & 0x10;
    set_szp<W>(s, r);
    return r & wmask<W>();
}

// Memory: a mapped page is read or written here; everything else (and a word over a page's end)
// goes through the board's callbacks.
#define NEC_HOT __attribute__((always_inline)) inline
#define NEC_COLD __attribute__((noinline))
NEC_HOT uint8_t rd8(nec_state* s, uint32_t a) {
    const uint8_t* p = s->read_page[(a >> 12) & 0xFF];
    if (p) return p[a & 0xFFF];
    return s->read_byte(a);
}
NEC_HOT void wr8(nec_state* s, uint32_t a, uint8_t v) {
    uint8_t* p = s->write_page[(a >> 12) & 0xFF];
    if (p) p[a & 0xFFF] = v;
    else s->write_byte(a, v);
}
NEC_HOT uint16_t rd16(nec_state* s, uint32_t a) {
    const uint8_t* p = s->read_page[(a >> 12) & 0xFF];
    if (p && (a & 0xFFF) != 0xFFF) {
        uint16_t v;
        std::memcpy(&v, p + (a & 0xFFF), 2);
        return v;
    }
    return s->read_word(a);
}
NEC_HOT void wr16(nec_state* s, uint32_t a, uint16_t v) {
    uint8_t* p = s->write_page[(a >> 12) & 0xFF];
    if (p && (a & 0xFFF) != 0xFFF) std::memcpy(p + (a & 0xFFF), &v, 2);
    else s->write_word(a, v);
}

// Stack: always SS, SP wraps at 16 bits.
inline void push(nec_state* s, uint16_t v) {
    s->regs[SP] = (uint16_t)(s->regs[SP] - 2);
    wr16(s, ((uint32_t)s->sregs[SEG_SS] << 4) + s->regs[SP], v);
}
inline uint16_t pop(nec_state* s) {
    uint16_t v = rd16(s, ((uint32_t)s->sregs[SEG_SS] << 4) + s->regs[SP]);
    s->regs[SP] = (uint16_t)(s->regs[SP] + 2);
    return v;
}

inline uint32_t data_base(const nec_state* s, int seg) {
    return s->seg_prefix ? s->prefix_base : ((uint32_t)s->sregs[seg] << 4);
}
// Second word of a memory pair: the low 16 bits wrap, bits 16-19 stay.
inline uint32_t second_word_address(uint32_t ea) { return ((ea + 2) & 0xFFFF) | (ea & 0xF0000); }

// ModR/M operand helpers: r/m read and write-back for the memory form use last_ea.
inline uint32_t rm_read8(nec_state* s, uint8_t m) {
    if (m >= 0xC0) return regb(s, modrm_rm_byte[m]);
    return rd8(s, nec_ea_table[m](s));
}
inline uint32_t rm_read16(nec_state* s, uint8_t m) {
    if (m >= 0xC0) return s->regs[modrm_rm_word[m]];
    return rd16(s, nec_ea_table[m](s));
}
// Write back after rm_read: memory forms go to last_ea.
inline void rm_write8(nec_state* s, uint8_t m, uint32_t v) {
    if (m >= 0xC0) regb(s, modrm_rm_byte[m]) = (uint8_t)v;
    else wr8(s, last_ea, (uint8_t)v);
}
inline void rm_write16(nec_state* s, uint8_t m, uint32_t v) {
    if (m >= 0xC0) s->regs[modrm_rm_word[m]] = (uint16_t)v;
    else wr16(s, last_ea, (uint16_t)v);
}

// Control transfers: empty the queue after the instruction; ask for a new fetch pointer only
// when the 4 KB page changed.
inline void flush(nec_state* s) { s->prefetch_reset = 1; }
inline void refresh(nec_state* s, uint32_t old_linear) {
    uint32_t n = pc_linear(s);
    if ((n >> 12) != (old_linear >> 12)) set_fetch_base(s, n);
}

// Messages of undefined and unimplemented instructions.
#define NEC_MSG(s, fmt, ...) guest_log("%06x: " fmt, (unsigned)pc_linear(s), ##__VA_ARGS__)

// Members of groups implemented in other files.
void mul_div8(nec_state* s, int op, uint8_t m);
void mul_div16(nec_state* s, int op, uint8_t m);

}  // namespace nec_detail
