// Shift and rotate routines of the i386 core. `modrm` selects the operation (reg field) and the
// cost column (below 0xC0: memory form); `value` is the operand, `count` the masked count 0-31.
// Each writes the flags, charges the cost and returns the result; the caller stores it.
#pragma once

#include "Emulator/i386/i386.h"

uint32_t i386_shift_rotate8(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);
uint32_t i386_shift_rotate16(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);
uint32_t i386_shift_rotate32(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);
