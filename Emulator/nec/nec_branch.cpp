// NEC control transfer, interrupt and processor-control instructions.
#include "Emulator/nec/nec_hot.h"

namespace nec_detail {

// Three rows of three cycle costs, read by bcd_cost in the extension page: the caller chooses the
// row and the CPU model chooses the column, V33, V30, V20 in that order.
const uint8_t nec_branch_cost[9] = {3, 10, 10, 18, 19, 19, 14, 19, 19};

namespace {


// Loops and the short jump neither flush the queue nor ask for a new fetch pointer.
void op_loopne(nec_state* s) {
    // The displacement is a signed byte added to IP after it has been fetched, so it is relative
    // to the next instruction.
    int8_t d = (int8_t)fetch8(s);
    // CW is decremented before the test: CW 1 falls through leaving 0, and CW 0 wraps to 0xFFFF
    // and loops.
    s->regs[CW]--;
    if (s->regs[CW] != 0 && !ZF(s)) {
        s->ip = (uint16_t)(s->ip + d);
        charge(s, 14);
    } else {
        charge(s, 5);
    }
}
void op_loope(nec_state* s) {
    int8_t d = (int8_t)fetch8(s);
    s->regs[CW]--;
    if (s->regs[CW] != 0 && ZF(s)) {
        s->ip = (uint16_t)(s->ip + d);
        charge(s, 14);
    } else {
        charge(s, 5);
    }
}
void op_jcxz(nec_state* s) {
    int8_t d = (int8_t)fetch8(s);
    // Unlike the loops, CW is only tested, not decremented.
    if (s->regs[CW] == 0) {
        s->ip = (uint16_t)(s->ip + d);
        charge(s, 13);
    } else {
        charge(s, 5);
    }
}

void op_jmp_near(nec_state* s) {
    uint16_t d = fetch16(s);
    // The linear PC before the jump is kept and handed to refresh after the queue is emptied.
    uint32_t old = pc_linear(s);
    // The 16-bit add wraps within the segment, so 0xFFFD jumps back three bytes from the next
    // instruction.
    s->ip = (uint16_t)(s->ip + d);
    flush(s);
    refresh(s, old);
    charge(s, 15);
}
void op_jmp_far(nec_state* s) {
    uint16_t off = fetch16(s);
    uint16_t seg = fetch16(s);
    uint32_t old = pc_linear(s);
    s->ip = off;
    s->sregs[SEG_CS] = seg;
    flush(s);
    refresh(s, old);
    charge(s, 27);
}
void op_call_near(nec_state* s) {
    uint16_t d = fetch16(s);
    uint32_t old = pc_linear(s);
    push(s, s->ip);
    s->ip = (uint16_t)(s->ip + d);
    flush(s);
    refresh(s, old);
    charge(s, 24);
}
void op_call_far(nec_state* s) {
    uint16_t off = fetch16(s);
    uint16_t seg = fetch16(s);
    uint32_t old = pc_linear(s);
    // CS goes first so that IP ends on top, where RETF pops it before CS.
    push(s, s->sregs[SEG_CS]);
    push(s, s->ip);
    s->ip = off;
    s->sregs[SEG_CS] = seg;
    flush(s);
    refresh(s, old);
    // The cost depends on SP after both pushes: 29 cycles when odd, 21 when even.
    charge(s, (s->regs[SP] & 1) ? 29 : 21);
}
void op_ret(nec_state* s) {
    uint32_t old = pc_linear(s);
    s->ip = pop(s);
    flush(s);
    refresh(s, old);
    charge(s, 19);
}
void op_ret_imm(nec_state* s) {
    uint16_t n = fetch16(s);
    uint32_t old = pc_linear(s);
    s->ip = pop(s);
    // n bytes are dropped from the stack after IP is popped, wrapping at 64K.
    s->regs[SP] = (uint16_t)(s->regs[SP] + n);
    flush(s);
    refresh(s, old);
    charge(s, 24);
}
void op_retf(nec_state* s) {
    uint32_t old = pc_linear(s);
    s->ip = pop(s);
    s->sregs[SEG_CS] = pop(s);
    flush(s);
    refresh(s, old);
    charge(s, 29);
}
void op_retf_imm(nec_state* s) {
    uint16_t n = fetch16(s);
    uint32_t old = pc_linear(s);
    s->ip = pop(s);
    s->sregs[SEG_CS] = pop(s);
    s->regs[SP] = (uint16_t)(s->regs[SP] + n);
    flush(s);
    refresh(s, old);
    charge(s, 32);
}

void op_int3(nec_state* s) {
    nec_interrupt(s, 3, NEC_SRC_INSTRUCTION);
    charge(s, 50);
}
void op_int(nec_state* s) {
    uint8_t n = fetch8(s);
    nec_interrupt(s, n, NEC_SRC_INSTRUCTION);
    charge(s, 50);
}
void op_into(nec_state* s) {
    if (OF(s)) {
        nec_interrupt(s, 4, NEC_SRC_INSTRUCTION);
        charge(s, 52);
    } else {
        charge(s, 3);
    }
}
void op_iret(nec_state* s) {
    uint32_t old = pc_linear(s);
    s->ip = pop(s);
    s->sregs[SEG_CS] = pop(s);
    flush(s);
    refresh(s, old);
    // The flags word is the third pop, after IP and CS.
    uint16_t f = pop(s);
    decompose_flags(s, f);
    charge(s, 8);
    // Bit 8 of the popped word is the trap flag.
    if (f & 0x100) {
        // IRET's own cost comes after the single-stepped instruction.
        s->trap_request = 1;
        s->trap_charge = 39;
    } else {
        charge(s, 39);
    }
}

// BOUND: a register operand stands for the lower bound; the upper bound is read after the
// address an earlier instruction left.
void op_bound(nec_state* s) {
    uint8_t m = fetch8(s);
    uint16_t low = (uint16_t)rm_read16(s, m);
    uint16_t high = rd16(s, second_word_address(last_ea));
    uint16_t v = s->regs[modrm_reg_word[m]];
    // The bounds compare unsigned: with low 0x0010 and high 0x0020, 0xFFFF is out of range and
    // raises interrupt 5.
    if (v < low || v > high) nec_interrupt(s, 5, NEC_SRC_INSTRUCTION);
    charge(s, 20);
    NEC_MSG(s, "bound %04x high %04x low %04x tmp\n", high, low, v);
}

void op_halt(nec_state* s) {
    NEC_MSG(s, "HALT\n");
    s->halted = 1;
    // No cycles are charged; clearing cycles_left uses up the rest of the budget.
    s->cycles_left = 0;
}
void op_poll(nec_state* s) {
    // While poll_state is 0, IP steps back over the one-byte opcode so POLL runs again on the next
    // step, charging 5 cycles each time.
    if (s->poll_state == 0) s->ip = (uint16_t)(s->ip - 1);
    charge(s, 5);
}
void op_buslock(nec_state* s) {
    NEC_MSG(s, "Warning - BUSLOCK\n");
    s->no_interrupt = 1;
    charge(s, 2);
}

// FF group: INC, DEC, CALL, CALL far, JMP, JMP far, PUSH; /7 undefined.
void op_ff(nec_state* s) {
    uint8_t m = fetch8(s);
    int op = (m >> 3) & 7;
    const bool reg = m >= 0xC0;
    // The operand is read before the switch for every sub-op, so the memory read and any
    // displacement bytes happen even for the jumps and PUSH.
    uint16_t v = (uint16_t)rm_read16(s, m);
    switch (op) {
    case 0:
        rm_write16(s, m, alu_inc<16>(s, v));
        charge(s, reg ? 2 : 16);
        break;
    case 1:
        rm_write16(s, m, alu_dec<16>(s, v));
        charge(s, reg ? 2 : 16);
        break;
    case 2: {
        uint32_t old = pc_linear(s);
        // The pushed IP already points past the whole instruction, since every ModR/M byte has
        // been fetched.
        push(s, s->ip);
        s->ip = v;
        flush(s);
        refresh(s, old);
        charge(s, reg ? 16 : 20);
        break;
    }
    case 3: {
        // The new CS is the word after the offset in memory; old_cs keeps the value to push
        // because CS is replaced first.
        uint16_t seg = rd16(s, second_word_address(last_ea));
        uint32_t old = pc_linear(s);
        uint16_t old_cs = s->sregs[SEG_CS];
        s->sregs[SEG_CS] = seg;
        push(s, old_cs);
        push(s, s->ip);
        s->ip = v;
        flush(s);
        refresh(s, old);
        charge(s, reg ? 16 : 26);
        break;
    }
    case 4: {
        uint32_t old = pc_linear(s);
        s->ip = v;
        flush(s);
        refresh(s, old);
        charge(s, 13);
        break;
    }
    case 5: {
        uint16_t seg = rd16(s, second_word_address(last_ea));
        uint32_t old = pc_linear(s);
        s->ip = v;
        s->sregs[SEG_CS] = seg;
        flush(s);
        refresh(s, old);
        charge(s, 15);
        break;
    }
    case 6:
        push(s, v);
        charge(s, 4);
        break;
    default:
        // Sub-op 7 only logs and charges nothing.
        NEC_MSG(s, "FF Pre with unimplemented mod\n");
        break;
    }
}

template <int CC>
void install_jcc(nec_handler* t) {
    t[0x70 + CC] = op_jcc<CC>;
    if (CC < 15) install_jcc<(CC < 15 ? CC + 1 : 15)>(t);
}

}  // namespace

void install_branch(nec_handler* t) {
    install_jcc<0>(t);
    t[0xE0] = op_loopne;
    t[0xE1] = op_loope;
    t[0xE2] = op_loop;
    t[0xE3] = op_jcxz;
    t[0xEB] = op_jmp_short;
    t[0xE9] = op_jmp_near;
    t[0xEA] = op_jmp_far;
    t[0xE8] = op_call_near;
    t[0x9A] = op_call_far;
    t[0xC3] = op_ret;
    t[0xC2] = op_ret_imm;
    t[0xCB] = op_retf;
    t[0xCA] = op_retf_imm;
    t[0xCC] = op_int3;
    t[0xCD] = op_int;
    t[0xCE] = op_into;
    t[0xCF] = op_iret;
    t[0x62] = op_bound;
    t[0xF4] = op_halt;
    t[0x9B] = op_poll;
    t[0xF0] = op_buslock;
    t[0xFF] = op_ff;
}

}  // namespace nec_detail
