// i386 operand addressing, far-pointer loads, REP prefixes, string I/O and decimal adjust.
#include "Emulator/common/GuestLog.h"
#include "Emulator/i386/i386_internal.h"

#include <cstdio>

// Sign-extends a byte to 32 bits: 0xF0 becomes 0xFFFFFFF0, so adding it to an offset subtracts 16
// modulo 2^32.
static inline uint32_t sext8(uint8_t v) { return uint32_t(int32_t(int8_t(v))); }

// Decodes the memory form of a ModRM byte into an offset and a segment index. It consumes any SIB
// and displacement bytes from the instruction stream, so it runs once per operand, right after the
// ModRM byte was fetched. On a register form (mod 3) it raises invalid opcode, returns false and
// leaves both outputs unwritten.
bool modrm_to_EA(i386_state* s, uint8_t modrm, uint32_t* offset, int* segment) {
    if (modrm >= 0xC0) {
        // A handler asked for a memory operand of a register form: not a guest condition the
        // host may die of. Report it and treat the encoding as invalid.
        guest_log("\ni386: Called modrm_to_EA with modrm value %02X !", modrm);
        i386_invalid_opcode(s);
        return false;
    }
    int mod = modrm >> 6, rm = modrm & 7;
    uint32_t ea;
    int sg = I386_DS;
    const uint32_t* r = s->gpr;
    if (!s->address32) {
        // i386_ea16 gets &sg, so the 16-bit decoder may replace the DS default itself.
        ea = i386_ea16(s, modrm, &sg);
    } else {
        // In 32-bit addressing, rm 4 means a SIB byte follows; it is fetched before any
        // displacement.
        if (rm == 4) {
            uint8_t sib = i386_fetch_byte(s);
            int base = sib & 7, index = (sib >> 3) & 7, scale = sib >> 6;
            // Base 5 with mod 0 means no base register but a 32-bit displacement. With mod 1 or 2
            // it is EBP, which defaults to SS.
            if (base == 5 && mod == 0) {
                ea = i386_fetch_dword(s);
            } else {
                ea = r[base];
                if (base == I386_ESP || base == I386_EBP) sg = I386_SS;
            }
            // Index 4 means no index. Scale shifts it: scale 2 with ECX = 3 adds 12.
            if (index != 4) ea += r[index] << scale;
        } else if (rm == 5 && mod == 0) {
            ea = i386_fetch_dword(s);
        } else {
            ea = r[rm];
            if (rm == I386_EBP) sg = I386_SS;
        }
        // The displacement follows the SIB byte. With mod 1 it is sign-extended: ea 0x1000 plus
        // byte 0xFE gives 0xFFE.
        if (mod == 1) ea += sext8(i386_fetch_byte(s));
        else if (mod == 2) ea += i386_fetch_dword(s);
    }
    // An override beats the SS default chosen for an ESP or EBP base.
    if (s->override_on) sg = int(s->override_seg);
    *offset = ea;
    *segment = sg;
    return true;
}

// Loads a far pointer from memory: the offset goes to the ModRM reg register, then the 16-bit
// selector goes to the given segment register, which is reloaded.
static void load_far_pointer(i386_state* s, int segment, bool wide) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm >= 0xC0) {
        // The register form has no far pointer to load: the encoding is invalid.
        guest_log(wide ? "i386: load_far_pointer32 NYI" : "i386: load_far_pointer16 NYI");
        i386_invalid_opcode(s);
        return;
    }
    uint32_t off;
    int sg;
    if (!modrm_to_EA(s, modrm, &off, &sg)) return;
    uint32_t a = i386_ea_linear(s, sg, off);
    uint16_t sel;
    // The selector sits right after the offset: at a+4 for a 32-bit offset, at a+2 for a 16-bit
    // one.
    if (wide) {
        s->gpr[i386_modrm_map[modrm].reg32] = i386_read32(s, a);
        sel = i386_read16(s, a + 4);
    } else {
        i386_set_reg16(s, i386_modrm_map[modrm].reg16, i386_read16(s, a));
        sel = i386_read16(s, a + 2);
    }
    s->seg[segment].selector = sel;
    i386_reload_segment(s, segment);
}

void load_far_pointer32(i386_state* s, int segment) { load_far_pointer(s, segment, true); }
void load_far_pointer16(i386_state* s, int segment) { load_far_pointer(s, segment, false); }

