// Internals shared by the i386 core's instruction files: the handler conventions and every helper
// they use (fetch, cost charging, linear memory, stack, flags, operands, addressing, exceptions,
// protected-mode routines). Boards use i386.h only.
//
// Handlers: `void h(i386_state*)`, called after the run loop (or a prefix) has fetched the opcode
// byte into `opcode`. A handler fetches its ModR/M byte, SIB, displacement and immediates with
// i386_fetch_*, forms memory operands with modrm_to_EA (or i386_modrm_address), accesses memory
// through i386_read*/i386_write* (which split unaligned accesses as the bus does) and charges its
// cost by index with i386_charge, as its last step. After raising an exception
// (i386_raise_fault, i386_raise_fault_code, i386_enter_interrupt) it returns at once.
//
// Registration: each i386_ops_*.cpp exports one i386_opcode_family (an array of
// i386_opcode_entry: opcode, I386_OP_VALID [| I386_OP_0F], 16-bit handler, 32-bit handler) and
// lists it in i386_optable.cpp; i386_reset loads the families into the four handler tables.
// Slots nobody fills keep i386_invalid_opcode. Prefix bytes (26 2E 36 3E 64 65 66 67 F0 F2 F3)
// all go to i386_prefix, which decodes a whole prefix run in one loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Emulator/i386/i386.h"

// ---- Opcode registration -----------------------------------------------------------------------

enum : uint32_t { I386_OP_VALID = 1u, I386_OP_0F = 0x80000000u };

struct i386_opcode_entry {
    uint8_t opcode;
    uint32_t flags;  // I386_OP_VALID, plus I386_OP_0F for the two-byte page
    i386_handler handler16;
    i386_handler handler32;
};

struct i386_opcode_family {
    const i386_opcode_entry* entries;
    size_t count;
};

// Family lists, defined in i386_optable.cpp.
extern const i386_opcode_family* const i386_opcode_families[];
extern const size_t i386_opcode_family_count;

// ---- Process-wide tables -----------------------------------------------------------------------

extern uint32_t i386_parity[256];
// Per ModR/M byte: reg field as 8-bit byte position, 16-bit half index, 32-bit index; then rm.
struct i386_modrm_regs {
    int reg8, reg16, reg32, rm8, rm16, rm32;
};
extern i386_modrm_regs i386_modrm_map[256];

// Cost table (i386_cycles.cpp): 242 indices, real and protected columns.
enum { I386_COST_COUNT = 242, I386_COST_ARRAY = 318 };
extern const uint8_t i386_cost_real_table[I386_COST_ARRAY];
extern const uint8_t i386_cost_prot_table[I386_COST_ARRAY];

// ---- Handler helpers ---------------------------------------------------------------------------

void i386_refresh_fetch(i386_state* s);
// Asks the board for the region of `address` unconditionally (reset, state load).
void i386_lookup_fetch_region(i386_state* s, uint32_t address);
uint8_t i386_fetch_slow(i386_state* s);  // byte outside the current fetch region
// Operands that do not lie wholly inside the region: byte by byte, so a region edge behaves
// exactly as single fetches do. Out of line, so the handlers' fast paths stay small.
uint16_t i386_fetch_word_slow(i386_state* s);
uint32_t i386_fetch_dword_slow(i386_state* s);

inline uint8_t i386_fetch_byte(i386_state* s) {
    uint32_t a = s->fetch_linear;
    const uint32_t o = a - s->fetch_first;
    uint8_t v = uint64_t(o) < s->fetch_count ? s->fetch_base[o] : i386_fetch_slow(s);
    s->eip++;
    s->fetch_linear++;
    return v;
}
// Wider fetches take all their bytes at once when the whole operand lies inside the region.
inline uint16_t i386_fetch_word(i386_state* s) {
    uint32_t a = s->fetch_linear;
    const uint32_t o = a - s->fetch_first;
    if (uint64_t(o) + 1 < s->fetch_count) {
        const uint8_t* base = s->fetch_base + o;
        s->eip += 2;
        s->fetch_linear = a + 2;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint16_t v;
        __builtin_memcpy(&v, base, 2);
        return v;
#else
        return uint16_t(base[0] | base[1] << 8);
#endif
    }
    return i386_fetch_word_slow(s);
}
inline uint32_t i386_fetch_dword(i386_state* s) {
    uint32_t a = s->fetch_linear;
    const uint32_t o = a - s->fetch_first;
    if (uint64_t(o) + 3 < s->fetch_count) {
        const uint8_t* base = s->fetch_base + o;
        s->eip += 4;
        s->fetch_linear = a + 4;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint32_t v;
        __builtin_memcpy(&v, base, 4);
        return v;
#else
        return uint32_t(base[0]) | uint32_t(base[1]) << 8 | uint32_t(base[2]) << 16 |
               uint32_t(base[3]) << 24;
#endif
    }
    return i386_fetch_dword_slow(s);
}

