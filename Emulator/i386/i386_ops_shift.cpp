// i386 shift and rotate group (C0, C1, D0-D3). Flags the architecture leaves undefined keep their
// value: OF is written for a count of 1 only, AF never.
#include "Emulator/i386/i386_internal.h"

namespace {

// Inlined into both operand forms of each shift handler: the call cost rivals the operation.
template <int W>
__attribute__((always_inline)) inline uint32_t shift_rotate(i386_state* s, uint8_t modrm,
                                                            uint32_t value, uint32_t count) {
    // The width mask is applied to the input first, so bits above W that a caller passes in never
    // reach a rotate or the carry. Example: W=8 with value 0x1234 works on 0x34.
    const uint32_t mask = i386_width_mask(W);
    const bool mem = modrm < 0xC0;
    value &= mask;
    // A zero count returns the value unchanged and leaves every flag as it was; only the cost is
    // charged.
    if (count == 0) {
        i386_charge(s, mem ? 7 : 3);
        return value;
    }
    // The reg field of the ModR/M byte picks the operation; /6 has no case of its own and runs
    // through default as SHL.
    const int op = (modrm >> 3) & 7;
    uint32_t r;
    switch (op) {
    case 0: {  // ROL
        // Rotating by a multiple of W is a no-op on the value. Example: W=8, count 9 gives n=1.
        // Since n is nonzero inside the shift, W - n stays below W.
        uint32_t n = count % W;
        r = n ? uint32_t(((uint64_t(value) << n) | (value >> (W - n))) & mask) : value;
        s->cf = r & 1;
        if (count == 1) s->of = uint8_t(i386_msb(r, W) ^ s->cf);
        break;
    }
    case 1: {  // ROR
        uint32_t n = count % W;
        r = n ? uint32_t(((uint64_t(value) << (W - n)) | (value >> n)) & mask) : value;
        s->cf = uint8_t(i386_msb(r, W));
        if (count == 1) s->of = uint8_t(i386_msb(r, W) ^ ((r >> (W - 2)) & 1));
        break;
    }
    case 2: {  // RCL through the (W+1)-bit quantity cf:value
        // Rotating W+1 bits means the count wraps at W+1. Example: W=8, value 0x80, CF=0, count 1:
        // q=0x080 becomes 0x100, so r=0x00 and CF=1, and OF = 0 ^ 1 = 1.
        uint32_t n = count % (W + 1);
        r = value;
        if (n) {
            const uint64_t full = (uint64_t(1) << (W + 1)) - 1;
            uint64_t q = (uint64_t(s->cf & 1) << W) | value;
            q = ((q << n) | (q >> (W + 1 - n))) & full;
            r = uint32_t(q) & mask;
            s->cf = uint8_t((q >> W) & 1);
        }
        if (count == 1) s->of = uint8_t(i386_msb(r, W) ^ s->cf);
        break;
    }
    case 3: {  // RCR
        uint32_t n = count % (W + 1);
        // The old carry is saved because CF is overwritten below, while OF for a count of 1 is
        // built from the input's top bit and the carry as it was before the rotate.
        uint8_t old_cf = s->cf & 1;
        r = value;
        if (n) {
            const uint64_t full = (uint64_t(1) << (W + 1)) - 1;
            uint64_t q = (uint64_t(old_cf) << W) | value;
            q = ((q >> n) | (q << (W + 1 - n))) & full;
            r = uint32_t(q) & mask;
            s->cf = uint8_t((q >> W) & 1);
        }
        if (count == 1) s->of = uint8_t(i386_msb(value, W) ^ old_cf);
        break;
    }
    case 5:  // SHR
        // Counts reach 31, and a shift of W or more bits is forced to 0 rather than left to the
        // C++ shift. Example: W=8, value 0x81, count 8: r=0 and CF=bit 7=1. CF is 0 once count
        // exceeds W.
        r = count < W ? value >> count : 0;
        s->cf = count <= W ? uint8_t((value >> (count - 1)) & 1) : 0;
        if (count == 1) s->of = uint8_t(i386_msb(value, W));
        i386_set_szp(s, r, W);
        break;
    case 7: {  // SAR
        // The W-bit value is sign-extended into 64 bits so the right shift copies the sign.
        // Example: W=8, value 0xF0: sv=-16; count 2 gives -4, so r=0xFC and CF=bit 0 of -8=0.
        int64_t sv = int64_t(value) - (i386_msb(value, W) ? (int64_t(1) << W) : 0);
        r = uint32_t(uint64_t(sv >> count)) & mask;
        s->cf = uint8_t((sv >> (count - 1)) & 1);
        if (count == 1) s->of = 0;
        i386_set_szp(s, r, W);
        break;
    }
    default:  // SHL, SAL
        // The shift is done in 64 bits so a count up to 31 on a 32-bit value loses nothing before
        // masking. Example: W=16, value 0x8001, count 1: r=0x0002, CF=1, OF=0^1=1.
        r = uint32_t((uint64_t(value) << count) & mask);
        s->cf = count <= W ? uint8_t((value >> (W - count)) & 1) : 0;
        if (count == 1) s->of = uint8_t(i386_msb(r, W) ^ s->cf);
        i386_set_szp(s, r, W);
        break;
    }
    if (op == 2 || op == 3) i386_charge(s, mem ? 116 : 115);
    else i386_charge(s, mem ? 114 : 113);
    return r;
}

// Selects where shift_op takes the count from: an immediate byte, the constant 1, or CL.
enum { COUNT_IMM, COUNT_ONE, COUNT_CL };

template <int W, int C>
inline uint32_t count_of(i386_state* s) {
    // The immediate byte is read when count_of is called, and shift_op calls it after the ModR/M
    // addressing bytes. Every source is cut to five bits, so counts run 0 to 31.
    if (C == COUNT_IMM) return i386_fetch_byte(s) & 0x1F;
    if (C == COUNT_ONE) return 1;
    return s->gpr[I386_ECX] & 0x1F;
}

template <int W, int C>
void shift_op(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // For the memory form the address is decoded before count_of, so displacement bytes are
    // consumed ahead of the immediate count. If address decoding fails, the handler returns
    // without reading or writing.
    if (modrm >= 0xC0) {
        uint32_t v = i386_rm_get(s, modrm, W);
        uint32_t n = count_of<W, C>(s);
        i386_rm_set(s, modrm, W, shift_rotate<W>(s, modrm, v, n));
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        uint32_t v = i386_read_w(s, a, W);
        uint32_t n = count_of<W, C>(s);
        // Written back for every count, 0 included.
        i386_write_w(s, a, W, shift_rotate<W>(s, modrm, v, n));
    }
}

// The 8-bit opcodes put the same handler in both operand-size columns; C1, D1 and D3 choose a 16-
// or 32-bit instance.
const i386_opcode_entry shift_entries[] = {
    {0xC0, I386_OP_VALID, shift_op<8, COUNT_IMM>, shift_op<8, COUNT_IMM>},
    {0xC1, I386_OP_VALID, shift_op<16, COUNT_IMM>, shift_op<32, COUNT_IMM>},
    {0xD0, I386_OP_VALID, shift_op<8, COUNT_ONE>, shift_op<8, COUNT_ONE>},
    {0xD1, I386_OP_VALID, shift_op<16, COUNT_ONE>, shift_op<32, COUNT_ONE>},
    {0xD2, I386_OP_VALID, shift_op<8, COUNT_CL>, shift_op<8, COUNT_CL>},
    {0xD3, I386_OP_VALID, shift_op<16, COUNT_CL>, shift_op<32, COUNT_CL>},
};

}  // namespace

// Non-template entry points with external linkage, one per width, each forwarding to the inlined
// template.
uint32_t i386_shift_rotate8(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count) {
    return shift_rotate<8>(s, modrm, value, count);
}
uint32_t i386_shift_rotate16(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count) {
    return shift_rotate<16>(s, modrm, value, count);
}
uint32_t i386_shift_rotate32(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count) {
    return shift_rotate<32>(s, modrm, value, count);
}

// The entry count is taken from the array size, so adding a row to shift_entries needs no other
// change.
extern const i386_opcode_family i386_ops_shift_family = {
    shift_entries, sizeof(shift_entries) / sizeof(shift_entries[0])};
