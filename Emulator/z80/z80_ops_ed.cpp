// Z80 core: the ED page (port I/O through BC, 16-bit ADC/SBC, absolute pair loads, NEG, RETN/RETI,
// interrupt modes, I and R, RRD/RLD and the block instructions).
#include <utility>

#include "Emulator/z80/z80_internal.h"

using namespace z80i;

namespace {

// Bit 7 and bit 5 set, bits 6 and 2 clear: the low two bits choose the copy, compare, input or
// output form, bit 3 the decrementing form and bit 4 the repeating one.
constexpr bool is_block(int op) { return (op & 0xE4) == 0xA0; }  // A0-A3, A8-AB, B0-B3, B8-BB

// Any byte outside these, for example ED 00, reaches the log-only branch of ed_op and changes no
// register beyond the prefix fetch.
constexpr bool is_defined(int op) {
    if (op >= 0x40 && op <= 0x7F) return op != 0x77 && op != 0x7F;
    return is_block(op);
}

// Ends a repeating step: point pc at the ED prefix again so that the next pass of the run loop
// executes the next step (the block does not loop inside one handler).
template <int op>
Z80_INLINE void repeat_step(z80_state* s, bool set_memptr) {
    // pc is past both the ED byte and the opcode byte, so minus 2 lands on the ED byte; memptr
    // gets the opcode byte's address. Example: ED at 0x1000 leaves pc 0x1002, which goes back to
    // 0x1000, and memptr becomes 0x1001.
    s->pc.w.l -= 2;
    if (set_memptr) s->memptr.d = (s->pc.d + 1) & 0xFFFF;
    // Only a step that repeats pays the extra cost; the last step pays just the cycles_ed charge.
    s->cycles_left -= s->cycles_extra[op];
}

// N, H, C and P/V of the block input and output instructions.
Z80_INLINE uint8_t io_block_flags(uint8_t b, uint8_t v, uint32_t k) {
    // S and Z come from the already decremented B. H and C are set when k passes 255, for example
    // v 0xF0 and k 0x110. P is the parity of (k & 7) ^ b.
    uint8_t f = z80_flags_sz[b];
    if (v & 0x80) f |= Z80_NF;
    if (k > 255) f |= Z80_HF | Z80_CF;
    f |= z80_flags_szp[uint8_t((k & 7) ^ b)] & Z80_PF;
    return f;
}

template <int op>
void ed_op(z80_state* s) {
    // y is bits 5-3, z bits 2-0, p the register pair code and q the low bit of y.
    constexpr int y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    constexpr bool dec = (op & 0x08) != 0;  // block: D forms
    constexpr bool rep = (op & 0x10) != 0;  // block: repeating forms

    if constexpr (!is_defined(op)) {
        // The logged byte is fetched again through fetch_opcode at pc - 1, bypassing any direct
        // fetch page.
        guest_log("Z80 ill. opcode $ed $%02x\n", s->fetch_opcode((s->pc.d - 1) & 0xFFFF));
    } else if constexpr (is_block(op) && z == 0) {  // LDI LDD LDIR LDDR
        uint8_t v = rd(s, s->hl.d);
        wr(s, s->de.d, v);
        uint8_t f = F(s) & (Z80_SF | Z80_ZF | Z80_CF);
        uint8_t n = uint8_t(A(s) + v);
        // Bit 1 of A + value moves to bit 5 and bit 3 stays in place: A 0x01 and value 0x01 give n
        // 0x02, so YF is set and XF is clear.
        f |= uint8_t(((n << 4) & Z80_YF) | (n & Z80_XF));
        if constexpr (dec) { s->hl.w.l--; s->de.w.l--; }
        else { s->hl.w.l++; s->de.w.l++; }
        s->bc.w.l--;
        // If BC was 0 it wraps to 0xFFFF, so P/V is set and a repeating form runs 65536 steps.
        if (s->bc.w.l != 0) f |= Z80_PF;
        F(s) = f;
        if constexpr (rep)
            if (s->bc.w.l != 0) repeat_step<op>(s, true);
    } else if constexpr (is_block(op) && z == 1) {  // CPI CPD CPIR CPDR
        uint8_t v = rd(s, s->hl.d);
        if constexpr (dec) s->memptr.w.l--;
        else s->memptr.w.l++;
        uint8_t a = A(s);
        uint8_t res = uint8_t(a - v);
        if constexpr (dec) s->hl.w.l--;
        else s->hl.w.l++;
        s->bc.w.l--;
        uint8_t f = uint8_t((F(s) & Z80_CF) | (z80_flags_sz[res] & (Z80_SF | Z80_ZF)) | ((a ^ v ^ res) & Z80_HF) | Z80_NF);
        // Bits 5 and 3 come from the difference less one when there was a half borrow.
        uint8_t n = (f & Z80_HF) ? uint8_t(res - 1) : res;
        f |= uint8_t(((n << 4) & Z80_YF) | (n & Z80_XF));
        if (s->bc.w.l != 0) f |= Z80_PF;
        F(s) = f;
        // CPIR and CPDR stop on a match (Z) as well as when BC reaches zero.
        if constexpr (rep)
            if (s->bc.w.l != 0 && !(f & Z80_ZF)) repeat_step<op>(s, true);
    } else if constexpr (is_block(op) && z == 2) {  // INI IND INIR INDR
        uint8_t v = port_in(s, s->bc.d);
        if constexpr (dec) s->memptr.d = uint16_t(s->bc.w.l - 1);
        else s->memptr.d = uint16_t(s->bc.w.l + 1);
        uint8_t b = --s->bc.b.h;
        wr(s, s->hl.d, v);
        if constexpr (dec) s->hl.w.l--;
        else s->hl.w.l++;
        // C itself is unchanged; k adds the incremented or decremented C, cut to 8 bits, to the
        // input byte.
        uint32_t k = uint32_t(uint8_t(dec ? s->bc.b.l - 1 : s->bc.b.l + 1)) + v;
        F(s) = io_block_flags(b, v, k);
        if constexpr (rep)
            if (b != 0) repeat_step<op>(s, false);
    } else if constexpr (is_block(op) && z == 3) {  // OUTI OUTD OTIR OTDR
        uint8_t v = rd(s, s->hl.d);
        uint8_t b = --s->bc.b.h;
        if constexpr (dec) s->memptr.d = uint16_t(s->bc.w.l - 1);
        else s->memptr.d = uint16_t(s->bc.w.l + 1);
        port_out(s, s->bc.d, v);
        if constexpr (dec) s->hl.w.l--;
        else s->hl.w.l++;
        // Here k uses L after HL has already moved.
        uint32_t k = uint32_t(s->hl.b.l) + v;
        F(s) = io_block_flags(b, v, k);
        if constexpr (rep)
            if (b != 0) repeat_step<op>(s, false);
    } else if constexpr (z == 0) {  // IN r,(C); ED 70 sets flags only
        uint8_t v = port_in(s, s->bc.d);
        F(s) = uint8_t((F(s) & Z80_CF) | z80_flags_szp[v]);
        if constexpr (y != 6) reg8<y>(s) = v;
        if constexpr (y == 7) s->memptr.d = (s->bc.d + 1) & 0xFFFF;
    } else if constexpr (z == 1) {  // OUT (C),r; ED 71 writes 0
        if constexpr (y == 6) port_out(s, s->bc.d, 0);
        else port_out(s, s->bc.d, reg8<y>(s));
        if constexpr (y == 7) s->memptr.d = (s->bc.d + 1) & 0xFFFF;
    } else if constexpr (z == 2) {  // SBC HL,rr / ADC HL,rr
        uint32_t hl = s->hl.w.l, rr = reg16<p>(s).w.l, c = F(s) & Z80_CF;
        // Unsigned 32-bit arithmetic leaves the carry or borrow in bit 16. Example: SBC with HL 0,
        // rr 1 and C clear gives 0xFFFFFFFF, so the result is 0xFFFF with S and C set.
        uint32_t r32 = q ? hl + rr + c : hl - rr - c;
        uint16_t res = uint16_t(r32);
        uint8_t f = uint8_t(((res >> 8) & (Z80_SF | Z80_YF | Z80_XF)) | (res == 0 ? Z80_ZF : 0) |
                            (((hl ^ rr ^ r32) >> 8) & Z80_HF) | ((r32 >> 16) & Z80_CF));
        if constexpr (q) {
            if (((hl ^ rr ^ 0x8000) & (rr ^ res) & 0x8000) != 0) f |= Z80_VF;
        } else {
            f |= Z80_NF;
            if (((hl ^ rr) & (hl ^ res) & 0x8000) != 0) f |= Z80_VF;
        }
        // memptr is built from HL before the result replaces it.
        s->memptr.d = (hl + 1) & 0xFFFF;
        s->hl.d = res;
        F(s) = f;
    } else if constexpr (z == 3) {  // LD (nn),rr / LD rr,(nn)
        uint32_t nn = fetch_argument_word(s);
        s->effective_address = nn;
        if constexpr (q == 0) {
            write_memory_word(s, nn, reg16<p>(s).w.l);
        } else {
            z80_word& rr = reg16<p>(s);
            rr.b.l = rd(s, nn);
            // rd masks the address to 16 bits, so nn 0xFFFF reads 0xFFFF and then 0x0000.
            rr.b.h = rd(s, nn + 1);
        }
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (z == 4) {  // NEG
        uint8_t a = uint8_t(0 - A(s));
        // The flag index has old value 0, new value a and carry 0, the same flags as 0 - A.
        F(s) = z80_flags_sub[a];
        A(s) = a;
    } else if constexpr (z == 5) {  // RETN / RETI: both copy IFF2 into IFF1
        if constexpr (q == 0) guest_log("Z80 RETN z80->iff1:%d z80->iff2:%d\n", s->iff1, s->iff2);
        s->pc.d = pop_word(s);
        s->memptr.d = s->pc.d;
        s->iff1 = s->iff2;
    } else if constexpr (z == 6) {
        // y & 3 of 0 or 1 selects mode 0, 2 selects mode 1 and 3 selects mode 2. Example: ED 5E
        // has y 3, so it selects mode 2.
        s->interrupt_mode = (y & 3) == 2 ? 1 : (y & 3) == 3 ? 2 : 0;
    } else if constexpr (op == 0x47) {
        s->i = A(s);
    } else if constexpr (op == 0x4F) {
        s->r = A(s);
        // r_bit7 keeps bit 7 apart because the fetch increments in the core change all of r; LD
        // A,R joins the low 7 bits of r back to it.
        s->r_bit7 = A(s) & 0x80;
    } else if constexpr (op == 0x57 || op == 0x5F) {
        uint8_t a = op == 0x57 ? s->i : uint8_t((s->r & 0x7F) | s->r_bit7);
        A(s) = a;
        F(s) = uint8_t((F(s) & Z80_CF) | z80_flags_sz[a] | (s->iff2 ? Z80_PF : 0));
    } else if constexpr (op == 0x67 || op == 0x6F) {  // RRD / RLD
        uint32_t a = s->hl.d;
        uint8_t v = rd(s, a);
        s->memptr.d = (a + 1) & 0xFFFF;
        uint8_t acc = A(s);
        if constexpr (op == 0x67) {
            // Example: A 0x12 and (HL) 0x34 give (HL) 0x23 and A 0x14; RLD below gives (HL) 0x42
            // and A 0x13.
            wr(s, a, uint8_t((acc << 4) | (v >> 4)));
            A(s) = uint8_t((acc & 0xF0) | (v & 0x0F));
        } else {
            wr(s, a, uint8_t((v << 4) | (acc & 0x0F)));
            A(s) = uint8_t((acc & 0xF0) | (v >> 4));
        }
        F(s) = uint8_t((F(s) & Z80_CF) | z80_flags_szp[A(s)]);
    } else {
        // Stops the build if a defined opcode matches none of the branches above.
        static_assert(op < 0, "unhandled ED opcode");
    }
}

template <size_t... I>
constexpr z80_page make_ed_page(std::index_sequence<I...>) {
    // One instantiation of ed_op for each of the 256 bytes, built at compile time.
    return {{&ed_op<int(I)>...}};
}

}  // namespace

const z80_page z80_page_ed = make_ed_page(std::make_index_sequence<256>());

void z80_ed_prefix(z80_state* s) {
    // The opcode byte after ED also increments R, and its base cost is charged before the handler
    // runs.
    s->r++;
    uint8_t op = fetch_opcode_at(s, s->pc.w.l);
    s->pc.w.l++;
    s->cycles_left -= s->cycles_ed[op];
    z80_page_ed[op](s);
}