// Offset (0..0xFFFF) and default segment of a 16-bit address form (modrm < 0xC0), its
// displacement fetched. The segment override is the caller's.
__attribute__((always_inline)) inline uint32_t i386_ea16(i386_state* s, uint8_t modrm, int* segment) {
    const int mod = modrm >> 6;
    const uint32_t* r = s->gpr;
    uint32_t ea;
    int sg = I386_DS;
    switch (modrm & 7) {
    case 0: ea = r[I386_EBX] + r[I386_ESI]; break;
    case 1: ea = r[I386_EBX] + r[I386_EDI]; break;
    case 2: ea = r[I386_EBP] + r[I386_ESI]; sg = I386_SS; break;
    case 3: ea = r[I386_EBP] + r[I386_EDI]; sg = I386_SS; break;
    case 4: ea = r[I386_ESI]; break;
    case 5: ea = r[I386_EDI]; break;
    case 6:
        if (mod == 0) {
            ea = i386_fetch_word(s);
        } else {
            ea = r[I386_EBP];
            sg = I386_SS;
        }
        break;
    default: ea = r[I386_EBX]; break;
    }
    // Sums are taken modulo 2^16 at the end, which equals summing the 16-bit halves.
    if (mod == 1) ea += uint32_t(int32_t(int8_t(i386_fetch_byte(s))));
    else if (mod == 2) ea += i386_fetch_word(s);
    *segment = sg;
    return ea & 0xFFFF;
}

inline void i386_select_cost(i386_state* s) {
    s->cost = (s->cr[0] & 1) ? s->cost_prot : s->cost_real;
}
// Cost of an index in the column CR0.PE names now.
inline uint8_t i386_cost(const i386_state* s, int index) {
    return (s->cr[0] & 1) ? s->cost_prot[index] : s->cost_real[index];
}
// Handlers charge from the selected column.
inline void i386_charge(i386_state* s, int index) { s->cycles_left -= s->cost[index]; }

inline void i386_select_tables(i386_state* s) {
    if (s->operand32) {
        s->cur_table = s->op_table32;
        s->cur_table0f = s->op0f_table32;
    } else {
        s->cur_table = s->op_table16;
        s->cur_table0f = s->op0f_table16;
    }
}

// Registers through the ModR/M map: byte position p = 4 * register + byte, half index h = 2 * r.
inline uint8_t i386_get_reg8(const i386_state* s, int pos) {
    return uint8_t(s->gpr[pos >> 2] >> ((pos & 3) * 8));
}
inline void i386_set_reg8(i386_state* s, int pos, uint32_t v) {
    int sh = (pos & 3) * 8;
    uint32_t& r = s->gpr[pos >> 2];
    r = (r & ~(0xFFu << sh)) | ((v & 0xFFu) << sh);
}
inline uint16_t i386_get_reg16(const i386_state* s, int half) { return uint16_t(s->gpr[half >> 1]); }
inline void i386_set_reg16(i386_state* s, int half, uint32_t v) {
    uint32_t& r = s->gpr[half >> 1];
    r = (r & 0xFFFF0000u) | (v & 0xFFFFu);
}

// The memory helpers sit on every handler's path; keep them in the handler.
#define I386_HOT __attribute__((always_inline))


// True when the whole `width`-byte access at a lies in the direct window and is not the width's
// skipped address.
I386_HOT inline bool i386_direct_hit(const i386_state* s, uint32_t a, uint32_t width, uint32_t skip) {
    return uint64_t(a - s->direct.first) + width <= s->direct.count && a != skip;
}
I386_HOT inline uint32_t i386_direct_load(const i386_state* s, uint32_t a, int width) {
    const uint8_t* p = s->direct.base + (a - s->direct.first);
    uint32_t v = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    __builtin_memcpy(&v, p, size_t(width));
#else
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
#endif
    return v;
}
I386_HOT inline void i386_direct_store(i386_state* s, uint32_t a, uint32_t v, int width) {
    uint8_t* p = s->direct.base + (a - s->direct.first);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    __builtin_memcpy(p, &v, size_t(width));
#else
    for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
#endif
}

