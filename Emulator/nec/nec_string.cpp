// NEC string, block port and port instructions.
#include "Emulator/nec/necpriv.h"

namespace nec_detail {
namespace {

// The source is DS, or the prefix base while a segment prefix is active (data_base); the
// destination is always ES with no override. Example: ES=0x1000 and IY=0x0010 give linear 0x10010.
inline uint32_t src_addr(const nec_state* s) { return data_base(s, SEG_DS) + s->regs[IX]; }
inline uint32_t dst_addr(const nec_state* s) { return ((uint32_t)s->sregs[SEG_ES] << 4) + s->regs[IY]; }
// With the direction flag set the index goes down, otherwise up, and the 16-bit cast wraps it
// inside the segment. Example: IY=0 with the flag set and size 2 becomes 0xFFFE.
inline void step(nec_state* s, int reg, int size) {
    s->regs[reg] = (uint16_t)(s->dir_flag ? s->regs[reg] - size : s->regs[reg] + size);
}

// Without a port callback a read sees an open bus (all ones) and a write goes nowhere.
inline uint8_t in8(nec_state* s, uint32_t port) { return s->port_in_byte ? s->port_in_byte(port) : 0xFF; }
inline uint16_t in16(nec_state* s, uint32_t port) { return s->port_in_word ? s->port_in_word(port) : 0xFFFF; }
inline void out8(nec_state* s, uint32_t port, uint8_t v) {
    if (s->port_out_byte) s->port_out_byte(port, v);
}
inline void out16(nec_state* s, uint32_t port, uint16_t v) {
    if (s->port_out_word) s->port_out_word(port, v);
}

// Each handler here moves or compares one element and advances its index registers once; none
// reads CW.
void op_movsb(nec_state* s) {
    uint8_t v = rd8(s, src_addr(s));
    wr8(s, dst_addr(s), v);
    step(s, IX, 1);
    step(s, IY, 1);
    charge(s, 8);
}
void op_movsw(nec_state* s) {
    uint16_t v = rd16(s, src_addr(s));
    wr16(s, dst_addr(s), v);
    step(s, IX, 2);
    step(s, IY, 2);
    charge(s, 16);
}
void op_cmpsb(nec_state* s) {
    uint32_t d = rd8(s, dst_addr(s));
    uint32_t v = rd8(s, src_addr(s));
    // The destination is read first, but the flags come from source minus destination, and the
    // difference is dropped.
    alu_sub<8>(s, v, d);
    step(s, IX, 1);
    step(s, IY, 1);
    charge(s, 14);
}
void op_cmpsw(nec_state* s) {
    uint32_t d = rd16(s, dst_addr(s));
    uint32_t v = rd16(s, src_addr(s));
    alu_sub<16>(s, v, d);
    step(s, IX, 2);
    step(s, IY, 2);
    charge(s, 14);
}
void op_stosb(nec_state* s) {
    wr8(s, dst_addr(s), regb(s, AL));
    step(s, IY, 1);
    charge(s, 4);
}
void op_stosw(nec_state* s) {
    // Parity is taken before step moves IY, so the charge depends on the address actually written:
    // 8 cycles when odd, 4 when even.
    bool odd = s->regs[IY] & 1;
    wr16(s, dst_addr(s), s->regs[AW]);
    step(s, IY, 2);
    charge(s, odd ? 8 : 4);
}
void op_lodsb(nec_state* s) {
    regb(s, AL) = rd8(s, src_addr(s));
    step(s, IX, 1);
    charge(s, 4);
}
void op_lodsw(nec_state* s) {
    // Same odd-address rule as the word store, checked on IX before it advances.
    bool odd = s->regs[IX] & 1;
    s->regs[AW] = rd16(s, src_addr(s));
    step(s, IX, 2);
    charge(s, odd ? 8 : 4);
}
void op_scasb(nec_state* s) {
    uint32_t d = rd8(s, dst_addr(s));
    // Flags from AL minus the byte at ES:IY; only IY advances.
    alu_sub<8>(s, regb(s, AL), d);
    step(s, IY, 1);
    charge(s, 4);
}
void op_scasw(nec_state* s) {
    bool odd = s->regs[IY] & 1;
    uint32_t d = rd16(s, dst_addr(s));
    alu_sub<16>(s, s->regs[AW], d);
    step(s, IY, 2);
    charge(s, odd ? 8 : 4);
}
void op_inmb(nec_state* s) {
    // The port number comes from DW and the byte lands at ES:IY; IX is left alone.
    uint8_t v = in8(s, s->regs[DW]);
    wr8(s, dst_addr(s), v);
    step(s, IY, 1);
    charge(s, 8);
}
void op_inmw(nec_state* s) {
    uint16_t v = in16(s, s->regs[DW]);
    wr16(s, dst_addr(s), v);
    step(s, IY, 2);
    charge(s, 10);
}
void op_outmb(nec_state* s) {
    // Reads through the source address, so a segment prefix applies; only IX advances.
    uint8_t v = rd8(s, src_addr(s));
    out8(s, s->regs[DW], v);
    step(s, IX, 1);
    charge(s, 8);
}
void op_outmw(nec_state* s) {
    uint16_t v = rd16(s, src_addr(s));
    out16(s, s->regs[DW], v);
    step(s, IX, 2);
    charge(s, 10);
}

void op_in_al_imm(nec_state* s) {
    // The immediate is a port number from 0 to 255, zero-extended into the callback's 32-bit port.
    uint8_t n = fetch8(s);
    regb(s, AL) = in8(s, n);
    charge(s, 9);
}
void op_in_aw_imm(nec_state* s) {
    uint8_t n = fetch8(s);
    s->regs[AW] = in16(s, n);
    // An odd port costs 4 extra cycles for a word transfer (13 against 9).
    charge(s, (n & 1) ? 13 : 9);
}
void op_out_imm_al(nec_state* s) {
    uint8_t n = fetch8(s);
    out8(s, n, regb(s, AL));
    charge(s, 8);
}
void op_out_imm_aw(nec_state* s) {
    uint8_t n = fetch8(s);
    out16(s, n, s->regs[AW]);
    charge(s, (n & 1) ? 12 : 8);
}
void op_in_al_dw(nec_state* s) {
    regb(s, AL) = in8(s, s->regs[DW]);
    charge(s, 8);
}
void op_in_aw_dw(nec_state* s) {
    s->regs[AW] = in16(s, s->regs[DW]);
    // The odd-port surcharge here is tested on DW.
    charge(s, (s->regs[DW] & 1) ? 12 : 8);
}
void op_out_dw_al(nec_state* s) {
    out8(s, s->regs[DW], regb(s, AL));
    charge(s, 8);
}
void op_out_dw_aw(nec_state* s) {
    out16(s, s->regs[DW], s->regs[AW]);
    charge(s, (s->regs[DW] & 1) ? 12 : 8);
}

}  // namespace

// Fills only the listed opcode slots of the given table and leaves every other entry as it was.
void install_string(nec_handler* t) {
    t[0xA4] = op_movsb;
    t[0xA5] = op_movsw;
    t[0xA6] = op_cmpsb;
    t[0xA7] = op_cmpsw;
    t[0xAA] = op_stosb;
    t[0xAB] = op_stosw;
    t[0xAC] = op_lodsb;
    t[0xAD] = op_lodsw;
    t[0xAE] = op_scasb;
    t[0xAF] = op_scasw;
    t[0x6C] = op_inmb;
    t[0x6D] = op_inmw;
    t[0x6E] = op_outmb;
    t[0x6F] = op_outmw;
    t[0xE4] = op_in_al_imm;
    t[0xE5] = op_in_aw_imm;
    t[0xE6] = op_out_imm_al;
    t[0xE7] = op_out_imm_aw;
    t[0xEC] = op_in_al_dw;
    t[0xED] = op_in_aw_dw;
    t[0xEE] = op_out_dw_al;
    t[0xEF] = op_out_dw_aw;
}

}  // namespace nec_detail
