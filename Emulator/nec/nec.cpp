// NEC V30 core: record, tables, run loop with prefetch accounting, interrupts and save states.
#include "Emulator/nec/nec.h"

#include <cstddef>
#include <cstring>

#include "Emulator/common/StateStream.h"
#include "Emulator/nec/nec_hot.h"

namespace nec_detail {

nec_handler nec_opcode_table[256];
uint8_t nec_parity[256];
uint8_t modrm_reg_word[256];
uint8_t modrm_reg_byte[256];
uint8_t modrm_rm_word[256];
uint8_t modrm_rm_byte[256];
uint32_t last_ea;
uint16_t last_eo;

static unsigned byte_reg_index(unsigned code) { return ((code & 3) << 1) | (code >> 2); }

// The trusted range: the region the board reported, else the 4 KB page asked for.
void set_fetch_base(nec_state* s, uint32_t linear) {
    const uint8_t* p = nullptr;
    uint32_t first = 0, last = 0;
    if (s->get_fetch_region) {
        p = s->get_fetch_region(linear, &first, &last);
        if (p && (linear < first || linear > last)) p = nullptr;
    } else if (s->get_fetch_base) {
        p = s->get_fetch_base(linear);
        first = linear & ~0xFFFu;
        last = first | 0xFFFu;
        // The boards' regions lie below 1 MB; above it the board answered for the reduced address.
        if (linear > 0xFFFFF) p = nullptr;
    }
    // The pointer kept is the region's first byte: code bytes are taken by their offset from it.
    if (p && !s->get_fetch_region) p += first;
    s->fetch_base = p;
    if (p) {
        s->fetch_first = first;
        s->fetch_span = last - first;
    } else {
        s->fetch_first = 0xFFFFFFFFu;  // no linear address (at most 0x10FFEF) falls in this range
        s->fetch_span = 0;
    }
}

uint8_t fetch_slow(nec_state* s, uint32_t linear) {
    // Sequential execution left the trusted range: look the region up again (the bytes are the
    // same through either path); without a region the byte comes through the read callback.
    set_fetch_base(s, linear);
    if (linear - s->fetch_first <= s->fetch_span) return s->fetch_base[linear - s->fetch_first];
    return s->read_byte(linear);
}

uint16_t compose_flags(const nec_state* s) {
    return (uint16_t)(CF(s) | (PF(s) << 2) | (AF(s) << 4) | (ZF(s) << 6) | (SF(s) << 7) | (s->trap_flag << 8) |
                      (s->int_flag << 9) | (s->dir_flag << 10) | (OF(s) << 11) | (s->mode_flag << 15) | 0x7002);
}

void decompose_flags(nec_state* s, uint16_t f) {
    s->carry_val = f & 1;
    s->parity_val = (f & 4) ? 0 : 1;
    s->aux_val = f & 0x10;
    s->zero_val = (f & 0x40) ? 0 : 1;
    s->sign_val = (f & 0x80) ? -1 : 0;
    s->trap_flag = (f >> 8) & 1;
    s->int_flag = (f >> 9) & 1;
    s->dir_flag = (f >> 10) & 1;
    s->over_val = f & 0x800;
    s->mode_flag = (f >> 15) & 1;
}

void nec_interrupt(nec_state* s, uint32_t vector, nec_int_source source) {
    uint16_t old_cs = s->sregs[SEG_CS], old_ip = s->ip;
    uint32_t old_linear = pc_linear(s);
    push(s, compose_flags(s));
    charge(s, 8);
    s->trap_flag = 0;
    s->int_flag = 0;
    if (source == NEC_SRC_IRQ) vector = (uint32_t)(s->irq_ack ? s->irq_ack(s, 0) : (int)s->irq_vector);
    uint16_t new_ip = rd16(s, vector * 4);
    uint16_t new_cs = rd16(s, vector * 4 + 2);
    push(s, old_cs);
    push(s, old_ip);
    s->ip = new_ip;
    s->sregs[SEG_CS] = new_cs;
    s->prefetch_reset = 1;
    refresh(s, old_linear);
}

void nec_check_irq(nec_state* s) {
    if (s->pending_irq & 2) {
        nec_interrupt(s, 2, NEC_SRC_NMI);
        s->pending_irq &= ~2u;
    } else if (s->pending_irq != 0) {
        nec_interrupt(s, 0, NEC_SRC_IRQ);
        s->irq_state = 0;
        s->pending_irq &= ~1u;
    }
}

}  // namespace nec_detail

