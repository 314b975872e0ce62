// i386 bit tests (BT/BTS/BTR/BTC by register and by immediate), double shifts (SHLD/SHRD) and bit
// scans (BSF/BSR). A bit test never reaches past the addressed operand: the index is taken modulo
// 32 and names bits of that operand only.
#include "Emulator/common/GuestLog.h"
#include <cstdio>

#include "Emulator/i386/i386_internal.h"

namespace {

enum { BT, BTS, BTR, BTC };

// CF receives the selected bit before any change. The index must be below 32, since callers mask
// it with 31 and a shift by 32 would be undefined. With a 16-bit mask, a set bit at index 20 is
// dropped, so the low 16 bits go back unchanged.
template <int OP>
inline uint32_t bit_apply(i386_state* s, uint32_t v, uint32_t index, int w) {
    s->cf = (v >> index) & 1;
    uint32_t b = 1u << index;
    uint32_t r = OP == BTS ? (v | b) : OP == BTR ? (v & ~b) : OP == BTC ? (v ^ b) : v;
    return r & i386_width_mask(w);
}

// Costs: register form, memory form.
constexpr int bt_reg_cost(int op, bool reg) {
    // For each operation, the memory form costs one more than the register form.
    return op == BT ? (reg ? 151 : 152) : op == BTS ? (reg ? 163 : 164) : op == BTR ? (reg ? 159 : 160)
                                                                                     : (reg ? 155 : 156);
}
constexpr int bt_imm_cost(int op, bool reg) {
    return op == BT ? (reg ? 149 : 150) : op == BTS ? (reg ? 161 : 162) : op == BTR ? (reg ? 157 : 158)
                                                                                     : (reg ? 153 : 154);
}

template <int OP, int W>
void bt_r(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // The bit index comes from the reg field and is reduced modulo 32 before the operand is read,
    // so register 37 selects bit 5.
    uint32_t index = i386_reg_get(s, modrm, W) & 31;
    if (modrm >= 0xC0) {
        uint32_t r = bit_apply<OP>(s, i386_rm_get(s, modrm, W), index, W);
        if (OP != BT) i386_rm_set(s, modrm, W, r);
        i386_charge(s, bt_reg_cost(OP, true));
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        uint32_t r = bit_apply<OP>(s, i386_read_w(s, a, W), index, W);
        if (OP != BT) i386_write_w(s, a, W, r);
        i386_charge(s, bt_reg_cost(OP, false));
    }
}

// The memory path computes the address before fetching the index byte, because the immediate
// follows any displacement bytes. Reversing the order would take a displacement byte as the index.
template <int OP, int W>
inline void bt_imm(i386_state* s, uint8_t modrm) {
    if (modrm >= 0xC0) {
        // The register form has no displacement, so the index byte comes right after ModR/M.
        uint32_t index = i386_fetch_byte(s) & 31;
        uint32_t r = bit_apply<OP>(s, i386_rm_get(s, modrm, W), index, W);
        if (OP != BT) i386_rm_set(s, modrm, W, r);
        i386_charge(s, bt_imm_cost(OP, true));
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        uint32_t v = i386_read_w(s, a, W);
        uint32_t index = i386_fetch_byte(s) & 31;
        uint32_t r = bit_apply<OP>(s, v, index, W);
        if (OP != BT) i386_write_w(s, a, W, r);
        i386_charge(s, bt_imm_cost(OP, false));
    }
}

template <int W>
void group_ba(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // The reg field selects the operation: 4 to 7 map onto BT, BTS, BTR and BTC in that order, and
    // 0 to 3 fall to the default.
    switch ((modrm >> 3) & 7) {
    case 4: bt_imm<BT, W>(s, modrm); return;
    case 5: bt_imm<BTS, W>(s, modrm); return;
    case 6: bt_imm<BTR, W>(s, modrm); return;
    case 7: bt_imm<BTC, W>(s, modrm); return;
    default:
        // Not an encoding of the 386: report it and raise the invalid-opcode exception.
        guest_log(W == 16 ? "i386: group0FBA_16 /%d unknown" : "i386: group0FBA_32 /%d unknown",
                    (modrm >> 3) & 7);
        // The ModR/M byte has already been consumed when the exception is raised.
        i386_raise_fault(s, 6);
        return;
    }
}

// Double shifts; counts outside the working range leave the operand and the flags alone.
template <int W, bool LEFT>
inline uint32_t double_shift(i386_state* s, uint32_t dst, uint32_t src, uint32_t count) {
    // A zero count returns at once, before any flag is touched.
    if (count == 0) return dst;
    uint32_t r;
    if (W == 32) {
        if (count > 31) return dst;
        if (LEFT) {
            // Valid counts here are 1 to 31. Trace for SHLD with dst 0x80000001, src 0xF0000000
            // and count 4: the result is 0x00000010 | 0xF = 0x1F, and CF is bit 28 of dst, which
            // is 0.
            r = (dst << count) | (src >> (32 - count));
            s->cf = (dst >> (32 - count)) & 1;
        } else {
            r = (dst >> count) | (src << (32 - count));
            s->cf = (dst >> (count - 1)) & 1;
        }
    } else if (LEFT) {
        if (count > 31) return dst;
        if (count < 16) {
            r = ((dst << count) | (src >> (16 - count))) & 0xFFFF;
            s->cf = (dst >> (16 - count)) & 1;
        } else {
            // Counts 16 to 31 build the result from src alone, as a 16-bit rotation of it. For
            // example, count 20 gives (src << 4 | src >> 12) masked to 16 bits. CF takes dst bit 0
            // only at count exactly 16.
            r = ((src << (count - 16)) | (src >> (32 - count))) & 0xFFFF;
            s->cf = count == 16 ? (dst & 1) : 0;
        }
    } else {
        // Unlike the left shift, the 16-bit right shift accepts only counts 1 to 15.
        if (count > 15) return dst;
        r = ((dst >> count) | (src << (16 - count))) & 0xFFFF;
        s->cf = (dst >> (count - 1)) & 1;
    }
    // Besides CF, only SF, ZF and PF are written here.
    i386_set_szp(s, r, W);
    return r;
}

template <int W, bool LEFT, bool CL>
void shxd(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t src = i386_reg_get(s, modrm, W);
    if (modrm >= 0xC0) {
        uint32_t dst = i386_rm_get(s, modrm, W);
        // CL is masked with 0xFF rather than 31. A count such as 33 therefore reaches double_shift
        // and returns dst, leaving flags unchanged.
        uint32_t count = CL ? (s->gpr[I386_ECX] & 0xFF) : i386_fetch_byte(s);
        i386_rm_set(s, modrm, W, double_shift<W, LEFT>(s, dst, src, count));
        i386_charge(s, LEFT ? 117 : 119);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        uint32_t dst = i386_read_w(s, a, W);
        // The immediate count is fetched after address formation, because it follows any
        // displacement.
        uint32_t count = CL ? (s->gpr[I386_ECX] & 0xFF) : i386_fetch_byte(s);
        i386_write_w(s, a, W, double_shift<W, LEFT>(s, dst, src, count));
        i386_charge(s, LEFT ? 118 : 120);
    }
}

// The scans walk one bit per step and charge each step, so their time depends on the data.
template <int W, bool FORWARD>
void bit_scan(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t v, a;
    // One call covers both the register and the memory operand. On failure, the handler returns
    // with nothing charged.
    if (!i386_rm_read(s, modrm, W, &v, &a)) return;
    const int base = FORWARD ? 145 : 147;
    if (v == 0) {
        s->zf = 1;
        // A zero source sets ZF and writes 0 to the destination.
        i386_reg_set(s, modrm, W, 0);
        i386_charge(s, base);
        return;
    }
    s->zf = 0;
    uint32_t index = FORWARD ? 0 : W - 1;
    // The loop always ends, because v is nonzero. For a forward scan of 0x8, bits 0 to 2 are
    // clear, so base + 1 is charged three times and the result is 3.
    while (!((v >> index) & 1)) {
        index = FORWARD ? index + 1 : index - 1;
        i386_charge(s, base + 1);
    }
    i386_reg_set(s, modrm, W, index);
    i386_charge(s, base);
}

// I386_OP_0F marks the entry as belonging to the map reached through the 0F prefix.
#define F0(op, h16, h32) {op, I386_OP_VALID | I386_OP_0F, h16, h32}

const i386_opcode_entry bit_entries[] = {
    F0(0xA3, (bt_r<BT, 16>), (bt_r<BT, 32>)),
    F0(0xAB, (bt_r<BTS, 16>), (bt_r<BTS, 32>)),
    F0(0xB3, (bt_r<BTR, 16>), (bt_r<BTR, 32>)),
    F0(0xBB, (bt_r<BTC, 16>), (bt_r<BTC, 32>)),
    F0(0xBA, group_ba<16>, group_ba<32>),
    F0(0xA4, (shxd<16, true, false>), (shxd<32, true, false>)),
    F0(0xA5, (shxd<16, true, true>), (shxd<32, true, true>)),
    F0(0xAC, (shxd<16, false, false>), (shxd<32, false, false>)),
    F0(0xAD, (shxd<16, false, true>), (shxd<32, false, true>)),
    F0(0xBC, (bit_scan<16, true>), (bit_scan<32, true>)),
    F0(0xBD, (bit_scan<16, false>), (bit_scan<32, false>)),
};

}  // namespace

// The count is derived from the array size.
extern const i386_opcode_family i386_ops_bit_family = {
    bit_entries, sizeof(bit_entries) / sizeof(bit_entries[0])};
