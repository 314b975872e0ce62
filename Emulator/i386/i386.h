// Intel 80386 interpreter core, as a board or a test drives it: the state record, the life cycle,
// the state block, the code-fetch seam and the direct RAM window. What the instruction handlers
// share among themselves is in i386_internal.h.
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

// Sets the direct RAM window (count 0 removes it); see i386_direct_ram. i386_reset clears it.
void i386_set_direct_ram(i386_state* s, const i386_direct_ram& window);

// EFLAGS is only ever assembled or split here.
uint32_t i386_compose_eflags(const i386_state* s);
void i386_decompose_eflags(i386_state* s, uint32_t value);
