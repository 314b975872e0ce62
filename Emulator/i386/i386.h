// Intel 80386 interpreter core: state record, life cycle and the helpers every instruction
// handler uses (fetch, cost charging, linear memory, stack, flags, exceptions).
//
// Handlers: `void h(i386_state*)`, called after the run loop (or a prefix) has fetched the opcode
// byte into `opcode`. A handler fetches its ModR/M byte, SIB, displacement and immediates with
// i386_fetch_*, forms memory operands with modrm_to_EA (or i386_modrm_address in i386_ops.h),
// accesses memory through i386_read*/i386_write* (which split unaligned accesses as the bus does)
// and charges its cost by index with i386_charge, as its last step. After raising an exception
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

#include "Emulator/common/StateStream.h"

struct i386_state;

typedef void (*i386_handler)(i386_state*);

// Segment indices.
enum { I386_ES = 0, I386_CS = 1, I386_SS = 2, I386_DS = 3, I386_FS = 4, I386_GS = 5 };
// General registers in encoding order.
enum { I386_EAX = 0, I386_ECX, I386_EDX, I386_EBX, I386_ESP, I386_EBP, I386_ESI, I386_EDI };

struct i386_segment {
    uint16_t selector;
    uint16_t attributes;  // access byte in bits 0-7, G/D/0/AVL nibble in bits 12-15
    uint32_t base;
    uint32_t limit;       // in bytes (page-granular limits stored expanded)
    uint32_t is32;
};

struct i386_sys_segment {
    uint16_t selector;
    uint16_t attributes;
    uint32_t base;
    uint32_t limit;
};

// The coprocessor block: carried by the state stream only.
struct i386_fpu_block {
    uint8_t slot[8][8];
    uint16_t word16[3];
    uint64_t word64[2];
    uint16_t word16b;
    uint32_t word32;
};

// Plain board RAM the core reads and writes itself instead of calling the board: byte a lives at
// base[a - first] for first <= a < first + count. Each access width keeps one address that the
// board still wants to see through its callback (skip_read/skip_write, indexed 0, 1, 2 for byte,
// word, doubleword; an address outside the window skips nothing). count 0: no window.
struct i386_direct_ram {
    uint8_t* base;
    uint32_t first;
    uint32_t count;
    uint32_t skip_read[3];
    uint32_t skip_write[3];
};

struct i386_state {
    uint32_t gpr[8];
    i386_segment seg[6];
    uint32_t eip;
    // insn_eip sits between eip and fetch_linear: the two counters every fetch advances stay
    // apart, so each advance compiles to one add in memory.
    uint32_t insn_eip;
    uint32_t fetch_linear;
    uint32_t eflags_keep;
    uint32_t eflags_keep_mask;
    uint8_t cf, df, sf, of, zf, pf, af, iflag, tf, iopl_low, iopl_high, nt;
    uint8_t cpl;
    uint8_t cs_far_loaded;
    uint8_t sti_pending;
    uint32_t cr[5];
    uint32_t dr[8];
    uint32_t testreg[8];
    uint32_t gdt_base;
    uint16_t gdt_limit;
    uint32_t idt_base;
    uint16_t idt_limit;
    i386_sys_segment task_seg;
    i386_sys_segment ldt_seg;
    uint32_t halted;
    uint32_t operand32;
    uint32_t address32;
    uint32_t override_on;
    uint32_t override_seg;
    int32_t cycles_left;
    int32_t cycles_slice;
    uint8_t opcode;
    uint8_t irq_line;
    // Transient, never in the state block. An NMI raised while an instruction runs (from a board
    // callback) waits in nmi_pending for the next instruction boundary; in_run marks that time.
    // fault_reset: a triple fault reset the core inside the current delivery, so the error codes
    // its callers still hold are not pushed onto the fresh reset stack.
    uint8_t nmi_pending;
    uint8_t in_run;
    uint8_t fault_reset;

