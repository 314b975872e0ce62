// Operand helpers for instruction handlers: register operands through the ModR/M map, memory
// operands by width. With a constant width these inline to the single access they stand for.
#pragma once

#include "Emulator/i386/i386.h"
#include "Emulator/i386/i386_alu.h"

// The register fields straight from the ModR/M bits: r for words and doublewords, and for bytes
// the low byte of r & 3 or (r >= 4) its second byte, the same registers the ModR/M map names.
inline uint32_t i386_reg_get(const i386_state* s, uint8_t modrm, int w) {
    const uint32_t r = (modrm >> 3) & 7;
    if (w == 8) return uint8_t(s->gpr[r & 3] >> ((r >> 2) * 8));
    if (w == 16) return uint16_t(s->gpr[r]);
    return s->gpr[r];
}
inline void i386_reg_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const uint32_t r = (modrm >> 3) & 7;
    if (w == 8) i386_set_reg8(s, int((r & 3) * 4 + (r >> 2)), v);
    else if (w == 16) i386_set_reg16(s, int(2 * r), v);
    else s->gpr[r] = v;
}
// Register form (modrm >= 0xC0) only.
inline uint32_t i386_rm_get(const i386_state* s, uint8_t modrm, int w) {
    const uint32_t r = modrm & 7;
    if (w == 8) return uint8_t(s->gpr[r & 3] >> ((r >> 2) * 8));
    if (w == 16) return uint16_t(s->gpr[r]);
    return s->gpr[r];
}
inline void i386_rm_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const uint32_t r = modrm & 7;
    if (w == 8) i386_set_reg8(s, int((r & 3) * 4 + (r >> 2)), v);
    else if (w == 16) i386_set_reg16(s, int(2 * r), v);
    else s->gpr[r] = v;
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
// The 16-bit address forms, the bulk of real-mode code, are decoded here in the handler; the
// rest (and a register form, which modrm_to_EA reports) go through modrm_to_EA.
I386_HOT inline bool i386_modrm_address(i386_state* s, uint8_t modrm, uint32_t* linear) {
    if (modrm < 0xC0 && !s->address32) {
        int sg;
        const uint32_t ea = i386_ea16(s, modrm, &sg);
        if (s->override_on) sg = int(s->override_seg);
        *linear = s->seg[sg].base + ea;
        return true;
    }
    uint32_t off;
    int sg;
    if (!modrm_to_EA(s, modrm, &off, &sg)) return false;
    *linear = i386_ea_linear(s, sg, off);
    return true;
}

// Condition codes 0-F of Jcc, SETcc and the short branches.
// The r/m operand of `modrm`: a register, or memory at *linear (where read-modify-write forms
// store the result back). False when the address raised an exception.
I386_HOT inline bool i386_rm_read(i386_state* s, uint8_t modrm, int w, uint32_t* value, uint32_t* linear) {
    if (modrm >= 0xC0) {
        *value = i386_rm_get(s, modrm, w);
        return true;
    }
    if (!i386_modrm_address(s, modrm, linear)) return false;
    *value = i386_read_w(s, *linear, w);
    return true;
}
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
