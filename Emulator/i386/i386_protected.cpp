// i386 descriptors, segment reloads and interrupt entry.
#include "Emulator/i386/i386_internal.h"

#include <cstdio>

void i386_fetch_descriptor(i386_state* s, i386_segment* rec) {
    uint16_t sel = rec->selector;
    uint32_t base, limit;
    // TI, selector bit 2, picks the LDT cache; otherwise the GDT register is used.
    if (sel & 4) {
        base = s->ldt_seg.base;
        limit = s->ldt_seg.limit;
    } else {
        base = s->gdt_base;
        limit = s->gdt_limit;
    }
    // The whole selector (RPL and TI included) is compared with the table limit.
    if (limit == 0 || uint32_t(sel) + 7 > limit) return;
    uint32_t addr = base + (sel & 0xFFF8u);
    uint32_t lo = i386_read32(s, addr);
    uint32_t hi = i386_read32(s, addr + 4);
    // The access byte, descriptor bits 40-47, lands in bits 0-7, and the G, D/B and AVL nibble,
    // bits 52-55, lands in bits 12-15.
    rec->attributes = uint16_t((hi >> 8) & 0xF0FF);
    rec->base = (hi & 0xFF000000u) | ((hi & 0xFF) << 16) | (lo >> 16);
    rec->limit = (lo & 0xFFFF) | (hi & 0x000F0000u);
    // With the granularity bit set, the limit counts 4 KB pages; for example 0xFFFFF becomes
    // 0xFFFFFFFF.
    if (hi & 0x00800000u) rec->limit = (rec->limit << 12) | 0xFFFu;
    rec->is32 = (hi >> 22) & 1;
    // Loading CS also sets the default operand and address size from the D bit and reselects the
    // handler tables.
    if (rec == &s->seg[I386_CS]) {
        s->operand32 = s->address32 = rec->is32;
        i386_select_tables(s);
    }
}

void i386_reload_segment(i386_state* s, int index) {
    i386_segment& sg = s->seg[index];
    // In real mode only the base is recomputed, so limit and attributes keep their cached values.
    if (!(s->cr[0] & 1)) {
        sg.base = uint32_t(sg.selector) << 4;
        // Until the first far transfer, code stays in the top megabyte where the reset vector is.
        if (index == I386_CS && !s->cs_far_loaded) sg.base |= 0xFFF00000u;
    } else if (s->eflags_keep & 0x00020000u) {
        sg.base = uint32_t(sg.selector) << 4;
        sg.limit = 0xFFFF;
        sg.attributes = index == I386_CS ? 0x9A : 0x92;
    } else {
        i386_fetch_descriptor(s, &sg);
    }
}

static void i386_enter_interrupt_real(i386_state* s, int vector, int return_to_next) {
    i386_push16(s, i386_compose_eflags(s) & 0xFFFF);
    i386_push16(s, s->seg[I386_CS].selector);
    // Vectors 3, 4 and 9 return to the next instruction whatever return_to_next says.
    bool next = return_to_next || vector == 3 || vector == 4 || vector == 9;
    i386_push16(s, (next ? s->eip : s->insn_eip) & 0xFFFF);
    // Each real-mode vector is 4 bytes at idt_base, with the offset first and the segment second.
    uint32_t entry = s->idt_base + 4u * uint32_t(vector);
    s->seg[I386_CS].selector = i386_read16(s, entry + 2);
    s->eip = i386_read16(s, entry);
    s->iflag = 0;
    s->tf = 0;
    i386_reload_segment(s, I386_CS);
    i386_refresh_fetch(s);
}

void i386_enter_interrupt(i386_state* s, int vector, int return_to_next, int depth) {
    vector &= 0xFF;
    // Only outermost delivery, at depth 0, clears fault_reset.
    if (depth == 0) s->fault_reset = 0;
    if (s->cr[0] & 1)
        i386_enter_interrupt_protected(s, vector, return_to_next, depth);
    else
        i386_enter_interrupt_real(s, vector, return_to_next);
}
