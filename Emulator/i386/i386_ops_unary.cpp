// i386 unary groups: TEST/NOT/NEG/MUL/IMUL/DIV/IDIV (F6, F7), INC/DEC/PUSH r/m8 (FE) and
// INC/DEC/CALL/JMP/PUSH r/m (FF). Division raises no exception here: a zero divisor or a
// quotient that does not fit leaves every register and flag as it was.
#include "Emulator/common/GuestLog.h"
#include <cstdio>

#include "Emulator/i386/i386_internal.h"

namespace {

// Takes the real-mode style far transfer when CR0 bit 0 (PE) is clear or when bit 17 of the kept
// EFLAGS, the virtual-8086 flag, is set.
inline bool far_real_path(const i386_state* s) {
    return !(s->cr[0] & 1) || (s->eflags_keep & 0x00020000u);
}

// Sign-extends the low w bits of v, and any w other than 8 or 16 is treated as 32; for example
// sext(0xFF, 8) is -1 and sext(0x8000, 16) is -32768.
inline int64_t sext(uint32_t v, int w) {
    return w == 8 ? int64_t(int8_t(uint8_t(v))) : w == 16 ? int64_t(int16_t(uint16_t(v))) : int64_t(int32_t(v));
}

// An encoding this core leaves out: report it, then treat it as the invalid opcode it is to the
// guest (the return address is the instruction's first byte).
void unimplemented_form(i386_state* s) { i386_raise_fault(s, 6); }

// When ident[2] equals this value, 8- and 16-bit DIV and IDIV leave CF alone instead of setting
// it.
constexpr uint32_t kCyrixIdent = 0x69727943u;  // "Cyri"

// Costs of F6/F7 /4-/7 by width: register form; the memory form is one index higher.
constexpr int mul_cost(int w) { return w == 8 ? 75 : w == 16 ? 77 : 79; }
constexpr int imul_cost(int w) { return w == 8 ? 81 : w == 16 ? 83 : 85; }
constexpr int div_cost(int w) { return w == 8 ? 97 : w == 16 ? 99 : 101; }
constexpr int idiv_cost(int w) { return w == 8 ? 103 : w == 16 ? 105 : 107; }

// Dividend by width: AX for 8, DX:AX for 16 and EDX:EAX for 32; for example W=16 with DX=0x0001
// and AX=0x0002 gives 0x00010002.
template <int W>
inline uint64_t dividend(const i386_state* s) {
    if (W == 8) return s->gpr[I386_EAX] & 0xFFFF;
    if (W == 16) return ((s->gpr[I386_EDX] & 0xFFFF) << 16) | (s->gpr[I386_EAX] & 0xFFFF);
    return (uint64_t(s->gpr[I386_EDX]) << 32) | s->gpr[I386_EAX];
}

// Splits a double-width result: for W=8 the low part goes to AL and the high part to AH in one
// 16-bit write, for W=16 to AX and DX, and for W=32 to EAX and EDX.
template <int W>
inline void store_pair(i386_state* s, uint32_t lo, uint32_t hi) {
    if (W == 8) {
        i386_set_reg16(s, 0, (lo & 0xFF) | ((hi & 0xFF) << 8));
    } else if (W == 16) {
        i386_set_reg16(s, 0, lo);
        i386_set_reg16(s, 2 * I386_EDX, hi);
    } else {
        s->gpr[I386_EAX] = lo;
        s->gpr[I386_EDX] = hi;
    }
}

template <int W>
void group_f6f7(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    const int op = (modrm >> 3) & 7;
    // Nothing is charged and no immediate is fetched for /1.
    if (op == 1) return;  // no operation: only the ModR/M byte is consumed
    const bool reg = modrm >= 0xC0;
    // Added to each cost index, because the memory-form cost sits one index above the register
    // form.
    const int mem = reg ? 0 : 1;
    uint32_t a = 0, v;
    // A failed operand read returns before any cycles are charged.
    if (!i386_rm_read(s, modrm, W, &v, &a)) return;
    const uint32_t m = i386_width_mask(W);
    // Writes back through the address the read produced, so the ModR/M addressing is not decoded a
    // second time.
    auto store = [&](uint32_t r) {
        if (reg) i386_rm_set(s, modrm, W, r);
        else i386_write_w(s, a, W, r);
    };
    switch (op) {
    case 0:
        // TEST fetches its immediate after the ModR/M bytes and keeps only the flags that the AND
        // sets.
        i386_alu_and(s, v, i386_fetch_w(s, W), W);
        s->af = 0;
        i386_charge(s, reg ? 66 : 67);
        return;
    case 2:
        // NOT changes no flags.
        store(~v & m);
        i386_charge(s, reg ? 121 : 122);
        return;
    case 3:
        // NEG is computed as 0 - v, so its flags are those of that subtraction.
        store(i386_alu_sub(s, 0, v, W));
        i386_charge(s, reg ? 69 : 70);
        return;
    case 4: {
        i386_charge(s, mul_cost(W) + mem);
        // Only the low W bits of EAX take part, and even (2^32-1)^2 fits in 64 bits. For example,
        // W=8 with AL=0x80 and v=4 gives p=0x200, so AL=0, AH=2 and CF=OF=1.
        uint64_t p = uint64_t(s->gpr[I386_EAX] & m) * v;
        store_pair<W>(s, uint32_t(p) & m, uint32_t(p >> W) & m);
        s->cf = s->of = (p >> W) != 0;
        return;
    }
    case 5: {
        i386_charge(s, imul_cost(W) + mem);
        int64_t p = sext(s->gpr[I386_EAX], W) * sext(v, W);  // |p| <= 2^62
        uint32_t lo = uint32_t(uint64_t(p)) & m;
        store_pair<W>(s, lo, uint32_t(uint64_t(p) >> W) & m);
        // CF and OF are set when the sign-extended low half differs from the full product. For
        // W=8, AL=0x40 times 2 gives p=128 and lo=0x80, which reads as -128, so both flags are
        // set; AL=0xFE times 0x40 gives -128, which fits, so both are cleared.
        s->cf = s->of = sext(lo, W) != p;
        return;
    }
    case 6: {
        i386_charge(s, div_cost(W) + mem);
        // The cost is already charged when the divisor is zero.
        if (v == 0) return;
        uint64_t n = dividend<W>(s);
        uint64_t q = n / v, r = n % v;
        // For example, W=8 with AX=0x1000 and v=0x10 gives q=0x100, which is above 0xFF, so
        // nothing is stored.
        if (q > m) return;
        // The remainder is always below v, so it fits the high register without masking.
        store_pair<W>(s, uint32_t(q), uint32_t(r));
        // For the 8- and 16-bit forms CF is set to 1 unless ident[2] matches kCyrixIdent; no other
        // flag is touched here.
        if (W != 32 && s->ident[2] != kCyrixIdent) s->cf = 1;
        return;
    }
    default: {
        i386_charge(s, idiv_cost(W) + mem);
        if (v == 0) return;
        int64_t d = sext(v, W);
        int64_t q, r;
        if (W == 32) {
            // EDX:EAX may be -2^63; divide magnitudes so no host division can overflow.
            uint64_t n = dividend<W>(s);
            bool nneg = (n >> 63) != 0, dneg = d < 0;
            // This is the two's-complement magnitude, so n = 2^63 becomes the unsigned 2^63 with
            // no signed overflow.
            uint64_t un = nneg ? (~n + 1) : n;
            uint64_t ud = dneg ? uint64_t(-d) : uint64_t(d);
            uint64_t uq = un / ud, ur = un % ud;
            bool qneg = nneg != dneg;
            // A negative quotient may reach 2^31, while a positive one stops at 2^31-1.
            if (uq > (qneg ? 0x80000000ull : 0x7FFFFFFFull)) return;
            q = qneg ? -int64_t(uq) : int64_t(uq);
            // The remainder takes the dividend's sign, which matches truncating division.
            r = nneg ? -int64_t(ur) : int64_t(ur);
        } else {
            // The dividend is sign-extended from 2W bits; for W=8, AX=0xFF00 gives n=-256.
            int64_t n = sext(uint32_t(dividend<W>(s)), W * 2);
            q = n / d;
            r = n % d;
            int64_t lim = int64_t(1) << (W - 1);
            // For W=8 the range is -128..127: AX=0x0100 divided by 2 gives q=128, which is
            // refused, while AX=0xFF00 divided by 2 gives -128, which is stored.
            if (q < -lim || q >= lim) return;
        }
        store_pair<W>(s, uint32_t(uint64_t(q)) & m, uint32_t(uint64_t(r)) & m);
        if (W != 32 && s->ident[2] != kCyrixIdent) s->cf = 1;
        return;
    }
    }
}

void group_fe(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    const int op = (modrm >> 3) & 7;
    // Only /0 INC, /1 DEC and /6 PUSH are handled; every other reg field is logged and raised as
    // vector 6.
    if (op != 0 && op != 1 && op != 6) {
        guest_log("i386: groupFE_8 /%d unimplemented", op);
        unimplemented_form(s);
        return;
    }
    const bool reg = modrm >= 0xC0;
    uint32_t a = 0, v;
    if (reg) {
        v = i386_rm_get(s, modrm, 8);
    } else {
        // A failed address computation returns before any read, write or charge.
        if (!i386_modrm_address(s, modrm, &a)) return;
        v = i386_read8(s, a);
    }
    if (op == 6) {
        // The byte is pushed zero-extended at the current operand size.
        if (s->operand32) i386_push32(s, v);
        else i386_push16(s, v);
        i386_charge(s, 15);
        return;
    }
    uint32_t r = op == 0 ? i386_alu_inc(s, v, 8) : i386_alu_dec(s, v, 8);
    if (reg) i386_rm_set(s, modrm, 8, r);
    else i386_write8(s, a, r);
    i386_charge(s, op == 0 ? (reg ? 54 : 55) : (reg ? 56 : 57));
}

// FF /2 to /7, out of line so INC/DEC keep a small handler of their own.
template <int W>
__attribute__((noinline)) void group_ff_other(i386_state* s, uint8_t modrm) {
    const int op = (modrm >> 3) & 7;
    const bool reg = modrm >= 0xC0;
    // With W=16, /7 goes straight to the invalid-opcode path; with W=32 it is logged first and
    // then raised as vector 6.
    if (op == 7) {
        if (W == 16) {
            i386_invalid_opcode(s);
        } else {
            guest_log("i386: groupFF_32 /%d unimplemented at %08X", op, s->fetch_linear - 2);
            unimplemented_form(s);
        }
        return;
    }
    // Register forms of the far CALL and JMP are rejected before any operand is read.
    if (reg && (op == 3 || op == 5)) {
        if (W == 16) guest_log("i386: groupFF_16 /%d NYI", op);
        else guest_log("i386: groupFF_32 /%d: NYI", op);
        unimplemented_form(s);
        return;
    }
    uint32_t a = 0, v;
    if (!i386_rm_read(s, modrm, W, &v, &a)) return;
    switch (op) {
    case 2:
        i386_charge(s, reg ? 166 : 167);
        // Pushes EIP as it stands after the operand was read, truncated to 16 bits when W=16,
        // before EIP is loaded with the target.
        i386_push_w(s, W, W == 16 ? (s->eip & 0xFFFF) : s->eip);
        s->eip = v;
        // EIP changed, so the fetch window is refreshed before the next instruction is fetched.
        i386_refresh_fetch(s);
        return;
    case 4:
        i386_charge(s, reg ? 173 : 174);
        s->eip = v;
        i386_refresh_fetch(s);
        return;
    case 6:
        i386_push_w(s, W, v);
        i386_charge(s, 15);
        return;
    default: {  // 3 CALL far, 5 JMP far, memory form
        // The selector follows the offset in the far pointer: at a+2 when W=16 and at a+4 when
        // W=32.
        uint16_t sel = i386_read16(s, a + W / 8);
        i386_charge(s, op == 3 ? 170 : 177);
        // The cost is charged beforehand because the protected-mode routines charge no cycles
        // themselves.
        if (!far_real_path(s)) {
            if (op == 3) i386_far_call_protected(s, sel, v, W == 32);
            else i386_far_jump_protected(s, sel, v, W == 32);
            return;
        }
        // A real-mode or virtual-8086 far CALL pushes CS first and then the return IP.
        if (op == 3) {
            i386_push_w(s, W, s->seg[I386_CS].selector);
            i386_push_w(s, W, W == 16 ? (s->eip & 0xFFFF) : s->eip);
        }
        s->seg[I386_CS].selector = sel;
        // Set before the reload so that i386_reload_segment no longer forces the CS base into the
        // top megabyte.
        s->cs_far_loaded = 1;
        i386_reload_segment(s, I386_CS);
        s->eip = v;
        i386_refresh_fetch(s);
        return;
    }
    }
}

template <int W>
void group_ff(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    const int op = (modrm >> 3) & 7;
    // /2 through /7 are handled out of line.
    if (op >= 2) {
        group_ff_other<W>(s, modrm);
        return;
    }
    const bool reg = modrm >= 0xC0;
    uint32_t a = 0, v;
    if (!i386_rm_read(s, modrm, W, &v, &a)) return;
    uint32_t r = op == 0 ? i386_alu_inc(s, v, W) : i386_alu_dec(s, v, W);
    if (reg) i386_rm_set(s, modrm, W, r);
    else i386_write_w(s, a, W, r);
    i386_charge(s, op == 0 ? (reg ? 54 : 55) : (reg ? 56 : 57));
}

// F6 and FE use one handler for both columns; F7 and FF take the 16-bit width in the first column
// and the 32-bit width in the second.
const i386_opcode_entry unary_entries[] = {
    {0xF6, I386_OP_VALID, group_f6f7<8>, group_f6f7<8>},
    {0xF7, I386_OP_VALID, group_f6f7<16>, group_f6f7<32>},
    {0xFE, I386_OP_VALID, group_fe, group_fe},
    {0xFF, I386_OP_VALID, group_ff<16>, group_ff<32>},
};

}  // namespace

// The entry count is taken from the array size, so adding a row to unary_entries needs no other
// change.
extern const i386_opcode_family i386_ops_unary_family = {
    unary_entries, sizeof(unary_entries) / sizeof(unary_entries[0])};
