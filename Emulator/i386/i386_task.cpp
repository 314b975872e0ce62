// i386 task switches through 386 and 286 task-state segments. The callers have checked the TSS
// descriptor; every access goes through the board's memory callbacks, so a TSS that its limit
// does not cover reads whatever the board answers there.
#include "Emulator/common/GuestLog.h"
#include <cstdio>

#include "Emulator/i386/i386_internal.h"

namespace {

// Linear address of the access byte of the descriptor `selector` names.
uint32_t access_byte_address(const i386_state* s, uint16_t selector) {
    uint32_t base = (selector & 4) ? s->ldt_seg.base : s->gdt_base;
    // Offset 5 within the 8-byte descriptor is its access byte.
    return base + (selector & 0xFFF8u) + 5;
}

void set_busy(i386_state* s, uint16_t selector, bool busy) {
    uint32_t a = access_byte_address(s, selector);
    uint8_t v = i386_read8(s, a);
    // Bit 1 of a TSS descriptor's access byte is the busy bit.
    i386_write8(s, a, busy ? (v | 2) : (v & 0xFD));
}

// Loads a system-segment cache (TR or LDTR) from the descriptor its selector names.
void load_system_segment(i386_state* s, i386_sys_segment* sys, uint16_t selector) {
    // The record starts zeroed, so a selector past its table limit leaves a cache of zeros.
    i386_segment d{};
    d.selector = selector;
    i386_fetch_descriptor(s, &d);
    sys->selector = selector;
    sys->limit = d.limit;
    sys->base = d.base;
    sys->attributes = d.attributes;
}

void load_selector(i386_state* s, int index, uint32_t value) {
    s->seg[index].selector = uint16_t(value);
    i386_reload_segment(s, index);
}

}  // namespace

void i386_switch_task_32(i386_state* s, uint16_t selector, int nested) {
    const uint16_t old = s->task_seg.selector;
    // Only a non-nested switch frees the old task; a nested one leaves it busy so that it can be
    // returned to.
    if (!nested) set_busy(s, old, false);

    // The 386 TSS layout used here is CR3 at 28, EIP at 32, EFLAGS at 36, the eight registers from
    // 40, the ES, CS, SS, DS, FS and GS selectors from 72, the LDT selector at 96 and the back
    // link at 0.
    uint32_t t = s->task_seg.base;
    i386_write32(s, t + 28, s->cr[3]);
    i386_write32(s, t + 32, s->eip);
    i386_write32(s, t + 36, i386_compose_eflags(s));
    for (int r = 0; r < 8; ++r) i386_write32(s, t + 40 + 4u * uint32_t(r), s->gpr[r]);
    static const int order[6] = {I386_ES, I386_CS, I386_SS, I386_DS, I386_FS, I386_GS};
    for (int i = 0; i < 6; ++i) i386_write32(s, t + 72 + 4u * uint32_t(i), s->seg[order[i]].selector);

    // TR is switched before anything is read, so every later offset is relative to the new TSS;
    // CR0 bit 3 (TS) is then set.
    load_system_segment(s, &s->task_seg, selector);
    s->cr[0] |= 8;
    t = s->task_seg.base;
    // The LDT is loaded before the segment selectors, so a selector with TI set resolves in the
    // new task's table.
    load_system_segment(s, &s->ldt_seg, uint16_t(i386_read32(s, t + 96)));

    s->cr[3] = i386_read32(s, t + 28);
    s->eip = i386_read32(s, t + 32);
    i386_decompose_eflags(s, i386_read32(s, t + 36));
    for (int r = 0; r < 8; ++r) s->gpr[r] = i386_read32(s, t + 40 + 4u * uint32_t(r));
    // Each selector is reloaded in the mode that the new EFLAGS and CR0 now describe.
    for (int i = 0; i < 6; ++i) load_selector(s, order[i], i386_read32(s, t + 72 + 4u * uint32_t(i)));

    set_busy(s, selector, true);
    if (nested) {
        // The old task's selector is written as the back link at offset 0 of the new TSS.
        i386_write32(s, t, old);
        s->nt = 1;
    }
    i386_refresh_fetch(s);
    // CPL is taken from the RPL of the newly loaded CS.
    s->cpl = uint8_t(s->seg[I386_CS].selector & 3);
    guest_log("386 Task Switch from selector %04x to %04x\n", unsigned(old), unsigned(selector));
}

void i386_switch_task_16(i386_state* s, uint16_t selector, int nested) {
    const uint16_t old = s->task_seg.selector;
    if (!nested) set_busy(s, old, false);

    // The 286 TSS layout used here is IP at 14, FLAGS at 16, the eight 16-bit registers from 18,
    // the ES, CS, SS and DS selectors from 34 and the LDT selector at 42; there is no CR3.
    uint32_t t = s->task_seg.base;
    i386_write16(s, t + 14, s->eip);
    i386_write16(s, t + 16, i386_compose_eflags(s));
    for (int r = 0; r < 8; ++r) i386_write16(s, t + 18 + 2u * uint32_t(r), s->gpr[r]);
    static const int order[4] = {I386_ES, I386_CS, I386_SS, I386_DS};
    for (int i = 0; i < 4; ++i) i386_write16(s, t + 34 + 2u * uint32_t(i), s->seg[order[i]].selector);

    load_system_segment(s, &s->task_seg, selector);
    s->cr[0] |= 8;
    t = s->task_seg.base;
    load_system_segment(s, &s->ldt_seg, i386_read16(s, t + 42));

    s->eip = i386_read16(s, t + 14);
    i386_decompose_eflags(s, i386_read16(s, t + 16));
    // Only the 16-bit halves are written, through the same 2*r indexing that store_pair uses.
    for (int r = 0; r < 8; ++r) i386_set_reg16(s, 2 * r, i386_read16(s, t + 18 + 2u * uint32_t(r)));
    for (int i = 0; i < 4; ++i) load_selector(s, order[i], i386_read16(s, t + 34 + 2u * uint32_t(i)));

    set_busy(s, selector, true);
    if (nested) {
        i386_write16(s, t, old);
        s->nt = 1;
    }
    i386_refresh_fetch(s);
    s->cpl = uint8_t(s->seg[I386_CS].selector & 3);
    guest_log("286 Task Switch from selector %04x to %04x\n", unsigned(old), unsigned(selector));
}