// Linear memory. Null callbacks (no board installed) read all ones and drop writes. Only the
// aligned access that hits the direct window is inline; the board callbacks and the byte-wise
// split of unaligned accesses are out of line (i386.cpp), in the same order as ever.
uint8_t i386_read8_bus(i386_state* s, uint32_t a);
void i386_write8_bus(i386_state* s, uint32_t a, uint32_t v);
uint16_t i386_read16_bus(i386_state* s, uint32_t a);
void i386_write16_bus(i386_state* s, uint32_t a, uint32_t v);
uint32_t i386_read32_bus(i386_state* s, uint32_t a);
void i386_write32_bus(i386_state* s, uint32_t a, uint32_t v);

I386_HOT inline uint8_t i386_read8(i386_state* s, uint32_t a) {
    if (i386_direct_hit(s, a, 1, s->direct.skip_read[0])) return uint8_t(i386_direct_load(s, a, 1));
    return i386_read8_bus(s, a);
}
I386_HOT inline void i386_write8(i386_state* s, uint32_t a, uint32_t v) {
    if (i386_direct_hit(s, a, 1, s->direct.skip_write[0])) {
        i386_direct_store(s, a, v & 0xFF, 1);
        return;
    }
    i386_write8_bus(s, a, v);
}
I386_HOT inline uint16_t i386_read16(i386_state* s, uint32_t a) {
    if (!(a & 1) && i386_direct_hit(s, a, 2, s->direct.skip_read[1]))
        return uint16_t(i386_direct_load(s, a, 2));
    return i386_read16_bus(s, a);
}
I386_HOT inline void i386_write16(i386_state* s, uint32_t a, uint32_t v) {
    if (!(a & 1) && i386_direct_hit(s, a, 2, s->direct.skip_write[1])) {
        i386_direct_store(s, a, v & 0xFFFF, 2);
        return;
    }
    i386_write16_bus(s, a, v);
}
I386_HOT inline uint32_t i386_read32(i386_state* s, uint32_t a) {
    if (!(a & 3) && i386_direct_hit(s, a, 4, s->direct.skip_read[2])) return i386_direct_load(s, a, 4);
    return i386_read32_bus(s, a);
}
I386_HOT inline void i386_write32(i386_state* s, uint32_t a, uint32_t v) {
    if (!(a & 3) && i386_direct_hit(s, a, 4, s->direct.skip_write[2])) {
        i386_direct_store(s, a, v, 4);
        return;
    }
    i386_write32_bus(s, a, v);
}

// Ports. Null callbacks read all ones and ignore writes.
inline uint32_t i386_in8(i386_state* s, uint32_t p) {
    return s->port_in_byte ? (s->port_in_byte(p) & 0xFF) : 0xFF;
}
inline uint32_t i386_in16(i386_state* s, uint32_t p) {
    return s->port_in_word ? (s->port_in_word(p) & 0xFFFF) : 0xFFFF;
}
inline uint32_t i386_in32(i386_state* s, uint32_t p) {
    return s->port_in_dword ? s->port_in_dword(p) : 0xFFFFFFFFu;
}
inline void i386_out8(i386_state* s, uint32_t p, uint32_t v) {
    if (s->port_out_byte) s->port_out_byte(p, v & 0xFF);
}
inline void i386_out16(i386_state* s, uint32_t p, uint32_t v) {
    if (s->port_out_word) s->port_out_word(p, v & 0xFFFF);
}
inline void i386_out32(i386_state* s, uint32_t p, uint32_t v) {
    if (s->port_out_dword) s->port_out_dword(p, v);
}