using namespace nec_detail;

void nec_build_tables() {
    for (int i = 0; i < 256; i++) {
        int bits = 0;
        for (int b = 0; b < 8; b++) bits += (i >> b) & 1;
        nec_parity[i] = (bits & 1) ? 0 : 1;
        modrm_reg_word[i] = (uint8_t)((i >> 3) & 7);
        modrm_reg_byte[i] = (uint8_t)byte_reg_index((i >> 3) & 7);
        modrm_rm_word[i] = (uint8_t)(i >= 0xC0 ? (i & 7) : 0);
        modrm_rm_byte[i] = (uint8_t)(i >= 0xC0 ? byte_reg_index(i & 7) : 0);
    }
    install_alu(nec_opcode_table);
    install_move(nec_opcode_table);
    install_branch(nec_opcode_table);
    install_string(nec_opcode_table);
    install_shift(nec_opcode_table);
    install_ext(nec_opcode_table);
    install_prefix(nec_opcode_table);
    build_ea_table();
}

void nec_init(nec_state* s) {
    nec_build_tables();
    std::memset(s, 0, sizeof(*s));
    s->irq_ack = nec_default_irq_ack;
    s->cpu_type = NEC_CPU_V30;
    s->prefetch_size = 6;
    s->prefetch_cycles = 2;
    s->fetch_first = 0xFFFFFFFFu;
}

void nec_reset(nec_state* s) {
    for (auto& r : s->regs) r = 0;
    s->sregs[SEG_ES] = 0;
    s->sregs[SEG_CS] = 0xFFFF;
    s->sregs[SEG_SS] = 0;
    s->sregs[SEG_DS] = 0;
    s->ip = 0;
    s->sign_val = 0;
    s->aux_val = 0;
    s->over_val = 0;
    s->zero_val = 1;
    s->carry_val = 0;
    s->parity_val = 1;
    s->trap_flag = s->int_flag = s->dir_flag = 0;
    s->mode_flag = 1;
    s->pending_irq = 0;
    s->nmi_state = 0;
    s->irq_state = 0;
    s->poll_state = 1;
    s->halted = 0;
    s->prefetch_reset = 1;
    s->trap_request = 0;
    s->trap_charge = 0;
    set_fetch_base(s, 0xFFFF0);
}

