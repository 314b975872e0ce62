// i386 core: life cycle, run loop, fetch region and EFLAGS.
#include "Emulator/i386/i386_internal.h"

#include "Emulator/common/GuestLog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "log/Log.h"

i386_fetch_base_fn i386_fetch_provider = nullptr;

uint32_t i386_parity[256];
i386_modrm_regs i386_modrm_map[256];

static void i386_build_maps() {
    static const int pos8[8] = {0, 4, 8, 12, 1, 5, 9, 13};
    for (int b = 0; b < 256; ++b) {
        int bits = 0;
        for (int i = 0; i < 8; ++i) bits += (b >> i) & 1;
        i386_parity[b] = (bits & 1) ? 0 : 1;
    }
    for (int m = 0; m < 256; ++m) {
        int r = (m >> 3) & 7, q = m & 7;
        i386_modrm_map[m] = {pos8[r], 2 * r, r, pos8[q], 2 * q, q};
    }
}

void i386_init(i386_state* s) {
    (void)s;
    vy::log::debug("i386_init\n");
    i386_build_maps();
}

void i386_end(i386_state* s) {
    (void)s;
    vy::log::debug("i386_end\n");
}

// Asks the board for the region that holds `address`. The region is trusted only as far as the
// bounds the board gives: a board region may be smaller than the 1-MiB granule of the lookup.
void i386_lookup_fetch_region(i386_state* s, uint32_t address) {
    i386_fetch_region r = i386_fetch_provider ? i386_fetch_provider(address)
                                              : i386_fetch_region{nullptr, 1, 0};
    if (r.base && r.first <= r.last && address - r.first <= r.last - r.first) {
        s->fetch_base = r.base;
        s->fetch_first = r.first;
        s->fetch_count = uint64_t(r.last - r.first) + 1;
    } else {
        s->fetch_base = nullptr;
        s->fetch_first = 0;
        s->fetch_count = 0;
    }
}

void i386_refresh_fetch(i386_state* s) {
    uint32_t old = s->fetch_linear;
    s->fetch_linear = s->seg[I386_CS].base + s->eip;
    if ((old ^ s->fetch_linear) & 0xFFF00000u) i386_lookup_fetch_region(s, s->fetch_linear);
}

// Code outside the current region: look the region up again; where the board maps no code, the
// byte comes over the data bus like any other read.
uint8_t i386_fetch_slow(i386_state* s) {
    uint32_t a = s->fetch_linear;
    i386_lookup_fetch_region(s, a);
    if (uint64_t(a - s->fetch_first) < s->fetch_count) return s->fetch_base[a - s->fetch_first];
    return i386_read8(s, a);
}

uint16_t i386_fetch_word_slow(i386_state* s) {
    uint16_t lo = i386_fetch_byte(s);
    return uint16_t(lo | (uint16_t(i386_fetch_byte(s)) << 8));
}

uint32_t i386_fetch_dword_slow(i386_state* s) {
    uint32_t lo = i386_fetch_word(s);
    return lo | (uint32_t(i386_fetch_word(s)) << 16);
}

uint8_t i386_read8_bus(i386_state* s, uint32_t a) {
    return s->read_byte ? uint8_t(s->read_byte(a)) : 0xFF;
}
void i386_write8_bus(i386_state* s, uint32_t a, uint32_t v) {
    if (s->write_byte) s->write_byte(a, v & 0xFF);
}
uint16_t i386_read16_bus(i386_state* s, uint32_t a) {
    if (!(a & 1)) return s->read_word ? uint16_t(s->read_word(a)) : 0xFFFF;
    uint16_t lo = i386_read8(s, a);
    return uint16_t(lo | (i386_read8(s, a + 1) << 8));
}
void i386_write16_bus(i386_state* s, uint32_t a, uint32_t v) {
    if (!(a & 1)) {
        if (s->write_word) s->write_word(a, v & 0xFFFF);
        return;
    }
    i386_write8(s, a, v);
    i386_write8(s, a + 1, v >> 8);
}
uint32_t i386_read32_bus(i386_state* s, uint32_t a) {
    if (!(a & 3)) return s->read_dword ? s->read_dword(a) : 0xFFFFFFFFu;
    uint32_t v = i386_read8(s, a);
    v |= uint32_t(i386_read8(s, a + 1)) << 8;
    v |= uint32_t(i386_read8(s, a + 2)) << 16;
    v |= uint32_t(i386_read8(s, a + 3)) << 24;
    return v;
}
void i386_write32_bus(i386_state* s, uint32_t a, uint32_t v) {
    if (!(a & 3)) {
        if (s->write_dword) s->write_dword(a, v);
        return;
    }
    i386_write8(s, a, v);
    i386_write8(s, a + 1, v >> 8);
    i386_write8(s, a + 2, v >> 16);
    i386_write8(s, a + 3, v >> 24);
}

