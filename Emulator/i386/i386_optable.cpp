// The opcode families that i386_reset loads into the handler tables, in order (a later family
// overrides an earlier one for the same slot). Each i386_ops_*.cpp exports one family; add it
// here to register its handlers.
#include "Emulator/i386/i386_internal.h"

extern const i386_opcode_family i386_ops_alu_family;
extern const i386_opcode_family i386_ops_stack_family;
extern const i386_opcode_family i386_ops_move_family;
extern const i386_opcode_family i386_ops_string_family;
extern const i386_opcode_family i386_ops_shift_family;
extern const i386_opcode_family i386_ops_unary_family;
extern const i386_opcode_family i386_ops_control_family;
extern const i386_opcode_family i386_ops_misc_family;
extern const i386_opcode_family i386_ops_0f_family;
extern const i386_opcode_family i386_ops_bit_family;
extern const i386_opcode_family i386_ops_system_family;

const i386_opcode_family* const i386_opcode_families[] = {
    &i386_ops_alu_family,
    &i386_ops_stack_family,
    &i386_ops_move_family,
    &i386_ops_string_family,
    &i386_ops_shift_family,
    &i386_ops_unary_family,
    &i386_ops_control_family,
    &i386_ops_misc_family,
    &i386_ops_0f_family,
    &i386_ops_bit_family,
    &i386_ops_system_family,
};
const size_t i386_opcode_family_count = sizeof(i386_opcode_families) / sizeof(i386_opcode_families[0]);
