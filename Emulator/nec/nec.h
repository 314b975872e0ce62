// NEC V30 CPU core: one plain record per CPU, driven by the board through free functions.
#pragma once

#include <cstdint>

#include "Emulator/common/StateStream.h"

struct nec_state;

typedef uint8_t (*nec_read_byte_fn)(uint32_t address);
typedef void (*nec_write_byte_fn)(uint32_t address, uint8_t value);
typedef uint16_t (*nec_read_word_fn)(uint32_t address);
typedef void (*nec_write_word_fn)(uint32_t address, uint16_t value);
typedef uint8_t (*nec_port_in_byte_fn)(uint32_t port);
typedef void (*nec_port_out_byte_fn)(uint32_t port, uint8_t value);
typedef uint16_t (*nec_port_in_word_fn)(uint32_t port);
typedef void (*nec_port_out_word_fn)(uint32_t port, uint16_t value);
typedef int (*nec_irq_ack_fn)(nec_state* state, int line);
// Returns p such that p[a] is the code byte at linear address a for every a of the memory region
// holding the given address, or null when no region holds it.
typedef const uint8_t* (*nec_fetch_base_fn)(uint32_t address);
// Same, and also stores the region's first and last linear address.
typedef const uint8_t* (*nec_fetch_region_fn)(uint32_t address, uint32_t* first, uint32_t* last);

enum {
    NEC_INPUT_LINE_IRQ = 0,
    NEC_INPUT_LINE_POLL = 20,
    NEC_INPUT_LINE_NMI = 4096,
};

enum { NEC_CPU_V33 = 0, NEC_CPU_V30 = 8, NEC_CPU_V20 = 16 };

// Size of the block written by nec_save_state.
enum { NEC_STATE_SIZE = 93 };

struct nec_state {
    uint16_t regs[8];   // AW CW DW BW SP BP IX IY
    uint16_t sregs[4];  // ES CS SS DS
    uint16_t ip;

    // Flag carriers: each flag is derived from its carrier when read. They sit between fields an
    // instruction does not store, so each is written with one plain store (adjacent ones would be
    // packed through vector registers first, which costs more than it saves).
    int32_t sign_val;     // SF = negative
    uint32_t nmi_state;
    uint32_t aux_val;     // AF = non-zero
    uint32_t irq_state;
    uint32_t over_val;    // OF = non-zero
    uint32_t poll_state;
    uint32_t zero_val;    // ZF = zero
    uint32_t cpu_type;
    uint32_t carry_val;   // CF = non-zero
    uint32_t prefix_base;
    uint32_t parity_val;  // PF = parity of the low byte

    uint8_t trap_flag;
    uint8_t int_flag;
    uint8_t dir_flag;
    uint8_t mode_flag;

    uint32_t pending_irq;  // bit 0 INT line, bit 1 NMI

    uint8_t no_interrupt;
    uint8_t halted;
    // Always zero: completes the eight bytes from pending_irq that the run loop tests in one load.
    uint8_t zero_pad[2];

    int32_t cycles_left;

    uint8_t prefetch_size;
    uint8_t prefetch_cycles;
    // Bytes in the queue; negative while an instruction takes more bytes than it held. Saved as a
    // signed byte (between steps it is 0-6); held wider so that no prefix chain can wrap it.
    int32_t prefetch_count;

    uint8_t seg_prefix;

    nec_read_byte_fn spare_read_byte_1;
    nec_read_byte_fn spare_read_byte_2;
    nec_read_byte_fn read_byte;
    nec_write_byte_fn write_byte;
    nec_read_word_fn read_word;
    nec_write_word_fn write_word;
    nec_port_in_byte_fn port_in_byte;
    nec_port_out_byte_fn port_out_byte;
    nec_port_in_word_fn port_in_word;
    nec_port_out_word_fn port_out_word;
    nec_irq_ack_fn irq_ack;

    uint32_t irq_vector;

    nec_fetch_base_fn get_fetch_base;
    const uint8_t* fetch_base;

    // Optional: when set it is asked instead of get_fetch_base and also tells the region's bounds;
    // it returns a pointer to the region's first byte (the byte at linear *first), so no pointer
    // is ever biased outside a host buffer. With get_fetch_base alone (p[a] is the byte at a) the
    // core trusts the pointer only within the 4 KB page it was asked for. Code bytes outside the
    // trusted range are read through read_byte, so the core never reads past a host buffer.
    nec_fetch_region_fn get_fetch_region;
    // Trusted linear range fetch_first .. fetch_first + fetch_span; the byte at linear a in it is
    // fetch_base[a - fetch_first].
    uint32_t fetch_first;
    uint32_t fetch_span;

    // Transient within one run-loop step (always 0 between steps): single-step request of POPF/IRET.
    uint8_t trap_request;
    // Empty the queue after this step (a control transfer). Beside trap_request so that the run
    // loop tests both with one load.
    uint8_t prefetch_reset;
    uint8_t trap_charge;

    // Plain memory the core reads and writes itself instead of calling the board, per 4 KB page of
    // the 1 MB space: byte a of a mapped page is read_page[a >> 12][a & 0xFFF] (and likewise for
    // writes). Null pages, and words that cross a page's end, go through the callbacks. Set with
    // nec_map_direct; nec_init clears them, nec_reset keeps them.
    const uint8_t* read_page[256];
    uint8_t* write_page[256];
};

void nec_build_tables();
void nec_init(nec_state* state);
void nec_reset(nec_state* state);
void nec_run(nec_state* state, int cycles);
void nec_set_irq_line(nec_state* state, int line, int level);
uint32_t nec_get_pc(const nec_state* state);
int nec_default_irq_ack(nec_state* state, int line);

// Write / read the 93-byte little-endian block at the stream's cursor and move past it.
// nec_load_state refuses a short block, and prints a line for a field out of range; a refused
// block changes nothing, returns false and fails the reader.
void nec_save_state(const nec_state* state, StateWriter& w);
bool nec_load_state(nec_state* state, StateReader& r);

// Maps [first, first + size) of the 1 MB space to host memory: byte a at read[a - first] for reads
// and write[a - first] for writes (null: that direction keeps the callbacks). Only for memory whose
// accesses have no side effect on the board. first and size must be whole 4 KB pages within 1 MB;
// returns false and maps nothing otherwise.
bool nec_map_direct(nec_state* state, uint32_t first, uint32_t size, const uint8_t* read, uint8_t* write);

// Flags word as PUSHF pushes it.
uint16_t nec_get_flags(const nec_state* state);
// Sets every flag from a flags word as POPF takes it (the mode flag from bit 15).
void nec_set_flags(nec_state* state, uint16_t flags);