uint32_t i386_compose_eflags(const i386_state* s) {
    return uint32_t(s->cf) | 2u | uint32_t(s->pf) << 2 | uint32_t(s->af) << 4 |
           uint32_t(s->zf) << 6 | uint32_t(s->sf) << 7 | uint32_t(s->tf) << 8 |
           uint32_t(s->iflag) << 9 | uint32_t(s->df) << 10 | uint32_t(s->of) << 11 |
           uint32_t(s->iopl_low) << 12 | uint32_t(s->iopl_high) << 13 | uint32_t(s->nt) << 14 |
           (s->eflags_keep & s->eflags_keep_mask);
}

void i386_decompose_eflags(i386_state* s, uint32_t v) {
    s->cf = v & 1;
    s->pf = (v >> 2) & 1;
    s->af = (v >> 4) & 1;
    s->zf = (v >> 6) & 1;
    s->sf = (v >> 7) & 1;
    s->tf = (v >> 8) & 1;
    s->iflag = (v >> 9) & 1;
    s->df = (v >> 10) & 1;
    s->of = (v >> 11) & 1;
    s->iopl_low = (v >> 12) & 1;
    s->iopl_high = (v >> 13) & 1;
    s->nt = (v >> 14) & 1;
    s->eflags_keep = v & s->eflags_keep_mask;
}

static void i386_build_tables(i386_state* s) {
    for (int i = 0; i < 256; ++i) {
        s->op_table16[i] = s->op_table32[i] = i386_invalid_opcode;
        s->op0f_table16[i] = s->op0f_table32[i] = i386_invalid_opcode;
    }
    for (size_t f = 0; f < i386_opcode_family_count; ++f) {
        const i386_opcode_family& fam = *i386_opcode_families[f];
        for (size_t k = 0; k < fam.count; ++k) {
            const i386_opcode_entry& e = fam.entries[k];
            if (e.flags & I386_OP_0F) {
                s->op0f_table16[e.opcode] = e.handler16;
                s->op0f_table32[e.opcode] = e.handler32;
            } else {
                s->op_table16[e.opcode] = e.handler16;
                s->op_table32[e.opcode] = e.handler32;
            }
        }
    }
}

static void i386_reset_record(i386_state* s) {
    int (*ack)(int) = s->irq_ack;
    std::memset(static_cast<void*>(s), 0, sizeof(*s));
    s->irq_ack = ack;

    s->seg[I386_CS].selector = 0xF000;
    s->seg[I386_CS].base = 0xFFFF0000u;
    s->seg[I386_CS].limit = 0xFFFF;
    for (int i : {I386_ES, I386_SS, I386_DS, I386_FS, I386_GS}) {
        s->seg[i].limit = 0xFFFF;
        s->seg[i].attributes = 0x0092;
    }
    s->idt_limit = 0x03FF;
    s->eip = 0xFFF0;
    s->gpr[I386_EDX] = 0x00000308;
    s->cr[0] = 0x7FFFFFE0u;
    s->eflags_keep_mask = 0x00030000u;
    s->ident[0] = 0xFFFFFFFFu;
    i386_build_tables(s);
    s->cur_table = s->op_table16;
    s->cur_table0f = s->op0f_table16;
    s->cost_prot = i386_cost_prot_table;
    s->cost_real = i386_cost_real_table;
    i386_select_cost(s);
    i386_refresh_fetch(s);
}

void i386_reset(i386_state* s) {
    vy::log::debug("i386_reset\n");
    i386_reset_record(s);
}

// The triple-fault reset: guest code can repeat it at will, so its message is a guest line.
void i386_reset_keep_callbacks(i386_state* s) {
    i386_state saved;
    std::memcpy(static_cast<void*>(&saved), s, sizeof(saved));
    guest_log("i386_reset\n");
    i386_reset_record(s);
    s->read_byte = saved.read_byte;
    s->read_word = saved.read_word;
    s->read_dword = saved.read_dword;
    s->write_byte = saved.write_byte;
    s->write_word = saved.write_word;
    s->write_dword = saved.write_dword;
    s->spare_read_byte = saved.spare_read_byte;
    s->spare_read_word = saved.spare_read_word;
    s->spare_read_dword = saved.spare_read_dword;
    s->port_in_byte = saved.port_in_byte;
    s->port_in_word = saved.port_in_word;
    s->port_in_dword = saved.port_in_dword;
    s->port_out_byte = saved.port_out_byte;
    s->port_out_word = saved.port_out_word;
    s->port_out_dword = saved.port_out_dword;
    s->direct = saved.direct;
}

