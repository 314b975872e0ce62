// NEC data movement and stack instructions.
#include "Emulator/nec/nec_hot.h"

namespace nec_detail {
namespace {

// Implements the data-movement and stack opcodes and installs them through install_move, together
// with the in-place MOV, PUSH and POP handlers of nec_hot.h. Handlers fetch the ModRM byte and
// operands with fetch8 and fetch16. They resolve memory operands through nec_ea_table, which reads
// any displacement and leaves last_ea and last_eo. Then they charge cycles; word accesses usually
// cost more at an odd address. MOV to a segment register and POP SS set no_interrupt, and POPF
// sets trap_request.
inline uint32_t ss_base(const nec_state* s) { return (uint32_t)s->sregs[SEG_SS] << 4; }

void op_mov_rm8_r8(nec_state* s) {
    uint8_t m = fetch8(s);
    uint8_t v = regb(s, modrm_reg_byte[m]);
    if (m >= 0xC0) {
        regb(s, modrm_rm_byte[m]) = v;
        charge(s, 2);
    } else {
        wr8(s, nec_ea_table[m](s), v);
        charge(s, 9);
    }
}


void op_mov_rm16_sreg(nec_state* s) {
    uint8_t m = fetch8(s);
    int r = (m >> 3) & 7;
    // Reg fields 0 to 3 index sregs directly; fields 4 to 7 have no segment register and return
    // without charging cycles.
    if (r > 3) {
        // The displacement is not consumed: it runs next as code.
        NEC_MSG(s, "MOV Sreg - Invalid register\n");
        return;
    }
    uint16_t v = s->sregs[r];
    if (m >= 0xC0) {
        s->regs[modrm_rm_word[m]] = v;
        charge(s, 2);
    } else {
        uint32_t ea = nec_ea_table[m](s);
        wr16(s, ea, v);
        // A word store costs 4 more cycles at an odd address: ea 0x1001 charges 14, ea 0x1000
        // charges 10.
        charge(s, (ea & 1) ? 14 : 10);
    }
}

void op_mov_sreg_rm16(nec_state* s) {
    uint8_t m = fetch8(s);
    int r = (m >> 3) & 7;
    // The operand is read and its cycles are charged before the reg field is checked, so an
    // invalid field still consumes the operand.
    uint16_t v = (uint16_t)rm_read16(s, m);
    charge(s, m >= 0xC0 ? 2 : ((last_ea & 1) ? 15 : 11));
    // A move to CS changes CS alone: no queue flush, no new fetch pointer.
    if (r <= 3) s->sregs[r] = v;
    else NEC_MSG(s, "MOV Sreg - Invalid register\n");
    s->no_interrupt = 1;
}

void op_mov_al_moffs(nec_state* s) {
    // The moffs forms have no ModRM byte: they take a 16-bit offset straight from the code stream
    // and add it to data_base(s, SEG_DS).
    uint16_t d = fetch16(s);
    regb(s, AL) = rd8(s, data_base(s, SEG_DS) + d);
    charge(s, 10);
}
void op_mov_aw_moffs(nec_state* s) {
    uint16_t d = fetch16(s);
    s->regs[AW] = rd16(s, data_base(s, SEG_DS) + d);
    charge(s, (d & 1) ? 14 : 10);
}
void op_mov_moffs_al(nec_state* s) {
    uint16_t d = fetch16(s);
    wr8(s, data_base(s, SEG_DS) + d, regb(s, AL));
    charge(s, 9);
}
void op_mov_moffs_aw(nec_state* s) {
    uint16_t d = fetch16(s);
    wr16(s, data_base(s, SEG_DS) + d, s->regs[AW]);
    charge(s, (d & 1) ? 13 : 9);
}


void op_mov_rm8_imm(nec_state* s) {
    uint8_t m = fetch8(s);
    if (m >= 0xC0) {
        regb(s, modrm_rm_byte[m]) = fetch8(s);
        charge(s, 4);
    } else {
        // The address is computed first so that the displacement bytes are consumed before the
        // immediate, which follows them in the instruction.
        uint32_t ea = nec_ea_table[m](s);
        wr8(s, ea, fetch8(s));
        charge(s, 11);
    }
}
void op_mov_rm16_imm(nec_state* s) {
    uint8_t m = fetch8(s);
    if (m >= 0xC0) {
        s->regs[modrm_rm_word[m]] = fetch16(s);
        charge(s, 4);
    } else {
        uint32_t ea = nec_ea_table[m](s);
        wr16(s, ea, fetch16(s));
        charge(s, 15);
    }
}

void op_lea(nec_state* s) {
    uint8_t m = fetch8(s);
    // A register operand has no address: the register is left as it was.
    if (m < 0xC0) {
        nec_ea_table[m](s);
        // LEA stores the 16-bit offset that the handler left in last_eo, not the linear address it
        // returns.
        s->regs[modrm_reg_word[m]] = last_eo;
    }
    charge(s, 4);
}

// LES/LDS: a register operand stands for the offset and the segment word comes from the address
// after the one an earlier instruction left.
template <int SEG>
void op_load_far(nec_state* s) {
    uint8_t m = fetch8(s);
    uint16_t off = (uint16_t)rm_read16(s, m);
    uint32_t ea = last_ea;
    // The segment word is read at second_word_address(ea), after the offset word; both reads
    // finish before either register is written.
    uint16_t seg = rd16(s, second_word_address(ea));
    s->regs[modrm_reg_word[m]] = off;
    s->sregs[SEG] = seg;
    charge(s, (ea & 1) ? 26 : 18);
}

void op_xchg_rm8_r8(nec_state* s) {
    uint8_t m = fetch8(s);
    uint8_t& r = regb(s, modrm_reg_byte[m]);
    if (m >= 0xC0) {
        uint8_t& d = regb(s, modrm_rm_byte[m]);
        uint8_t t = d;
        d = r;
        r = t;
        charge(s, 3);
    } else {
        uint32_t ea = nec_ea_table[m](s);
        // The memory byte is read before the register is overwritten, and then the register's
        // previous value is stored, so one temporary is enough.
        uint8_t v = rd8(s, ea);
        uint8_t old = r;
        r = v;
        wr8(s, ea, old);
        charge(s, 18);
    }
}
void op_xchg_rm16_r16(nec_state* s) {
    uint8_t m = fetch8(s);
    uint16_t& r = s->regs[modrm_reg_word[m]];
    if (m >= 0xC0) {
        uint16_t& d = s->regs[modrm_rm_word[m]];
        uint16_t t = d;
        d = r;
        r = t;
        charge(s, 3);
    } else {
        uint32_t ea = nec_ea_table[m](s);
        uint16_t v = rd16(s, ea);
        uint16_t old = r;
        r = v;
        wr16(s, ea, old);
        charge(s, (ea & 1) ? 24 : 16);
    }
}

void op_nop(nec_state* s) { charge(s, 3); }

template <int R>
void op_xchg_aw(nec_state* s) {
    uint16_t t = s->regs[AW];
    s->regs[AW] = s->regs[R];
    s->regs[R] = t;
    charge(s, 3);
}

void op_xlat(nec_state* s) {
    // The BW + AL sum wraps within 16 bits: BW = 0xFFF0 and AL = 0x20 give offset 0x0010.
    regb(s, AL) = rd8(s, data_base(s, SEG_DS) + ((s->regs[BW] + regb(s, AL)) & 0xFFFF));
    charge(s, 9);
}

template <int SEG>
void op_push_sreg(nec_state* s) {
    push(s, s->sregs[SEG]);
    charge(s, 8);
}
template <int SEG>
void op_pop_sreg(nec_state* s) {
    s->sregs[SEG] = pop(s);
    if (SEG == SEG_SS) s->no_interrupt = 1;
    charge(s, 8);
}

void op_push_imm16(nec_state* s) {
    push(s, fetch16(s));
    // The cost depends on SP after the push: an odd SP charges 12, an even one 8.
    charge(s, (s->regs[SP] & 1) ? 12 : 8);
}
void op_push_imm8(nec_state* s) {
    push(s, (uint16_t)(int16_t)(int8_t)fetch8(s));
    charge(s, (s->regs[SP] & 1) ? 11 : 7);
}

void op_pop_rm16(nec_state* s) {
    uint8_t m = fetch8(s);
    uint16_t v = pop(s);
    if (m >= 0xC0) s->regs[modrm_rm_word[m]] = v;
    else wr16(s, nec_ea_table[m](s), v);  // the displacement is fetched after the pop
    charge(s, 21);
}

void op_pusha(nec_state* s) {
    // SP is saved before the first push, so the word stored in the SP slot is the value from
    // before PUSHA.
    uint16_t t = s->regs[SP];
    push(s, s->regs[AW]);
    push(s, s->regs[CW]);
    push(s, s->regs[DW]);
    push(s, s->regs[BW]);
    push(s, t);
    push(s, s->regs[BP]);
    push(s, s->regs[IX]);
    push(s, s->regs[IY]);
    charge(s, 35);
}
void op_popa(nec_state* s) {
    s->regs[IY] = pop(s);
    s->regs[IX] = pop(s);
    s->regs[BP] = pop(s);
    pop(s);
    s->regs[BW] = pop(s);
    s->regs[DW] = pop(s);
    s->regs[CW] = pop(s);
    s->regs[AW] = pop(s);
    charge(s, 43);
}

void op_pushf(nec_state* s) {
    push(s, compose_flags(s));
    charge(s, 8);
}
void op_popf(nec_state* s) {
    uint16_t f = pop(s);
    decompose_flags(s, f);
    charge(s, 8);
    // A popped TF runs one more instruction and then enters interrupt 1 (done by the step's chain).
    if (f & 0x100) s->trap_request = 1;
}

void op_enter(nec_state* s) {
    // Cycles are charged before the operands are fetched; each word copied by the level loop adds
    // 16.
    charge(s, 23);
    uint16_t size = fetch16(s);
    uint8_t level = fetch8(s);
    push(s, s->regs[BP]);
    s->regs[BP] = s->regs[SP];
    s->regs[SP] = (uint16_t)(s->regs[SP] - size);
    uint32_t base = data_base(s, SEG_SS);
    // Level n copies n - 1 words read at BP - 2, BP - 4 and so on from the new BP, then pushes BP:
    // level 3 costs 23 + 32 = 55 cycles, and level 0 pushes nothing.
    for (unsigned i = 1; i < level; i++) {
        s->regs[SP] = (uint16_t)(s->regs[SP] - 2);
        wr16(s, ss_base(s) + s->regs[SP], rd16(s, base + s->regs[BP] - 2 * i));
        charge(s, 16);
    }
    if (level != 0) push(s, s->regs[BP]);
}
void op_leave(nec_state* s) {
    uint16_t t = s->regs[BP];
    // SP becomes BP + 2, wrapping at 16 bits, and BP is reloaded from the word at SS:BP, read
    // before BP changes.
    s->regs[SP] = (uint16_t)(t + 2);
    s->regs[BP] = rd16(s, ss_base(s) + t);
    charge(s, 8);
}

// The argument R < 7 ? R + 1 : 7 stops the recursion at 7 without naming install_regs<8>, even in
// the call that is never taken.
template <int R>
void install_regs(nec_handler* t) {
    t[0xB0 + R] = op_mov_r8_imm<R>;
    t[0xB8 + R] = op_mov_r16_imm<R>;
    t[0x50 + R] = op_push_r<R>;
    t[0x58 + R] = op_pop_r<R>;
    // Slot 0x90 is skipped here; install_move gives it to op_nop.
    if (R > 0) t[0x90 + R] = op_xchg_aw<R>;
    if (R < 7) install_regs<(R < 7 ? R + 1 : 7)>(t);
}

}  // namespace

void install_move(nec_handler* t) {
    install_regs<0>(t);
    t[0x88] = op_mov_rm8_r8;
    t[0x89] = op_mov_rm16_r16;
    t[0x8A] = op_mov_r8_rm8;
    t[0x8B] = op_mov_r16_rm16;
    t[0x8C] = op_mov_rm16_sreg;
    t[0x8E] = op_mov_sreg_rm16;
    t[0xA0] = op_mov_al_moffs;
    t[0xA1] = op_mov_aw_moffs;
    t[0xA2] = op_mov_moffs_al;
    t[0xA3] = op_mov_moffs_aw;
    t[0xC6] = op_mov_rm8_imm;
    t[0xC7] = op_mov_rm16_imm;
    t[0x8D] = op_lea;
    t[0xC4] = op_load_far<SEG_ES>;
    t[0xC5] = op_load_far<SEG_DS>;
    t[0x86] = op_xchg_rm8_r8;
    t[0x87] = op_xchg_rm16_r16;
    t[0x90] = op_nop;
    t[0xD7] = op_xlat;
    t[0x06] = op_push_sreg<SEG_ES>;
    t[0x0E] = op_push_sreg<SEG_CS>;
    t[0x16] = op_push_sreg<SEG_SS>;
    t[0x1E] = op_push_sreg<SEG_DS>;
    t[0x07] = op_pop_sreg<SEG_ES>;
    t[0x17] = op_pop_sreg<SEG_SS>;
    t[0x1F] = op_pop_sreg<SEG_DS>;
    t[0x68] = op_push_imm16;
    t[0x6A] = op_push_imm8;
    t[0x8F] = op_pop_rm16;
    t[0x60] = op_pusha;
    t[0x61] = op_popa;
    t[0x9C] = op_pushf;
    t[0x9D] = op_popf;
    t[0xC8] = op_enter;
    t[0xC9] = op_leave;
}

}  // namespace nec_detail