// Stack: pointer width from SS.is32, value width from the caller.
inline uint32_t i386_stack_pointer(const i386_state* s) {
    return s->seg[I386_SS].is32 ? s->gpr[I386_ESP] : (s->gpr[I386_ESP] & 0xFFFF);
}
inline void i386_stack_adjust(i386_state* s, int32_t delta) {
    if (s->seg[I386_SS].is32)
        s->gpr[I386_ESP] += uint32_t(delta);
    else
        i386_set_reg16(s, 2 * I386_ESP, s->gpr[I386_ESP] + uint32_t(delta));
}
inline void i386_push16(i386_state* s, uint32_t v) {
    i386_stack_adjust(s, -2);
    i386_write16(s, s->seg[I386_SS].base + i386_stack_pointer(s), v);
}
inline void i386_push32(i386_state* s, uint32_t v) {
    i386_stack_adjust(s, -4);
    i386_write32(s, s->seg[I386_SS].base + i386_stack_pointer(s), v);
}
inline uint16_t i386_pop16(i386_state* s) {
    uint16_t v = i386_read16(s, s->seg[I386_SS].base + i386_stack_pointer(s));
    i386_stack_adjust(s, 2);
    return v;
}
inline uint32_t i386_pop32(i386_state* s) {
    uint32_t v = i386_read32(s, s->seg[I386_SS].base + i386_stack_pointer(s));
    i386_stack_adjust(s, 4);
    return v;
}

// ---- Addressing (i386_addressing.cpp) ----------------------------------------------------------

// Decodes the memory form of a ModR/M byte (fetching SIB and displacement). A register form is
// a handler fault: it prints the message, raises the invalid-opcode exception and returns false;
// the handler must then return at once.
bool modrm_to_EA(i386_state* s, uint8_t modrm, uint32_t* offset, int* segment);
// Convenience: linear address of a memory operand (only when modrm < 0xC0 was checked).
inline uint32_t i386_ea_linear(const i386_state* s, int segment, uint32_t offset) {
    return s->seg[segment].base + offset;
}
void load_far_pointer32(i386_state* s, int segment);
void load_far_pointer16(i386_state* s, int segment);
void i386_rep_prefix(i386_state* s, int repne);
void i386_string_in(i386_state* s, int size);
void i386_string_out(i386_state* s, int size);
void i386_decimal_adjust(i386_state* s, int direction);

// ---- Descriptors and interrupts (i386_protected.cpp) -------------------------------------------

void i386_fetch_descriptor(i386_state* s, i386_segment* record);
void i386_reload_segment(i386_state* s, int index);
// Delivers an interrupt or exception (real mode here; protected mode in
// i386_enter_interrupt_protected).
void i386_enter_interrupt(i386_state* s, int vector, int return_to_next, int depth);
void i386_enter_interrupt_protected(i386_state* s, int vector, int return_to_next, int depth);
// Raises a fault (return address insn_eip); with an error code, pushes it as 4 bytes after the
// entry, as protected-mode delivery expects.
inline void i386_raise_fault(i386_state* s, int vector) { i386_enter_interrupt(s, vector, 0, 0); }
void i386_raise_fault_code(i386_state* s, int vector, uint32_t error_code);
// Returns the core to its reset state but keeps every board callback (triple fault).
void i386_reset_keep_callbacks(i386_state* s);

// ---- Shared handlers ---------------------------------------------------------------------------

void i386_invalid_opcode(i386_state* s);
// Entry of every prefix byte (26 2E 36 3E 64 65 66 67 F0 F2 F3): decodes the prefix run in a loop.
void i386_prefix(i386_state* s);
// 0F escape.
void i386_escape_0f(i386_state* s);
// Raises #GP(0) for an instruction past the length limit (error code only in protected mode).
void i386_instruction_too_long(i386_state* s);

// The architecture's instruction-length limit, which bounds a run of prefixes.
enum { I386_MAX_INSN_LENGTH = 15 };
// Run-loop passes of one slice allowed to charge nothing before each further one costs
// I386_FREE_PASS_COST cycles (the cost of taking an interrupt).
enum { I386_FREE_PASS_LIMIT = 256, I386_FREE_PASS_COST = 2 };

// ---- Flag primitives ---------------------------------------------------------------------------

// Flag primitives of the i386 core. Each returns the result truncated to w bits (8, 16, 32) and
// stores the flag bytes eagerly. Arithmetic is done in a wider unsigned type so that carry and
// borrow come out as bit w, with no signed overflow and no shift by the full width.

inline uint32_t i386_width_mask(int w) { return w == 32 ? 0xFFFFFFFFu : ((1u << w) - 1u); }
inline uint32_t i386_msb(uint32_t v, int w) { return (v >> (w - 1)) & 1u; }

inline void i386_set_szp(i386_state* s, uint32_t res, int w) {
    res &= i386_width_mask(w);
    s->zf = res == 0;
    s->sf = uint8_t(i386_msb(res, w));
    s->pf = uint8_t(i386_parity[res & 0xFF]);
}

