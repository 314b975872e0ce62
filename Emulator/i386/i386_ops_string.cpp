// i386 string instructions MOVS, CMPS, STOS, LODS, SCAS (A4-A7, AA-AF): one element per call.
// The REP machinery calls them once per element and keeps the count, so they hold no state.
#include "Emulator/i386/i386_internal.h"

namespace {

inline uint32_t src_linear(const i386_state* s) {
    int sg = s->override_on ? int(s->override_seg) : I386_DS;
    uint32_t off = s->address32 ? s->gpr[I386_ESI] : (s->gpr[I386_ESI] & 0xFFFF);
    return s->seg[sg].base + off;
}
// The destination is always in ES; an override never applies to it.
inline uint32_t dst_linear(const i386_state* s) {
    uint32_t off = s->address32 ? s->gpr[I386_EDI] : (s->gpr[I386_EDI] & 0xFFFF);
    return s->seg[I386_ES].base + off;
}
inline void step_index(i386_state* s, int r, int bytes) {
    uint32_t d = s->df ? uint32_t(-bytes) : uint32_t(bytes);
    if (s->address32) s->gpr[r] += d;
    else i386_set_reg16(s, 2 * r, s->gpr[r] + d);
}

template <int W>
void movs(i386_state* s) {
    uint32_t v = i386_read_w(s, src_linear(s), W);
    i386_write_w(s, dst_linear(s), W, v);
    step_index(s, I386_ESI, W / 8);
    step_index(s, I386_EDI, W / 8);
    i386_charge(s, 126);
}

template <int W>
void cmps(i386_state* s) {
    uint32_t a = i386_read_w(s, src_linear(s), W);
    uint32_t b = i386_read_w(s, dst_linear(s), W);
    i386_alu_sub(s, a, b, W);
    step_index(s, I386_ESI, W / 8);
    step_index(s, I386_EDI, W / 8);
    i386_charge(s, 123);
}

template <int W>
void stos(i386_state* s) {
    i386_write_w(s, dst_linear(s), W, s->gpr[I386_EAX]);
    step_index(s, I386_EDI, W / 8);
    i386_charge(s, 129);
}

template <int W>
void lods(i386_state* s) {
    uint32_t v = i386_read_w(s, src_linear(s), W);
    if (W == 8) i386_set_reg8(s, 0, v);
    else if (W == 16) i386_set_reg16(s, 0, v);
    else s->gpr[I386_EAX] = v;
    step_index(s, I386_ESI, W / 8);
    i386_charge(s, 125);
}

template <int W>
void scas(i386_state* s) {
    uint32_t b = i386_read_w(s, dst_linear(s), W);
    i386_alu_sub(s, s->gpr[I386_EAX] & i386_width_mask(W), b, W);
    step_index(s, I386_EDI, W / 8);
    i386_charge(s, 128);
}

#define PAIR(op, h) {op, I386_OP_VALID, h<8>, h<8>}, {op + 1, I386_OP_VALID, h<16>, h<32>}

const i386_opcode_entry string_entries[] = {
    PAIR(0xA4, movs), PAIR(0xA6, cmps), PAIR(0xAA, stos), PAIR(0xAC, lods), PAIR(0xAE, scas),
};

}  // namespace

extern const i386_opcode_family i386_ops_string_family = {
    string_entries, sizeof(string_entries) / sizeof(string_entries[0])};