namespace {
// Whole fetches in a non-negative cycle count; the V30's two cycles a fetch avoid a division.
inline int32_t per_fetch(int32_t cycles, int pcyc) { return pcyc == 2 ? cycles >> 1 : cycles / pcyc; }

// The queue after a step that took more bytes than it held, emptied it, or runs with other than
// the V30's two cycles a fetch.
__attribute__((noinline)) void settle_prefetch(nec_state* s, int32_t used, int pcyc) {
    if (s->prefetch_count < 0) {
        // Each byte the queue lacked is fetched inside the instruction's own cycles while more
        // than one fetch of them is left, else it costs extra cycles.
        const int32_t lacking = -s->prefetch_count;
        int32_t inside = (pcyc > 0 && used > pcyc) ? per_fetch(used - 1, pcyc) : (used > pcyc ? lacking : 0);
        if (inside > lacking) inside = lacking;
        used -= inside * pcyc;
        s->cycles_left -= (lacking - inside) * pcyc;
        s->prefetch_count = 0;
    }
    if (s->prefetch_reset) {
        s->prefetch_count = 0;
        s->prefetch_reset = 0;
    } else if (used >= pcyc && s->prefetch_count < s->prefetch_size) {
        // The queue refills by one byte per fetch's worth of the cycles left over.
        int32_t room = s->prefetch_size - s->prefetch_count;
        if (pcyc > 0 && per_fetch(used, pcyc) < room) room = per_fetch(used, pcyc);
        s->prefetch_count += room;
    }
}

// One instruction: the busiest ones run in place, the rest through the opcode table (same code).
#define NEC_IN_PLACE(op, call) \
    case op: call; break;
#define NEC_IN_PLACE8(base, fn)                                                                                    \
    NEC_IN_PLACE(base, fn<0>(s, f)) NEC_IN_PLACE(base + 1, fn<1>(s, f)) NEC_IN_PLACE(base + 2, fn<2>(s, f))         \
    NEC_IN_PLACE(base + 3, fn<3>(s, f)) NEC_IN_PLACE(base + 4, fn<4>(s, f)) NEC_IN_PLACE(base + 5, fn<5>(s, f))     \
    NEC_IN_PLACE(base + 6, fn<6>(s, f)) NEC_IN_PLACE(base + 7, fn<7>(s, f))
template <class F>
NEC_HOT void execute(nec_state* s, uint8_t op, F& f) {
    switch (op) {
        NEC_IN_PLACE(0x01, hot_rm16_r16<0>(s, f))
        NEC_IN_PLACE(0x09, hot_rm16_r16<1>(s, f))
        NEC_IN_PLACE(0x11, hot_rm16_r16<2>(s, f))
        NEC_IN_PLACE(0x19, hot_rm16_r16<3>(s, f))
        NEC_IN_PLACE(0x21, hot_rm16_r16<4>(s, f))
        NEC_IN_PLACE(0x29, hot_rm16_r16<5>(s, f))
        NEC_IN_PLACE(0x31, hot_rm16_r16<6>(s, f))
        NEC_IN_PLACE(0x39, hot_rm16_r16<7>(s, f))
        NEC_IN_PLACE8(0x40, hot_inc)
        NEC_IN_PLACE8(0x48, hot_dec)
        NEC_IN_PLACE8(0x50, hot_push_r)
        NEC_IN_PLACE8(0x58, hot_pop_r)
        NEC_IN_PLACE8(0x70, hot_jcc)
        NEC_IN_PLACE(0x78, hot_jcc<8>(s, f))
        NEC_IN_PLACE(0x79, hot_jcc<9>(s, f))
        NEC_IN_PLACE(0x7A, hot_jcc<10>(s, f))
        NEC_IN_PLACE(0x7B, hot_jcc<11>(s, f))
        NEC_IN_PLACE(0x7C, hot_jcc<12>(s, f))
        NEC_IN_PLACE(0x7D, hot_jcc<13>(s, f))
        NEC_IN_PLACE(0x7E, hot_jcc<14>(s, f))
        NEC_IN_PLACE(0x7F, hot_jcc<15>(s, f))
        NEC_IN_PLACE(0x81, hot_grp1_16<false>(s, f))
        NEC_IN_PLACE(0x83, hot_grp1_16<true>(s, f))
        NEC_IN_PLACE(0x89, hot_mov_rm16_r16(s, f))
        NEC_IN_PLACE(0x8A, hot_mov_r8_rm8(s, f))
        NEC_IN_PLACE(0x8B, hot_mov_r16_rm16(s, f))
        NEC_IN_PLACE8(0xB0, hot_mov_r8_imm)
        NEC_IN_PLACE8(0xB8, hot_mov_r16_imm)
        NEC_IN_PLACE(0xE2, hot_loop(s, f))
        NEC_IN_PLACE(0xEB, hot_jmp_short(s, f))
        NEC_IN_PLACE(0xFE, hot_fe(s, f))
    case 0xFF:  // a case of its own, so that the dispatch table covers every byte (no range check)
        f.sync();
        nec_opcode_table[0xFF](s);
        break;
    default:
        f.sync();
        nec_opcode_table[op](s);
        break;
    }
}
#undef NEC_IN_PLACE8
#undef NEC_IN_PLACE

// One instruction whose bytes are read through the record; out of line so that the common path
// keeps its values in registers.
NEC_COLD void step_through_record(nec_state* s) {
    record_fetch f{s};
    execute(s, fetch8(s), f);
}

static_assert(offsetof(nec_state, no_interrupt) == offsetof(nec_state, pending_irq) + 4 &&
                  offsetof(nec_state, halted) == offsetof(nec_state, pending_irq) + 5 &&
                  offsetof(nec_state, zero_pad) == offsetof(nec_state, pending_irq) + 6 &&
                  offsetof(nec_state, cycles_left) == offsetof(nec_state, pending_irq) + 8,
              "the run loop tests pending_irq, no_interrupt, halted and zero_pad with one load");
static_assert(offsetof(nec_state, prefetch_reset) == offsetof(nec_state, trap_request) + 1,
              "the run loop reads trap_request and prefetch_reset together");

// Steps until the budget is spent. TWO: the V30's two cycles a fetch (the only value a loaded
// state can hold), which lets the common refill skip the general path.
template <bool TWO>
void run_steps(nec_state* s, const int pcyc, const int32_t size) {
    do {
        uint64_t attention;  // pending_irq, no_interrupt, halted (zero while running) and zero_pad
        std::memcpy(&attention, &s->pending_irq, sizeof attention);
        if (__builtin_expect(attention != 0, 0) && (s->pending_irq | s->no_interrupt) != 0) {
            if (s->pending_irq && !s->no_interrupt && ((s->pending_irq & 2) || s->int_flag)) nec_check_irq(s);
            if (s->no_interrupt) s->no_interrupt--;
        }
        const int32_t before = s->cycles_left;
        // The bytes an in-place instruction can take (at most 6) come from a host pointer when they
        // all lie in the trusted range and IP does not wrap among them; else through the record.
        const uint32_t ip = s->ip;
        const uint32_t a = ((uint32_t)s->sregs[SEG_CS] << 4) + ip;
        const uint32_t o = a - s->fetch_first;
        if (__builtin_expect((uint64_t)o + 5 <= s->fetch_span && ip <= 0xFFF9, 1)) {
            pointer_fetch f{s, s->fetch_base + o, ip, 1};
            execute(s, f.p[0], f);
        } else {
            step_through_record(s);
        }
        uint16_t pending;  // trap_request and prefetch_reset
        std::memcpy(&pending, &s->trap_request, sizeof pending);
        const int32_t count = s->prefetch_count;
        if (!TWO || __builtin_expect(pending != 0 || count < 0, 0)) {
            if (s->trap_request) nec_chain(s, -1);
            settle_prefetch(s, before - s->cycles_left, pcyc);
        } else {
            // The common case: the queue refills by one byte per two cycles left over, up to full
            // (an instruction never adds cycles, so this never lowers the count).
            int32_t filled = count + ((before - s->cycles_left) >> 1);
            if (filled > size) filled = size;
            s->prefetch_count = filled;
        }
    } while (s->cycles_left > 0);
}
}  // namespace

