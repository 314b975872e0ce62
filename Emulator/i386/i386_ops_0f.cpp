// i386 two-byte general instructions: Jcc rel16/rel32, SETcc, PUSH/POP FS and GS, IMUL r, r/m,
// LSS/LFS/LGS and MOVZX/MOVSX.
#include "Emulator/i386/i386_internal.h"

namespace {


// Near jumps wrap at 64 KiB in 16-bit code with 16-bit operands and look the fetch region up again
// only when the jump leaves the current megabyte (i386_refresh_fetch).
template <int CC, int W>
void jcc(i386_state* s) {
    // rel16 is sign-extended so the 32-bit addition also moves backward. For example, 0xFFFE adds
    // -2.
    uint32_t disp = W == 16 ? uint32_t(int32_t(int16_t(i386_fetch_word(s)))) : i386_fetch_dword(s);
    if (!i386_condition<CC>(s)) {
        i386_charge(s, 185);
        return;
    }
    s->eip += disp;
    // For example, EIP 0xFFF0 plus 0x0020 gives 0x10010, which is masked to 0x0010.
    if (W == 16 && !s->seg[I386_CS].is32) s->eip &= 0xFFFF;
    i386_refresh_fetch(s);
    i386_charge(s, 183);
}

// Stores 1 or 0 to a byte register or memory. When the address raises an exception, nothing is
// written or charged.
template <int CC>
void setcc(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t v = i386_condition<CC>(s) ? 1 : 0;
    if (modrm >= 0xC0) {
        i386_rm_set(s, modrm, 8, v);
        i386_charge(s, 191);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_write8(s, a, v);
        i386_charge(s, 192);
    }
}

template <int SEG, int W>
void push_seg(i386_state* s) {
    i386_push_w(s, W, s->seg[SEG].selector);
    i386_charge(s, 17);
}

template <int SEG, int W>
void pop_seg(i386_state* s) {
    // The popped selector is stored first, then i386_reload_segment is called so the segment state
    // follows it.
    s->seg[SEG].selector = uint16_t(i386_pop_w(s, W));
    i386_reload_segment(s, SEG);
    i386_charge(s, 22);
}

// Reads v as a signed value of width w, sign-extended to 64 bits.
inline int64_t sext(uint32_t v, int w) {
    return w == 16 ? int64_t(int16_t(uint16_t(v))) : int64_t(int32_t(v));
}

// Two-operand IMUL: the destination is the ModR/M reg field and the source is r/m.
template <int W>
void imul_r_rm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t src, a;
    const bool reg = modrm >= 0xC0;
    if (!i386_rm_read(s, modrm, W, &src, &a)) return;
    i386_charge(s, W == 16 ? (reg ? 89 : 90) : 91);
    // The product of the signed operands is exact in 64 bits. CF and OF are set when the truncated
    // result, read back as signed, differs from it. For example, with 16 bits, 0x4000 * 2 = 32768
    // truncates to 0x8000 = -32768, which sets both.
    int64_t p = sext(i386_reg_get(s, modrm, W), W) * sext(src, W);
    uint32_t low = uint32_t(uint64_t(p)) & i386_width_mask(W);
    i386_reg_set(s, modrm, W, low);
    s->cf = s->of = sext(low, W) != p;
}

// The far-pointer routine reports a register form and raises the invalid-opcode exception;
// nothing is charged then.
template <int W, int SEG>
void load_far(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // Rewinds the ModR/M fetch so the far-pointer routine starts at that byte itself.
    s->eip--;
    s->fetch_linear--;
    if (W == 16) load_far_pointer16(s, SEG);
    else load_far_pointer32(s, SEG);
    if (modrm < 0xC0) i386_charge(s, SEG == I386_SS ? 35 : SEG == I386_FS ? 33 : 34);
}

template <int W, int SW, bool SIGNED>
void movx(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t v, a;
    const bool reg = modrm >= 0xC0;
    if (!i386_rm_read(s, modrm, SW, &v, &a)) return;
    // For example, byte 0x80 becomes 0xFFFFFF80, and the 16-bit form writes 0xFF80.
    if (SIGNED) v = SW == 8 ? uint32_t(int32_t(int8_t(uint8_t(v)))) : uint32_t(int32_t(int16_t(uint16_t(v))));
    i386_reg_set(s, modrm, W, v);
    if (SIGNED) i386_charge(s, reg ? 11 : 12);
    else i386_charge(s, reg ? 13 : 14);
}

// Each entry marks the opcode valid in the 0F map and gives the 16-bit and 32-bit operand-size
// handlers.
#define F0(op, h16, h32) {op, I386_OP_VALID | I386_OP_0F, h16, h32}
// The opcode is 0x80 + cc, so cc 4 is 0F 84. SETCC likewise uses 0x90 + cc.
#define JCC(cc) F0(0x80 + cc, (jcc<cc, 16>), (jcc<cc, 32>))
#define SETCC(cc) F0(0x90 + cc, setcc<cc>, setcc<cc>)

// For 0xB7 and 0xBF, the 16-bit operand-size slot raises the invalid-opcode exception.
const i386_opcode_entry ops0f_entries[] = {
    JCC(0x0), JCC(0x1), JCC(0x2), JCC(0x3), JCC(0x4), JCC(0x5), JCC(0x6), JCC(0x7),
    JCC(0x8), JCC(0x9), JCC(0xA), JCC(0xB), JCC(0xC), JCC(0xD), JCC(0xE), JCC(0xF),
    SETCC(0x0), SETCC(0x1), SETCC(0x2), SETCC(0x3), SETCC(0x4), SETCC(0x5), SETCC(0x6), SETCC(0x7),
    SETCC(0x8), SETCC(0x9), SETCC(0xA), SETCC(0xB), SETCC(0xC), SETCC(0xD), SETCC(0xE), SETCC(0xF),
    F0(0xA0, (push_seg<I386_FS, 16>), (push_seg<I386_FS, 32>)),
    F0(0xA1, (pop_seg<I386_FS, 16>), (pop_seg<I386_FS, 32>)),
    F0(0xA8, (push_seg<I386_GS, 16>), (push_seg<I386_GS, 32>)),
    F0(0xA9, (pop_seg<I386_GS, 16>), (pop_seg<I386_GS, 32>)),
    F0(0xAF, imul_r_rm<16>, imul_r_rm<32>),
    F0(0xB2, (load_far<16, I386_SS>), (load_far<32, I386_SS>)),
    F0(0xB4, (load_far<16, I386_FS>), (load_far<32, I386_FS>)),
    F0(0xB5, (load_far<16, I386_GS>), (load_far<32, I386_GS>)),
    F0(0xB6, (movx<16, 8, false>), (movx<32, 8, false>)),
    F0(0xB7, i386_invalid_opcode, (movx<32, 16, false>)),
    F0(0xBE, (movx<16, 8, true>), (movx<32, 8, true>)),
    F0(0xBF, i386_invalid_opcode, (movx<32, 16, true>)),
};

}  // namespace

// The entry count comes from the array size, so adding rows needs no other change here.
extern const i386_opcode_family i386_ops_0f_family = {
    ops0f_entries, sizeof(ops0f_entries) / sizeof(ops0f_entries[0])};