void i386_set_direct_ram(i386_state* s, const i386_direct_ram& window) {
    s->direct = window;
    if (!window.base) s->direct.count = 0;
}

// The boundary work in its order: NMI, then the interrupt line, then the end of the STI shadow.
static __attribute__((noinline)) void i386_boundary_events(i386_state* s) {
    if (s->nmi_pending) {
        s->nmi_pending = 0;
        i386_enter_interrupt(s, 2, 1, 0);
    }
    s->override_on = 0;
    if (s->irq_line && s->iflag) {
        s->cycles_left -= 2;
        // Without an acknowledge callback the board's fixed vector is assumed.
        int vector = s->irq_ack ? s->irq_ack(0) : 0x20;
        i386_enter_interrupt(s, vector & 0xFF, 1, 0);
    }
    if (s->sti_pending) {
        s->iflag = 1;
        s->sti_pending = 0;
    }
}

void i386_run(i386_state* s, int32_t budget) {
    // Wrapping add: a hostile budget must not overflow a signed counter.
    s->cycles_left = int32_t(uint32_t(s->cycles_left) + uint32_t(budget));
    s->cycles_slice = s->cycles_left;
    i386_refresh_fetch(s);
    if (s->halted) {
        s->total_cycles += uint64_t(int64_t(s->cycles_slice));
        s->cycles_left = 0;
        return;
    }
    // Passes that charge nothing (a fault, whose delivery is free, or one of the few instructions
    // that cost nothing) would let guest code spin without end, or fault again and again between
    // two charged instructions, at any host cost. They are counted over the whole slice: past a
    // bound far beyond any real program, each further free pass costs what taking an interrupt
    // costs, so a slice runs at most that bound plus half its budget of free passes whatever the
    // guest does.
    uint32_t free_passes = 0;
    i386_select_cost(s);
    while (s->cycles_left > 0) {
        const int32_t before = s->cycles_left;
        s->in_run = 1;
        // Boundary work (a pending NMI, an open interrupt line, the STI shadow) is rare: one test
        // per instruction finds out whether there is any.
        if (__builtin_expect((s->nmi_pending | s->sti_pending | (s->irq_line != 0 && s->iflag)) != 0, 0)) {
            i386_boundary_events(s);
        } else {
            s->override_on = 0;
        }
        s->insn_eip = s->eip;
        s->opcode = i386_fetch_byte(s);
        s->cur_table[s->opcode](s);
        if (s->cycles_left == before && ++free_passes > I386_FREE_PASS_LIMIT) s->cycles_left -= I386_FREE_PASS_COST;
    }
    s->in_run = 0;
    // An NMI raised by the slice's last instruction is taken before the slice ends, so nothing
    // pending outlives the slice (the state block has no room for it).
    if (s->nmi_pending) {
        s->nmi_pending = 0;
        i386_enter_interrupt(s, 2, 1, 0);
    }
    s->total_cycles += uint64_t(int64_t(s->cycles_slice) - int64_t(s->cycles_left));
}

void i386_set_irq_line(i386_state* s, int line, int value) {
    if (value) s->halted = 0;
    if (line == I386_NMI_LINE) {
        // Inside an instruction (a memory or port callback) the NMI waits for the boundary.
        if (value && s->in_run)
            s->nmi_pending = 1;
        else if (value)
            i386_enter_interrupt(s, 2, 1, 0);
        return;
    }
    s->irq_line = uint8_t(value);
}

uint32_t i386_get_pc(i386_state* s) { return s->fetch_linear; }

void i386_invalid_opcode(i386_state* s) {
    guest_log("i386: Invalid opcode %02X at %08X\n", s->opcode, s->fetch_linear - 1);
    i386_enter_interrupt(s, 6, 0, 0);
}

void i386_escape_0f(i386_state* s) {
    s->opcode = i386_fetch_byte(s);
    s->cur_table0f[s->opcode](s);
}

void i386_raise_fault_code(i386_state* s, int vector, uint32_t error_code) {
    i386_enter_interrupt(s, vector, 0, 0);
    if (!s->fault_reset) i386_push32(s, error_code);
}
