// i386 protected-mode machinery beyond the segment reload: gates, task switches and the checked
// far CALL/JMP/RET/IRET routines.
//
// The instruction handlers (9A, EA, FF /3 and /5, CA, CB, CF) decode their operands, handle real
// mode (and virtual-8086 RETF) themselves and reach these routines when CR0 bit 0 is set. The
// routines charge no cycles. A failed check prints its message, raises its exception through
// i386_enter_interrupt and pushes the error code; the handler then simply returns.
#pragma once

#include "Emulator/i386/i386.h"

// A gate descriptor as i386_fetch_gate reads it. Clear the record, then set `selector`.
struct i386_gate {
    uint16_t selector;         // names the gate descriptor
    uint16_t target_selector;  // L >> 16
    uint32_t target_offset;    // (L & 0xFFFF) | (H & 0xFFFF0000)
    uint8_t access;            // H >> 8
    uint8_t dpl;
    uint8_t param_count;       // H & 0x1F
    uint8_t present;
};

// Reads the descriptor gate->selector names; beyond the table limit the record is left as it is.
void i386_fetch_gate(i386_state* s, i386_gate* gate);

// Task switches to the task whose 386 (286) TSS descriptor `selector` names; nested = 1 links
// the new task back to the old one and sets NT. The caller has checked the TSS descriptor.
void i386_switch_task_32(i386_state* s, uint16_t selector, int nested);
void i386_switch_task_16(i386_state* s, uint16_t selector, int nested);

// Far transfers in protected mode. operand32 is the instruction's operand size (0 or 1).
void i386_far_call_protected(i386_state* s, uint16_t selector, uint32_t offset, int operand32);
void i386_far_jump_protected(i386_state* s, uint16_t selector, uint32_t offset, int operand32);
void i386_iret_protected(i386_state* s, int operand32);
// release: the imm16 of RETF imm16 (0 for plain RETF).
void i386_retf_protected(i386_state* s, uint32_t release, int operand32);

// After a return to an outer level: clears seg[index] when the new level may not use it.
void i386_clear_inaccessible_segment(i386_state* s, int index);

// Shared by the routines above: prints the message (printf format; a newline follows unless the
// format ends in one), delivers `vector` as a fault at nesting `depth` and pushes the 4-byte
// error code on the stack that delivery left in force.
void i386_protected_fault(i386_state* s, int vector, uint32_t error_code, int depth,
                          const char* format, ...) __attribute__((format(printf, 5, 6)));

// Selector helpers.
inline int i386_rpl(uint32_t selector) { return int(selector & 3); }
inline int i386_dpl(uint32_t attributes) { return int((attributes >> 5) & 3); }
inline bool i386_present(uint32_t attributes) { return (attributes & 0x80) != 0; }
inline bool i386_is_code(uint32_t attributes) { return (attributes & 0x18) == 0x18; }
inline bool i386_is_data(uint32_t attributes) { return (attributes & 0x18) == 0x10; }
inline bool i386_conforming(uint32_t attributes) { return (attributes & 0x04) != 0; }
// The selector's index lies past its table (LDT when TI is set, else GDT).
inline bool i386_past_table_limit(const i386_state* s, uint32_t selector) {
    uint32_t index = selector & 0xFFF8u;
    return (selector & 4) ? index > s->ldt_seg.limit : index > s->gdt_limit;
}