void nec_run(nec_state* s, int cycles) {
    if (s->halted) {
        s->cycles_left = 0;
        return;
    }
    int64_t sum = (int64_t)s->cycles_left + cycles;
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    s->cycles_left = (int32_t)sum;
    if (s->cycles_left <= 0) return;
    if (s->prefetch_cycles == 2) run_steps<true>(s, 2, s->prefetch_size);
    else run_steps<false>(s, s->prefetch_cycles, s->prefetch_size);
}

bool nec_map_direct(nec_state* s, uint32_t first, uint32_t size, const uint8_t* read, uint8_t* write) {
    if ((first & 0xFFF) || (size & 0xFFF) || first > 0x100000 || size > 0x100000 - first) return false;
    for (uint32_t off = 0; off < size; off += 0x1000) {
        const uint32_t page = (first + off) >> 12;
        s->read_page[page] = read ? read + off : nullptr;
        s->write_page[page] = write ? write + off : nullptr;
    }
    return true;
}

void nec_set_irq_line(nec_state* s, int line, int level) {
    switch (line) {
    case NEC_INPUT_LINE_NMI:
        if ((uint32_t)level == s->nmi_state) return;
        s->nmi_state = (uint32_t)level;
        if (level != 0) {
            s->pending_irq |= 2;
            s->halted = 0;
        }
        break;
    case NEC_INPUT_LINE_POLL:
        s->poll_state = (uint32_t)level;
        break;
    case NEC_INPUT_LINE_IRQ:
        s->irq_state = (uint32_t)level;
        if (level != 0) {
            s->pending_irq |= 1;
            s->halted = 0;
        } else {
            s->pending_irq &= ~1u;
        }
        break;
    default:
        break;
    }
}

