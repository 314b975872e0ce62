// i386 two-operand arithmetic and logic (00-3D), INC/DEC register (40-4F), DAA, DAS, AAA, AAS.
#include "Emulator/i386/i386_internal.h"

namespace {

// The values follow the order of the family bases in alu_entries, where each base is the value
// times 8; for example SUB is 5, and 5 * 8 gives base 0x28.
enum AluOp { ADD, OR, ADC, SBB, AND, SUB, XOR, CMP };

// OP is a template constant, so each instantiation takes one fixed branch. CMP reaches the default
// and runs the subtraction for its flags. Callers drop the result whenever OP is CMP.
template <int OP>
inline uint32_t alu(i386_state* s, uint32_t d, uint32_t v, int w) {
    switch (OP) {
    case ADD: return i386_alu_add(s, d, v, w);
    case OR: return i386_alu_or(s, d, v, w);
    case ADC: return i386_alu_adc(s, d, v, w);
    case SBB: return i386_alu_sbb(s, d, v, w);
    case AND: return i386_alu_and(s, d, v, w);
    case SUB: return i386_alu_sub(s, d, v, w);
    case XOR: return i386_alu_xor(s, d, v, w);
    default: return i386_alu_sub(s, d, v, w);
    }
}

// Costs: register form, r/m-destination memory form, register-destination memory form, accumulator.
constexpr int cost_reg(int op) { return op == CMP ? 58 : 48; }
// In each pair of charges, the CMP value is the other value plus 10.
constexpr int cost_mem_rm(int op) { return op == CMP ? 59 : 49; }
constexpr int cost_mem_r(int op) { return op == CMP ? 60 : 50; }
constexpr int cost_acc(int op) { return op == CMP ? 63 : 53; }

// +0 / +1: r/m is the destination.
template <int OP, int W>
void alu_rm_r(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // A ModR/M byte of 0xC0 or above has mod 3, so the r/m field names a register rather than
    // memory.
    if (modrm >= 0xC0) {
        uint32_t r = alu<OP>(s, i386_rm_get(s, modrm, W), i386_reg_get(s, modrm, W), W);
        if (OP != CMP) i386_rm_set(s, modrm, W, r);
        i386_charge(s, cost_reg(OP));
    } else {
        uint32_t a;
        // If address formation fails, the handler returns before any read, write or charge.
        if (!i386_modrm_address(s, modrm, &a)) return;
        // Memory is the left operand here, so SUB with memory 10 and register 3 stores 7 back to
        // memory.
        uint32_t r = alu<OP>(s, i386_read_w(s, a, W), i386_reg_get(s, modrm, W), W);
        if (OP != CMP) i386_write_w(s, a, W, r);
        i386_charge(s, cost_mem_rm(OP));
    }
}

// +2 / +3: the register is the destination.
template <int OP, int W>
void alu_r_rm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t src;
    int cost;
    if (modrm >= 0xC0) {
        src = i386_rm_get(s, modrm, W);
        cost = cost_reg(OP);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        src = i386_read_w(s, a, W);
        cost = cost_mem_r(OP);
    }
    // Here the register is the left operand, so SUB with register 5 and source 3 leaves 2 in the
    // register.
    uint32_t r = alu<OP>(s, i386_reg_get(s, modrm, W), src, W);
    if (OP != CMP) i386_reg_set(s, modrm, W, r);
    i386_charge(s, cost);
}

// +4 / +5: accumulator and immediate.
template <int OP, int W>
void alu_acc_imm(i386_state* s) {
    uint32_t imm = i386_fetch_w(s, W);
    // Only the low W bits of EAX take part; for example, EAX 0x12345678 gives 0x78 at width 8 and
    // 0x5678 at width 16.
    uint32_t acc = W == 8 ? (s->gpr[I386_EAX] & 0xFF) : W == 16 ? (s->gpr[I386_EAX] & 0xFFFF)
                                                                 : s->gpr[I386_EAX];
    uint32_t r = alu<OP>(s, acc, imm, W);
    if (OP != CMP) {
        // Narrow results go through the 8- and 16-bit setters at index 0, and the full register is
        // written only at width 32.
        if (W == 8) i386_set_reg8(s, 0, r);
        else if (W == 16) i386_set_reg16(s, 0, r);
        else s->gpr[I386_EAX] = r;
    }
    i386_charge(s, cost_acc(OP));
}

// R is a general-register index 0..7. The 16-bit setter addresses that register as 2 * R, so R 3
// writes index 6.
template <int R, int W, bool DEC>
void incdec(i386_state* s) {
    if (W == 16) {
        // The operand is masked to 16 bits before the increment or decrement, so flags and result
        // are computed at width 16.
        uint32_t v = s->gpr[R] & 0xFFFF;
        i386_set_reg16(s, 2 * R, DEC ? i386_alu_dec(s, v, 16) : i386_alu_inc(s, v, 16));
    } else {
        s->gpr[R] = DEC ? i386_alu_dec(s, s->gpr[R], 32) : i386_alu_inc(s, s->gpr[R], 32);
    }
    i386_charge(s, DEC ? 56 : 54);
}

