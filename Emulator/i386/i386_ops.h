// Operand helpers for instruction handlers: register operands through the ModR/M map, memory
// operands by width. With a constant width these inline to the single access they stand for.
#pragma once

#include "Emulator/i386/i386.h"
#include "Emulator/i386/i386_alu.h"

inline uint32_t i386_reg_get(const i386_state* s, uint8_t modrm, int w) {
    const i386_modrm_regs& m = i386_modrm_map[modrm];
    if (w == 8) return i386_get_reg8(s, m.reg8);
    if (w == 16) return i386_get_reg16(s, m.reg16);
    return s->gpr[m.reg32];
}
inline void i386_reg_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const i386_modrm_regs& m = i386_modrm_map[modrm];
    if (w == 8) i386_set_reg8(s, m.reg8, v);
    else if (w == 16) i386_set_reg16(s, m.reg16, v);
    else s->gpr[m.reg32] = v;
}
// Register form (modrm >= 0xC0) only.
inline uint32_t i386_rm_get(const i386_state* s, uint8_t modrm, int w) {
    const i386_modrm_regs& m = i386_modrm_map[modrm];
    if (w == 8) return i386_get_reg8(s, m.rm8);
    if (w == 16) return i386_get_reg16(s, m.rm16);
    return s->gpr[m.rm32];
}
inline void i386_rm_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const i386_modrm_regs& m = i386_modrm_map[modrm];
    if (w == 8) i386_set_reg8(s, m.rm8, v);
    else if (w == 16) i386_set_reg16(s, m.rm16, v);
    else s->gpr[m.rm32] = v;
}
inline uint32_t i386_read_w(i386_state* s, uint32_t a, int w) {
    if (w == 8) return i386_read8(s, a);
    if (w == 16) return i386_read16(s, a);
    return i386_read32(s, a);
}
inline void i386_write_w(i386_state* s, uint32_t a, int w, uint32_t v) {
    if (w == 8) i386_write8(s, a, v);
    else if (w == 16) i386_write16(s, a, v);
    else i386_write32(s, a, v);
}
inline uint32_t i386_fetch_w(i386_state* s, int w) {
    if (w == 8) return i386_fetch_byte(s);
    if (w == 16) return i386_fetch_word(s);
    return i386_fetch_dword(s);
}
inline void i386_push_w(i386_state* s, int w, uint32_t v) {
    if (w == 16) i386_push16(s, v);
    else i386_push32(s, v);
}
inline uint32_t i386_pop_w(i386_state* s, int w) {
    return w == 16 ? i386_pop16(s) : i386_pop32(s);
}
// Linear address of the memory operand of `modrm` (< 0xC0); false when an exception was raised.
inline bool i386_modrm_address(i386_state* s, uint8_t modrm, uint32_t* linear) {
    uint32_t off;
    int sg;
    if (!modrm_to_EA(s, modrm, &off, &sg)) return false;
    *linear = i386_ea_linear(s, sg, off);
    return true;
}

// Condition codes 0-F of Jcc, SETcc and the short branches.
template <int CC>
inline bool i386_condition(const i386_state* s) {
    switch (CC) {
    case 0x0: return s->of;
    case 0x1: return !s->of;
    case 0x2: return s->cf;
    case 0x3: return !s->cf;
    case 0x4: return s->zf;
    case 0x5: return !s->zf;
    case 0x6: return s->cf || s->zf;
    case 0x7: return !s->cf && !s->zf;
    case 0x8: return s->sf;
    case 0x9: return !s->sf;
    case 0xA: return s->pf;
    case 0xB: return !s->pf;
    case 0xC: return s->sf != s->of;
    case 0xD: return s->sf == s->of;
    case 0xE: return s->zf || s->sf != s->of;
    default: return !s->zf && s->sf == s->of;
    }
}