    // Callbacks installed by the board.
    int (*irq_ack)(int line);
    uint32_t (*read_byte)(uint32_t address);
    uint32_t (*read_word)(uint32_t address);
    uint32_t (*read_dword)(uint32_t address);
    void (*write_byte)(uint32_t address, uint32_t value);
    void (*write_word)(uint32_t address, uint32_t value);
    void (*write_dword)(uint32_t address, uint32_t value);
    uint32_t (*spare_read_byte)(uint32_t address);
    uint32_t (*spare_read_word)(uint32_t address);
    uint32_t (*spare_read_dword)(uint32_t address);
    uint32_t (*port_in_byte)(uint32_t port);
    uint32_t (*port_in_word)(uint32_t port);
    uint32_t (*port_in_dword)(uint32_t port);
    void (*port_out_byte)(uint32_t port, uint32_t value);
    void (*port_out_word)(uint32_t port, uint32_t value);
    void (*port_out_dword)(uint32_t port, uint32_t value);
    // Board RAM the core may access without the callbacks (see i386_set_direct_ram).
    i386_direct_ram direct;

    uint32_t ident[7];
    uint64_t total_cycles;
    i386_fpu_block fpu;

    i386_handler op_table16[256];
    i386_handler op_table32[256];
    i386_handler op0f_table16[256];
    i386_handler op0f_table32[256];
    i386_handler* cur_table;
    i386_handler* cur_table0f;
    const uint8_t* cost_prot;
    const uint8_t* cost_real;
    // The column for the current mode (cost_prot when CR0.PE is set): chosen when a slice starts
    // and whenever CR0 is written, so charging needs no mode test.
    const uint8_t* cost;
    // The current fetch region (see i386_fetch_region), a cache of the board's answer: a byte at
    // linear a is in it when a - fetch_first < fetch_count, and is then fetch_base[a - fetch_first];
    // fetch_count is 0 when there is none, so the test needs no separate check of the base (a
    // 4-GiB region counts 2^32).
    const uint8_t* fetch_base;
    uint32_t fetch_first;
    uint64_t fetch_count;
};

// ---- Opcode registration --------------------------------------------------------------------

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

// ---- Board interface -----------------------------------------------------------------------

// The code-fetch seam. The board answers a linear address with the bounds first..last of the
// whole board region that holds it and a pointer p to the region's first byte (p[a - first] is the
// code byte at linear address a), or p = null when no code lies there. Offsets, not a pointer
// biased by the region's address, so nothing points outside a host buffer. The core never reads
// p outside the region.
struct i386_fetch_region {
    const uint8_t* base;
    uint32_t first;
    uint32_t last;
};
typedef i386_fetch_region (*i386_fetch_base_fn)(uint32_t address);
// Set by the board (to an adapter of korunspi_get_fetch_base) or by a test; null means no code.
extern i386_fetch_base_fn i386_fetch_provider;

void i386_init(i386_state* s);
void i386_reset(i386_state* s);
void i386_run(i386_state* s, int32_t budget);
void i386_set_irq_line(i386_state* s, int line, int value);
uint32_t i386_get_pc(i386_state* s);
// Write / read the 700-byte block at the stream's cursor and move past it. A short block or a
// field out of range is refused: false, the record unchanged and the reader failed.
void i386_save_state(const i386_state* s, StateWriter& w);
bool i386_load_state(i386_state* s, StateReader& r);
void i386_end(i386_state* s);

enum { I386_STATE_SIZE = 700, I386_NMI_LINE = 4096 };

// ---- Process-wide tables -------------------------------------------------------------------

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

// ---- Handler helpers -----------------------------------------------------------------------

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

// Sets the direct RAM window (count 0 removes it); see i386_direct_ram. i386_reset clears it.
void i386_set_direct_ram(i386_state* s, const i386_direct_ram& window);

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

// EFLAGS is only ever assembled or split here.
uint32_t i386_compose_eflags(const i386_state* s);
void i386_decompose_eflags(i386_state* s, uint32_t value);

// ---- Addressing (i386_addressing.cpp) ------------------------------------------------------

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

// ---- Descriptors and interrupts (i386_protected.cpp) ---------------------------------------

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

// ---- Shared handlers ----------------------------------------------------------------------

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