// Runs after a REP (repne 0) or REPNE byte. It scans any further prefixes up to a string opcode,
// then calls that opcode's handler repeatedly. Before each pass it rewinds eip to the opcode, and
// after each pass it decrements CX or ECX. It stops on count 0, on the ZF condition for CMPS and
// SCAS, or when the slice budget runs out.
void i386_rep_prefix(i386_state* s, int repne) {
    // setup is charged once per start. adjust is subtracted after each pass on top of the
    // handler's own charge; the -4 of MOVS, INS and OUTS gives 4 cycles back per pass.
    int setup = 5, adjust = 1;
    bool test_zf = false;
    int op_toggle = 0, addr_toggle = 0;
    uint32_t p_eip, p_linear;
    // A 66 or 67 byte after REP toggles the operand or address size for this instruction only.
    // undo flips back an odd toggle count, reselects the handler tables, and is called on every
    // exit.
    auto undo = [&]() {
        if (op_toggle) {
            s->operand32 ^= 1;
            i386_select_tables(s);
        }
        if (addr_toggle) s->address32 ^= 1;
    };
    for (;;) {
        // Bounds the prefix chain, measured from the start of the instruction.
        if (s->eip - s->insn_eip >= I386_MAX_INSN_LENGTH) {
            undo();
            i386_instruction_too_long(s);
            return;
        }
        // These mark the byte about to be fetched. When the loop ends at the string opcode they
        // point at that opcode, so each pass refetches it.
        p_eip = s->eip;
        p_linear = s->fetch_linear;
        uint8_t b = i386_fetch_byte(s);
        switch (b) {
        case 0x26: case 0x2E: case 0x36: case 0x3E:
            s->override_on = 1;
            // (b >> 3) & 3 maps 0x26 to 0 (ES), 0x2E to 1 (CS), 0x36 to 2 (SS) and 0x3E to 3 (DS),
            // the segment indices.
            s->override_seg = uint32_t((b >> 3) & 3);
            continue;
        case 0x64: case 0x65:
            s->override_on = 1;
            // 0x64 gives 4 (FS) and 0x65 gives 5 (GS).
            s->override_seg = uint32_t(b - 0x60);
            continue;
        case 0x66:
            // The size is toggled, not set, so 66 66 cancels out; op_toggle keeps the parity for
            // undo.
            s->operand32 ^= 1;
            i386_select_tables(s);
            op_toggle ^= 1;
            continue;
        case 0x67:
            s->address32 ^= 1;
            addr_toggle ^= 1;
            continue;
        // MOVS, INS and OUTS.
        case 0xA4: case 0xA5: case 0x6C: case 0x6D: case 0x6E: case 0x6F:
            setup = 8; adjust = -4; break;
        // CMPS also ends on the ZF test.
        case 0xA6: case 0xA7: setup = 5; adjust = -1; test_zf = true; break;
        // SCAS also ends on the ZF test.
        case 0xAE: case 0xAF: setup = 5; adjust = 0; test_zf = true; break;
        case 0xAA: case 0xAB: setup = 5; adjust = 0; break;
        case 0xAC: case 0xAD: setup = 5; adjust = 1; break;
        default:
            // No string instruction follows: the combination is an invalid encoding.
            guest_log("i386: Invalid REP/opcode %02X combination", b);
            s->opcode = b;
            undo();
            i386_invalid_opcode(s);
            return;
        }
        break;
    }
    // With 16-bit addressing only CX counts: ECX 0x10000 is a count of 0.
    auto count = [&]() -> uint32_t {
        return s->address32 ? s->gpr[I386_ECX] : (s->gpr[I386_ECX] & 0xFFFF);
    };
    // A zero count runs nothing and charges no setup; eip stays past the opcode.
    if (count() == 0) {
        undo();
        return;
    }
    s->cycles_left -= setup;
    for (;;) {
        s->eip = p_eip;
        s->fetch_linear = p_linear;
        s->opcode = i386_fetch_byte(s);
        // The handler is looked up through cur_table, so a 66 toggle picks the other operand size.
        s->cur_table[s->opcode](s);
        s->cycles_left -= adjust;
        if (s->address32)
            s->gpr[I386_ECX] -= 1;
        else
            i386_set_reg16(s, 2 * I386_ECX, s->gpr[I386_ECX] - 1);
        // The budget ran out mid-string. Registers already hold the finished passes, and eip goes
        // back to insn_eip, before all prefixes, so the next slice restarts the instruction with
        // the remaining count. setup is refunded because that restart charges it again.
        if (s->cycles_left <= 0) {
            undo();
            s->eip = s->insn_eip;
            i386_refresh_fetch(s);
            s->cycles_left += setup;
            return;
        }
        if (count() == 0) break;
        // REP stops when ZF is clear and REPNE when ZF is set. This is tested after the count, so
        // a count reaching 0 ends the loop either way.
        if (test_zf && (repne ? s->zf == 1 : s->zf == 0)) break;
    }
    undo();
}

static inline uint32_t string_step(const i386_state* s, int size) {
    // With DF set the step is -size modulo 2^32: size 4 gives 0xFFFFFFFC, which subtracts 4 from
    // ESI or EDI.
    return s->df ? uint32_t(-size) : uint32_t(size);
}