// Narrow widths work in 32 bits: operands below 2^w leave bit w as the carry or borrow.
inline uint32_t i386_alu_add_c(i386_state* s, uint32_t dst, uint32_t src, uint32_t carry, int w) {
    uint32_t res, cf;
    if (w < 32) {
        uint32_t wide = dst + src + carry;
        res = wide & i386_width_mask(w);
        cf = (wide >> w) & 1u;
    } else {
        uint64_t wide = uint64_t(dst) + uint64_t(src) + carry;
        res = uint32_t(wide);
        cf = uint32_t(wide >> 32) & 1u;
    }
    s->cf = uint8_t(cf);
    s->of = uint8_t(i386_msb((src ^ res) & (dst ^ res), w));
    s->af = uint8_t(((dst ^ src ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_sub_c(i386_state* s, uint32_t dst, uint32_t src, uint32_t borrow, int w) {
    uint32_t res, cf;
    if (w < 32) {
        uint32_t wide = dst - src - borrow;
        res = wide & i386_width_mask(w);
        cf = (wide >> w) & 1u;
    } else {
        uint64_t wide = uint64_t(dst) - uint64_t(src) - borrow;
        res = uint32_t(wide);
        cf = uint32_t(wide >> 32) & 1u;
    }
    s->cf = uint8_t(cf);
    s->of = uint8_t(i386_msb((dst ^ src) & (dst ^ res), w));
    s->af = uint8_t(((dst ^ src ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}

inline uint32_t i386_alu_add(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_add_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), 0, w);
}
inline uint32_t i386_alu_adc(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_add_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), s->cf & 1u, w);
}
inline uint32_t i386_alu_sub(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_sub_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), 0, w);
}
inline uint32_t i386_alu_sbb(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_sub_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), s->cf & 1u, w);
}

inline uint32_t i386_alu_logic_flags(i386_state* s, uint32_t res, int w) {
    res &= i386_width_mask(w);
    s->cf = 0;
    s->of = 0;
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_and(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst & src, w);
}
inline uint32_t i386_alu_or(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst | src, w);
}
inline uint32_t i386_alu_xor(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst ^ src, w);
}

