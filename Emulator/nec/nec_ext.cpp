// NEC V-series extension page (0F) and the undefined first-byte opcodes.
#include "Emulator/nec/necpriv.h"

namespace nec_detail {

namespace {

inline int bcd_cost(const nec_state* s, int row) {
    // model is 0 for V33, 1 for V30 and 2 for V20; any other type uses the V30 column. For
    // example, V20 in row 1 reads entry 5, 19 cycles.
    unsigned model = s->cpu_type / 8;
    return nec_branch_cost[row * 3 + (model < 3 ? model : 1)];
}

// Bit operations 0F 10-1F: sub-opcode bit 0 = word operand, bit 3 = immediate bit number,
// bits 1-2 = TEST1, CLR1, SET1, NOT1.
void bit_op(nec_state* s, uint8_t sub) {
    // Costs are indexed by the low four bits of the sub-opcode and charged before the immediate
    // bit number is fetched.
    static const uint8_t costs[16] = {3, 3, 5, 5, 4, 4, 4, 4, 4, 4, 6, 6, 5, 5, 5, 5};
    const bool word = sub & 1;
    const bool imm = sub & 8;
    const int kind = (sub >> 1) & 3;
    uint8_t m = fetch8(s);
    uint32_t v = word ? rm_read16(s, m) : rm_read8(s, m);
    charge(s, costs[sub & 15]);
    uint32_t n = imm ? fetch8(s) : regb(s, CL);
    // The bit number is masked to the operand width: CL 9 on a byte operand selects bit 1.
    uint32_t bit = n & (word ? 15 : 7);
    switch (kind) {
    case 0:
        // TEST1 stores the bit itself, so ZF comes out set when the bit is clear; CF and OF are
        // cleared and nothing is written.
        s->zero_val = (v >> bit) & 1;
        s->carry_val = 0;
        s->over_val = 0;
        return;
    case 1: v &= ~(1u << bit); break;
    case 2: v |= 1u << bit; break;
    default: v ^= 1u << bit; break;
    }
    if (word) rm_write16(s, m, v);
    else rm_write8(s, m, v);
}

// ADD4S / SUB4S / CMP4S over (CL + 1) / 2 bytes of packed decimal.
void bcd_string(nec_state* s, int kind) {
    static const char* const names[3] = {"add4s", "sub4s", "cmp4s"};
    // The segment prefix is only logged; the destination is always ES:IY.
    if (s->seg_prefix) NEC_MSG(s, "Warning: seg_prefix defined for %s\n", names[kind]);
    const uint32_t src = data_base(s, SEG_DS) + s->regs[IX];
    const uint32_t dst = ((uint32_t)s->sregs[SEG_ES] << 4) + s->regs[IY];
    const int cost = bcd_cost(s, kind == 2 ? 2 : 1);
    // Each byte holds two digits: CL 3 gives 2 bytes, CL 0 gives none.
    const unsigned count = (regb(s, CL) + 1u) / 2;
    // CF carries or borrows between bytes, starting at 0; zero_val becomes 1 on any non-zero
    // result byte, so ZF stays set only when every byte is zero.
    s->zero_val = 0;
    s->carry_val = 0;
    for (unsigned i = 0; i < count; i++) {
        charge(s, cost);
        int r;
        if (kind == 0) {
            int sv = rd8(s, src + i);
            int dv = rd8(s, dst + i);
            // Add: source 0x58 plus destination 0x67 with CF 0 makes 125, so CF becomes 1 and the
            // byte is 0x25.
            int sum = ((sv >> 4) + (dv >> 4)) * 10 + (sv & 15) + (dv & 15) + (int)CF(s);
            s->carry_val = sum > 99;
            r = sum % 100;
        } else {
            int dv = rd8(s, dst + i);
            int sv = rd8(s, src + i);
            // Subtract and compare take source plus borrow from the destination: 0x12 minus 0x35
            // gives 77 with CF 1.
            int a = (sv >> 4) * 10 + (sv & 15) + (int)CF(s);
            int b = (dv >> 4) * 10 + (dv & 15);
            if (b < a) {
                s->carry_val = 1;
                r = b + 100 - a;
            } else {
                s->carry_val = 0;
                r = b - a;
            }
        }
        uint8_t out = (uint8_t)((r / 10) * 16 + r % 10);
        // CMP4S computes the same flags but writes nothing.
        if (kind != 2) wr8(s, dst + i, out);
        if (out != 0) s->zero_val = 1;
    }
    charge(s, 7);
}

void nibble_rotate(nec_state* s, bool left) {
    uint8_t m = fetch8(s);
    uint32_t v = rm_read8(s, m);
    uint32_t al = regb(s, AL);
    uint32_t nv;
    if (left) {
        // Left: AL's low nibble takes the operand's high nibble, and the operand shifts up over
        // AL's old low nibble. AL 0x03 with 0x45 gives AL 0x04 and 0x53; right gives AL 0x05 and
        // 0x34. AL's high nibble is kept.
        regb(s, AL) = (uint8_t)((al & 0xF0) | (v >> 4));
        nv = ((v << 4) | (al & 0x0F)) & 0xFF;
    } else {
        regb(s, AL) = (uint8_t)((al & 0xF0) | (v & 0x0F));
        nv = ((al & 0x0F) << 4) | (v >> 4);
    }
    rm_write8(s, m, nv);
    if (left) charge(s, m >= 0xC0 ? 13 : 28);
    else charge(s, m >= 0xC0 ? 17 : 32);
}

void op_0f(nec_state* s) {
    uint8_t sub = fetch8(s);
    if (sub >= 0x10 && sub <= 0x1F) {
        bit_op(s, sub);
        return;
    }
    switch (sub) {
    case 0x20: bcd_string(s, 0); return;
    case 0x22: bcd_string(s, 1); return;
    case 0x26: bcd_string(s, 2); return;
    case 0x28: nibble_rotate(s, true); return;
    case 0x2A: nibble_rotate(s, false); return;
    // These sub-ops consume one more byte, only log and charge nothing; unknown sub-ops log
    // without consuming anything.
    case 0x31:
        fetch8(s);
        NEC_MSG(s, "Unimplemented bitfield INS\n");
        return;
    case 0x33:
        fetch8(s);
        NEC_MSG(s, "Unimplemented bitfield EXT\n");
        return;
    case 0xE0:
        fetch8(s);
        NEC_MSG(s, "V33 unimplemented BRKXA (break to expansion address)\n");
        return;
    case 0xF0:
        fetch8(s);
        NEC_MSG(s, "V33 unimplemented RETXA (return from expansion address)\n");
        return;
    case 0xFF:
        fetch8(s);
        NEC_MSG(s, "unimplemented BRKEM (break to 8080 emulation mode)\n");
        return;
    default:
        NEC_MSG(s, "Unknown V20 instruction\n");
        return;
    }
}

void op_invalid(nec_state* s) {
    NEC_MSG(s, "Invalid Opcode\n");
    charge(s, 10);
}

void op_setalc(nec_state* s) {
    regb(s, AL) = CF(s) ? 0xFF : 0x00;
    NEC_MSG(s, "Undefined opcode (SETALC)\n");
    charge(s, 3);
}

// Floating-point escapes: only the ModR/M byte is consumed.
void op_escape(nec_state* s) {
    uint8_t m = fetch8(s);
    NEC_MSG(s, "Unimplemented floating point control %04x\n", m);
    charge(s, 2);
}

}  // namespace

void install_ext(nec_handler* t) {
    t[0x0F] = op_0f;
    t[0x63] = op_invalid;
    t[0x66] = op_invalid;
    t[0x67] = op_invalid;
    t[0xF1] = op_invalid;
    t[0xD6] = op_setalc;
    for (int i = 0xD8; i <= 0xDF; i++) t[i] = op_escape;
}

}  // namespace nec_detail
