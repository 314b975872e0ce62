// NEC effective-address handlers, segment-override and repeat prefixes.
#include "Emulator/nec/necpriv.h"

namespace nec_detail {

nec_ea_handler nec_ea_table[192];

namespace {

template <int MOD, int RM>
uint32_t ea_handler(nec_state* s) {
    const uint16_t* r = s->regs;
    uint32_t o = 0;
    int seg = SEG_DS;
    switch (RM) {
    case 0: o = r[BW] + r[IX]; break;
    case 1: o = r[BW] + r[IY]; break;
    case 2: o = r[BP] + r[IX]; seg = SEG_SS; break;
    case 3: o = r[BP] + r[IY]; seg = SEG_SS; break;
    case 4: o = r[IX]; break;
    case 5: o = r[IY]; break;
    case 6:
        if (MOD == 0) o = fetch16(s);
        else { o = r[BP]; seg = SEG_SS; }
        break;
    default: o = r[BW]; break;
    }
    if (MOD == 1) o += (uint32_t)(int32_t)(int8_t)fetch8(s);
    else if (MOD == 2) o += fetch16(s);
    last_eo = (uint16_t)o;
    last_ea = data_base(s, seg) + last_eo;
    return last_ea;
}

template <int MOD>
void fill_mod() {
    nec_ea_handler h[8] = {ea_handler<MOD, 0>, ea_handler<MOD, 1>, ea_handler<MOD, 2>, ea_handler<MOD, 3>,
                           ea_handler<MOD, 4>, ea_handler<MOD, 5>, ea_handler<MOD, 6>, ea_handler<MOD, 7>};
    for (int m = MOD * 64; m < MOD * 64 + 64; m++) nec_ea_table[m] = h[m & 7];
}

inline int seg_of_prefix(uint8_t op) {
    switch (op) {
    case 0x26: return SEG_ES;
    case 0x2E: return SEG_CS;
    case 0x36: return SEG_SS;
    case 0x3E: return SEG_DS;
    default: return -1;
    }
}

inline bool is_rep(uint8_t op) { return op == 0xF2 || op == 0xF3 || op == 0x64 || op == 0x65; }

inline bool is_string(uint8_t op) { return (op >= 0x6C && op <= 0x6F) || (op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF); }

// A repeat prefix: either runs the whole repeated string instruction (returns -1) or reports the
// prefix as invalid and returns the opcode byte that is to run once as an ordinary instruction.
int repeat_prefix(nec_state* s, uint8_t prefix) {
    uint8_t b = fetch8(s);
    uint32_t n = s->regs[CW];
    int seg = seg_of_prefix(b);
    if (seg >= 0) {
        s->seg_prefix = 1;
        s->prefix_base = (uint32_t)s->sregs[seg] << 4;
        b = fetch8(s);
        charge(s, 2);
    }
    if (!is_string(b)) {
        switch (prefix) {
        case 0xF3: NEC_MSG(s, "REPE invalid\n"); break;
        case 0xF2: NEC_MSG(s, "REPNE invalid\n"); break;
        case 0x65: NEC_MSG(s, "REPC invalid\n"); break;
        default: NEC_MSG(s, "REPNC invalid\n"); break;
        }
        return b;
    }
    charge(s, 2);
    nec_handler h = nec_opcode_table[b];
    const bool compares = b == 0xA6 || b == 0xA7 || b == 0xAE || b == 0xAF;
    if (n != 0) {
        for (;;) {
            h(s);
            if (n == 1) {
                n = 0;
                break;
            }
            n--;
            bool go;
            switch (prefix) {
            case 0xF3: go = !compares || ZF(s); break;
            case 0xF2: go = !compares || !ZF(s); break;
            case 0x65: go = CF(s) != 0; break;
            default: go = CF(s) == 0; break;
            }
            if (!go) break;
        }
    }
    s->regs[CW] = (uint16_t)n;
    s->seg_prefix = 0;
    return -1;
}

// Bound on prefix bytes and single-step continuations taken in one step: code made only of
// prefixes (or a stack that keeps re-arming the trap) must not keep the host in one step.
constexpr unsigned kChainLimit = 0x10000;

}  // namespace

// Prefixes and POPF/IRET single steps nest in the instruction stream; the nesting is a pure tail
// chain (only clearing the override and the owed trap entries follow), so it runs as a loop: an
// override stays in force to the end of the step, and each single step owes one interrupt 1
// entered after the last instruction.
void nec_chain(nec_state* s, int op) {
    unsigned traps = 0, deferred = 0, steps = 0;
    if (op < 0) {
        traps = 1;
        deferred = s->trap_charge;
        s->trap_request = 0;
        s->trap_charge = 0;
        op = fetch8(s);
    }
    for (;;) {
        if (++steps > kChainLimit) {
            // Leave the byte for the next step of the run loop.
            s->ip = (uint16_t)(s->ip - 1);
            s->prefetch_count++;
            break;
        }
        uint8_t b = (uint8_t)op;
        int seg = seg_of_prefix(b);
        if (seg >= 0) {
            s->seg_prefix = 1;
            s->prefix_base = (uint32_t)s->sregs[seg] << 4;
            charge(s, 2);
            op = fetch8(s);
            continue;
        }
        if (is_rep(b)) {
            op = repeat_prefix(s, b);
            if (op < 0) break;
            continue;
        }
        nec_opcode_table[b](s);
        if (!s->trap_request) break;
        traps++;
        deferred += s->trap_charge;
        s->trap_request = 0;
        s->trap_charge = 0;
        op = fetch8(s);
    }
    s->seg_prefix = 0;
    charge(s, (int)deferred);
    while (traps) {
        traps--;
        nec_interrupt(s, 1, NEC_SRC_INSTRUCTION);
    }
}

namespace {
template <uint8_t OP>
void prefix_handler(nec_state* s) {
    nec_chain(s, OP);
}
}  // namespace

void build_ea_table() {
    fill_mod<0>();
    fill_mod<1>();
    fill_mod<2>();
}

void install_prefix(nec_handler* t) {
    t[0x26] = prefix_handler<0x26>;
    t[0x2E] = prefix_handler<0x2E>;
    t[0x36] = prefix_handler<0x36>;
    t[0x3E] = prefix_handler<0x3E>;
    t[0xF2] = prefix_handler<0xF2>;
    t[0xF3] = prefix_handler<0xF3>;
    t[0x64] = prefix_handler<0x64>;
    t[0x65] = prefix_handler<0x65>;
}

}  // namespace nec_detail