inline uint32_t i386_alu_inc(i386_state* s, uint32_t dst, int w) {
    uint32_t m = i386_width_mask(w);
    dst &= m;
    uint32_t res = (dst + 1u) & m;
    s->of = dst == (m >> 1);
    s->af = uint8_t(((dst ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_dec(i386_state* s, uint32_t dst, int w) {
    uint32_t m = i386_width_mask(w);
    dst &= m;
    uint32_t res = (dst - 1u) & m;
    s->of = dst == ((m >> 1) + 1u);
    s->af = uint8_t(((dst ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}

// ---- Operand helpers ---------------------------------------------------------------------------

// Operand helpers for instruction handlers: register operands through the ModR/M map, memory
// operands by width. With a constant width these inline to the single access they stand for.

// The register fields straight from the ModR/M bits: r for words and doublewords, and for bytes
// the low byte of r & 3 or (r >= 4) its second byte, the same registers the ModR/M map names.
inline uint32_t i386_reg_get(const i386_state* s, uint8_t modrm, int w) {
    const uint32_t r = (modrm >> 3) & 7;
    if (w == 8) return uint8_t(s->gpr[r & 3] >> ((r >> 2) * 8));
    if (w == 16) return uint16_t(s->gpr[r]);
    return s->gpr[r];
}
inline void i386_reg_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const uint32_t r = (modrm >> 3) & 7;
    if (w == 8) i386_set_reg8(s, int((r & 3) * 4 + (r >> 2)), v);
    else if (w == 16) i386_set_reg16(s, int(2 * r), v);
    else s->gpr[r] = v;
}
// Register form (modrm >= 0xC0) only.
inline uint32_t i386_rm_get(const i386_state* s, uint8_t modrm, int w) {
    const uint32_t r = modrm & 7;
    if (w == 8) return uint8_t(s->gpr[r & 3] >> ((r >> 2) * 8));
    if (w == 16) return uint16_t(s->gpr[r]);
    return s->gpr[r];
}
inline void i386_rm_set(i386_state* s, uint8_t modrm, int w, uint32_t v) {
    const uint32_t r = modrm & 7;
    if (w == 8) i386_set_reg8(s, int((r & 3) * 4 + (r >> 2)), v);
    else if (w == 16) i386_set_reg16(s, int(2 * r), v);
    else s->gpr[r] = v;
}
inline uint32_t i386_read_w(i386_state* s, uint32_t a, int w) {
    if (w == 8) return i386_read8(s, a);
    if (w == 16) return i386_read16(s, a);
    return i386_read32(s, a);
}
inline void i386_write_w(i386_state* s, uint32_t a, int w, uint32_t v) {
    if (w == 8) i386_write8(s, a, v);
    else if (w == 16) i386_write16(s, a, v);
    else i386_write32(s, a, v);
}
inline uint32_t i386_fetch_w(i386_state* s, int w) {
    if (w == 8) return i386_fetch_byte(s);
    if (w == 16) return i386_fetch_word(s);
    return i386_fetch_dword(s);
}
inline void i386_push_w(i386_state* s, int w, uint32_t v) {
    if (w == 16) i386_push16(s, v);
    else i386_push32(s, v);
}
inline uint32_t i386_pop_w(i386_state* s, int w) {
    return w == 16 ? i386_pop16(s) : i386_pop32(s);
}
// Linear address of the memory operand of `modrm` (< 0xC0); false when an exception was raised.
// The 16-bit address forms, the bulk of real-mode code, are decoded here in the handler; the
// rest (and a register form, which modrm_to_EA reports) go through modrm_to_EA.
I386_HOT inline bool i386_modrm_address(i386_state* s, uint8_t modrm, uint32_t* linear) {
    if (modrm < 0xC0 && !s->address32) {
        int sg;
        const uint32_t ea = i386_ea16(s, modrm, &sg);
        if (s->override_on) sg = int(s->override_seg);
        *linear = s->seg[sg].base + ea;
        return true;
    }
    uint32_t off;
    int sg;
    if (!modrm_to_EA(s, modrm, &off, &sg)) return false;
    *linear = i386_ea_linear(s, sg, off);
    return true;
}

// Condition codes 0-F of Jcc, SETcc and the short branches.
// The r/m operand of `modrm`: a register, or memory at *linear (where read-modify-write forms
// store the result back). False when the address raised an exception.
I386_HOT inline bool i386_rm_read(i386_state* s, uint8_t modrm, int w, uint32_t* value, uint32_t* linear) {
    if (modrm >= 0xC0) {
        *value = i386_rm_get(s, modrm, w);
        return true;
    }
    if (!i386_modrm_address(s, modrm, linear)) return false;
    *value = i386_read_w(s, *linear, w);
    return true;
}
template <int CC>
inline bool i386_condition(const i386_state* s) {
    switch (CC) {
    case 0x0: return s->of;
    case 0x1: return !s->of;
    case 0x2: return s->cf;
    case 0x3: return !s->cf;
    case 0x4: return s->zf;
    case 0x5: return !s->zf;
    case 0x6: return s->cf || s->zf;
    case 0x7: return !s->cf && !s->zf;
    case 0x8: return s->sf;
    case 0x9: return !s->sf;
    case 0xA: return s->pf;
    case 0xB: return !s->pf;
    case 0xC: return s->sf != s->of;
    case 0xD: return s->sf == s->of;
    case 0xE: return s->zf || s->sf != s->of;
    default: return !s->zf && s->sf == s->of;
    }
}

// ---- Shift and rotate routines (i386_ops_shift.cpp) --------------------------------------------

// Shift and rotate routines of the i386 core. `modrm` selects the operation (reg field) and the
// cost column (below 0xC0: memory form); `value` is the operand, `count` the masked count 0-31.
// Each writes the flags, charges the cost and returns the result; the caller stores it.

uint32_t i386_shift_rotate8(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);
uint32_t i386_shift_rotate16(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);
uint32_t i386_shift_rotate32(i386_state* s, uint8_t modrm, uint32_t value, uint32_t count);

// ---- Protected-mode routines (i386_far_protected.cpp, i386_interrupts.cpp, i386_task.cpp) ------

// i386 protected-mode machinery beyond the segment reload: gates, task switches and the checked
// far CALL/JMP/RET/IRET routines.
//
// The instruction handlers (9A, EA, FF /3 and /5, CA, CB, CF) decode their operands, handle real
// mode (and virtual-8086 RETF) themselves and reach these routines when CR0 bit 0 is set. The
// routines charge no cycles. A failed check prints its message, raises its exception through
// i386_enter_interrupt and pushes the error code; the handler then simply returns.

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