// OUTS: reads from the segment base plus SI or ESI (DS unless overridden) and writes to port DX. A
// port not aligned to the access size is split into byte writes to consecutive ports, low byte
// first: a word to port 0x3F9 sends its low byte to 0x3F9 and its high byte to 0x3FA.
void i386_string_out(i386_state* s, int size) {
    uint32_t src_seg = s->override_on ? s->override_seg : uint32_t(I386_DS);
    uint32_t off = s->address32 ? s->gpr[I386_ESI] : (s->gpr[I386_ESI] & 0xFFFF);
    uint32_t a = s->seg[src_seg].base + off;
    uint32_t dx = s->gpr[I386_EDX] & 0xFFFF;
    if (size == 4) {
        uint32_t v = i386_read32(s, a);
        if (!(dx & 3)) {
            i386_out32(s, dx, v);
        } else {
            for (int i = 0; i < 4; ++i) i386_out8(s, dx + uint32_t(i), v >> (8 * i));
        }
    } else if (size == 2) {
        uint32_t v = i386_read16(s, a);
        if (!(dx & 1)) {
            i386_out16(s, dx, v);
        } else {
            i386_out8(s, dx, v);
            i386_out8(s, dx + 1, v >> 8);
        }
    } else {
        i386_out8(s, dx, i386_read8(s, a));
    }
    if (s->address32)
        s->gpr[I386_ESI] += string_step(s, size);
    else
        i386_set_reg16(s, 2 * I386_ESI, s->gpr[I386_ESI] + string_step(s, size));
    i386_charge(s, 127);
}

// INS: reads port DX and writes to ES plus DI or EDI; a segment override is not consulted. An
// unaligned port is read byte by byte and assembled little-endian.
void i386_string_in(i386_state* s, int size) {
    uint32_t off = s->address32 ? s->gpr[I386_EDI] : (s->gpr[I386_EDI] & 0xFFFF);
    uint32_t a = s->seg[I386_ES].base + off;
    uint32_t dx = s->gpr[I386_EDX] & 0xFFFF;
    if (size == 4) {
        uint32_t v;
        if (!(dx & 3)) {
            v = i386_in32(s, dx);
        } else {
            v = 0;
            for (int i = 0; i < 4; ++i) v |= i386_in8(s, dx + uint32_t(i)) << (8 * i);
        }
        i386_write32(s, a, v);
    } else if (size == 2) {
        uint32_t v;
        if (!(dx & 1)) {
            v = i386_in16(s, dx);
        } else {
            v = i386_in8(s, dx);
            v |= i386_in8(s, dx + 1) << 8;
        }
        i386_write16(s, a, v);
    } else {
        i386_write8(s, a, i386_in8(s, dx));
    }
    if (s->address32)
        s->gpr[I386_EDI] += string_step(s, size);
    else
        i386_set_reg16(s, 2 * I386_EDI, s->gpr[I386_EDI] + string_step(s, size));
    i386_charge(s, 124);
}

// Decimal adjust of AL: DAA for d = +1, DAS for d = -1. Example: DAA with AL 0x9B, AF 0, CF 0. The
// low nibble B > 9, so AL becomes 0xA1 and AF is set. tested is now 0xA1 >= 0x9A, so AL becomes
// 0x01 and CF is set. CF is never cleared here.
void i386_decimal_adjust(i386_state* s, int d) {
    uint32_t a = s->gpr[I386_EAX] & 0xFF;
    uint8_t k = s->cf;
    uint32_t tested = a;
    if (s->af || (a & 0x0F) > 9) {
        // For DAS, t can go negative and bit 8 of the wrapped value marks the borrow: AL 0x03 with
        // AF set gives t = -3, AL 0xFD and CF 1.
        int32_t t = int32_t(a) + 6 * d;
        i386_set_reg8(s, 0, uint32_t(t) & 0xFF);
        s->af = 1;
        if (uint32_t(t) & 0x100) s->cf = 1;
        // DAA tests the AL after the +6 step; DAS keeps testing the original AL.
        if (d > 0) tested = s->gpr[I386_EAX] & 0xFF;
    }
    if (k || tested >= 0x9A) {
        // For d = -1, 0x60 * d wraps to 0xFFFFFFA0, and adding it subtracts 0x60 modulo 256.
        i386_set_reg8(s, 0, (s->gpr[I386_EAX] + uint32_t(0x60 * d)) & 0xFF);
        s->cf = 1;
    }
    uint32_t al = s->gpr[I386_EAX] & 0xFF;
    // ZF, SF and PF come from the final AL; OF is left as it was.
    s->zf = al == 0;
    s->sf = (al >> 7) & 1;
    s->pf = uint8_t(i386_parity[al]);
}