// DAA and DAS share one routine, which takes +1 to adjust after an addition and -1 after a
// subtraction.
void op_daa(i386_state* s) {
    i386_decimal_adjust(s, 1);
    i386_charge(s, 73);
}
void op_das(i386_state* s) {
    i386_decimal_adjust(s, -1);
    i386_charge(s, 74);
}
void op_aaa(i386_state* s) {
    uint32_t al = s->gpr[I386_EAX] & 0xFF;
    if ((al & 0x0F) > 9 || s->af) {
        uint32_t ax = (s->gpr[I386_EAX] + 6) & 0xFFFF;
        ax = (ax + 0x100) & 0xFFFF;
        i386_set_reg16(s, 0, ax);
        s->af = s->cf = 1;
    } else {
        s->af = s->cf = 0;
    }
    // This runs on both paths, so the high nibble of AL is always cleared. Trace: AX 0x000F with
    // AF 0 gives 0x0015, then 0x0115, then AL 0x05, so AX ends at 0x0105 with AF and CF set.
    i386_set_reg8(s, 0, s->gpr[I386_EAX] & 0x0F);
    i386_charge(s, 71);
}
void op_aas(i386_state* s) {
    uint32_t al = s->gpr[I386_EAX] & 0xFF;
    // This mirrors AAA with subtraction. Trace: AX 0x0102 with AF 1 gives 0x00FC, then 0xFFFC
    // after the 16-bit wrap, then AL 0x0C, so AX ends at 0xFF0C.
    if (s->af || (al & 0x0F) > 9) {
        uint32_t ax = (s->gpr[I386_EAX] - 6) & 0xFFFF;
        ax = (ax - 0x100) & 0xFFFF;
        i386_set_reg16(s, 0, ax);
        s->af = s->cf = 1;
    } else {
        s->af = s->cf = 0;
    }
    i386_set_reg8(s, 0, s->gpr[I386_EAX] & 0x0F);
    i386_charge(s, 72);
}

// The macro expands to six entries, base+0 to base+5. The last two fields are the handlers for
// 16-bit and 32-bit operand size, and the byte forms use the same handler in both.
#define ALU_FAMILY(base, OP)                                                      \
    {base + 0, I386_OP_VALID, alu_rm_r<OP, 8>, alu_rm_r<OP, 8>},                  \
    {base + 1, I386_OP_VALID, alu_rm_r<OP, 16>, alu_rm_r<OP, 32>},                \
    {base + 2, I386_OP_VALID, alu_r_rm<OP, 8>, alu_r_rm<OP, 8>},                  \
    {base + 3, I386_OP_VALID, alu_r_rm<OP, 16>, alu_r_rm<OP, 32>},                \
    {base + 4, I386_OP_VALID, alu_acc_imm<OP, 8>, alu_acc_imm<OP, 8>},            \
    {base + 5, I386_OP_VALID, alu_acc_imm<OP, 16>, alu_acc_imm<OP, 32>}

// The entry's two handlers differ only in width: 16-bit operand size updates the low word of
// register R, and 32-bit operand size updates all of it.
#define INCDEC(op, R, DEC) {op, I386_OP_VALID, incdec<R, 16, DEC>, incdec<R, 32, DEC>}

// The table holds 8 families of 6 entries, plus 4 decimal adjusts and 16 INC/DEC entries, 68 in
// all. The decimal adjusts fill base+7 of the ADD/SUB and XOR/CMP families.
const i386_opcode_entry alu_entries[] = {
    ALU_FAMILY(0x00, ADD), ALU_FAMILY(0x08, OR),  ALU_FAMILY(0x10, ADC), ALU_FAMILY(0x18, SBB),
    ALU_FAMILY(0x20, AND), ALU_FAMILY(0x28, SUB), ALU_FAMILY(0x30, XOR), ALU_FAMILY(0x38, CMP),
    {0x27, I386_OP_VALID, op_daa, op_daa},
    {0x2F, I386_OP_VALID, op_das, op_das},
    {0x37, I386_OP_VALID, op_aaa, op_aaa},
    {0x3F, I386_OP_VALID, op_aas, op_aas},
    INCDEC(0x40, 0, false), INCDEC(0x41, 1, false), INCDEC(0x42, 2, false), INCDEC(0x43, 3, false),
    INCDEC(0x44, 4, false), INCDEC(0x45, 5, false), INCDEC(0x46, 6, false), INCDEC(0x47, 7, false),
    INCDEC(0x48, 0, true),  INCDEC(0x49, 1, true),  INCDEC(0x4A, 2, true),  INCDEC(0x4B, 3, true),
    INCDEC(0x4C, 4, true),  INCDEC(0x4D, 5, true),  INCDEC(0x4E, 6, true),  INCDEC(0x4F, 7, true),
};

}  // namespace

// The entry count is derived from the array size, so it stays right when entries are added.
extern const i386_opcode_family i386_ops_alu_family = {alu_entries,
                                                       sizeof(alu_entries) / sizeof(alu_entries[0])};