uint32_t nec_get_pc(const nec_state* s) { return pc_linear(s); }

int nec_default_irq_ack(nec_state* s, int) { return (int)s->irq_vector; }

void nec_set_flags(nec_state* s, uint16_t f) { decompose_flags(s, f); }
uint16_t nec_get_flags(const nec_state* s) { return compose_flags(s); }

namespace {

// The 93-byte block, in stream order; one list for both directions.
template <typename Stream, typename State>
void nec_fields(Stream& s, State& n) {
    s.u32(n.sign_val);
    s.u32(n.aux_val);
    s.u32(n.over_val);
    s.u32(n.zero_val);
    s.u32(n.carry_val);
    s.u32(n.parity_val);
    s.u32(n.pending_irq);
    s.u32(n.nmi_state);
    s.u32(n.irq_state);
    s.u32(n.poll_state);
    s.u32(n.cycles_left);
    s.u32(n.cpu_type);
    s.u32(n.prefix_base);
    s.u32(n.irq_vector);
    for (auto& r : n.regs) s.u16(r);
    for (auto& r : n.sregs) s.u16(r);
    s.u16(n.ip);
    s.u8(n.trap_flag);
    s.u8(n.int_flag);
    s.u8(n.dir_flag);
    s.u8(n.mode_flag);
    s.u8(n.no_interrupt);
    s.u8(n.halted);
    s.u8(n.prefetch_size);
    s.u8(n.prefetch_cycles);
    s.u8(n.prefetch_count);  // a signed byte; between steps 0-6
    s.u8(n.prefetch_reset);
    s.u8(n.seg_prefix);
}

// Largest overrun one step can leave: a repeated string instruction over 65535 words, plus room.
constexpr int32_t kMinCyclesLeft = -(1 << 22);

}  // namespace

void nec_save_state(const nec_state* s, StateWriter& w) {
    fixedBlock(w, NEC_STATE_SIZE, [&] { nec_fields(w, *s); });
}

bool nec_load_state(nec_state* s, StateReader& r) {
    // A block is only taken when every field holds a value this core can produce between slices;
    // anything else (a corrupt or foreign block) is refused and the live record is kept.
    nec_state n = *s;
    if (!fixedBlock(r, NEC_STATE_SIZE, [&] { nec_fields(r, n); })) return false;
    const char* bad = nullptr;
    if (n.pending_irq > 3) bad = "pending_irq";
    else if (n.cycles_left > 0 || n.cycles_left < kMinCyclesLeft) bad = "cycles_left";
    else if (n.cpu_type != NEC_CPU_V30) bad = "cpu_type";
    else if (n.prefix_base > 0xFFFF0 || (n.prefix_base & 0xF)) bad = "prefix_base";
    else if (n.irq_vector > 0xFF) bad = "irq_vector";
    else if (n.trap_flag > 1 || n.int_flag > 1 || n.dir_flag > 1 || n.mode_flag > 1) bad = "flags";
    else if (n.no_interrupt > 1) bad = "no_interrupt";
    else if (n.halted > 1) bad = "halted";
    else if (n.prefetch_size != 6 || n.prefetch_cycles != 2) bad = "prefetch";
    else if (n.prefetch_count < 0 || n.prefetch_count > 6 || n.prefetch_reset > 1) bad = "prefetch_count";
    else if (n.seg_prefix > 1) bad = "seg_prefix";
    if (bad) {
        std::printf("nec_load_state: %s out of range, state not loaded\n", bad);
        return r.fail();
    }
    *s = n;
    s->trap_request = 0;
    s->trap_charge = 0;
    set_fetch_base(s, pc_linear(s));
    return true;
}
