// Z80 sound processor core: plain state record plus free functions.
// A board allocates one z80_state (zero-filled), calls z80_init, installs its memory callbacks,
// calls z80_reset and then z80_run once per time slice. Everything runs on the emulation thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Emulator/common/StateStream.h"
#include "Emulator/z80/z80_cycles.h"

// A 16-bit register kept in a 32-bit word: low register in the lowest byte, high register in the
// next one, upper 16 bits zero. The host is little-endian.
union z80_word {
    uint32_t d;
    struct {
        uint16_t l, h;
    } w;
    struct {
        uint8_t l, h, h2, h3;
    } b;
};
static_assert(sizeof(z80_word) == 4, "register word is 32 bits");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the Z80 register words assume a little-endian host"
#endif

struct z80_state;

typedef uint8_t (*z80_read_fn)(uint32_t address);
typedef void (*z80_write_fn)(uint32_t address, uint8_t value);
typedef uint8_t (*z80_vector_fn)(z80_state* state);

// Flag bits of F.
enum : uint8_t {
    Z80_SF = 0x80,
    Z80_ZF = 0x40,
    Z80_YF = 0x20,
    Z80_HF = 0x10,
    Z80_XF = 0x08,
    Z80_PF = 0x04,
    Z80_VF = 0x04,
    Z80_NF = 0x02,
    Z80_CF = 0x01,
};

// Input line numbers of z80_set_line.
enum : int {
    Z80_LINE_NMI = 4096,
    Z80_LINE_IRQ = 8192,
};

struct z80_state {
    uint32_t prev_pc;
    z80_word pc, sp, af, bc, de, hl, ix, iy, memptr;
    z80_word af_alt, bc_alt, de_alt, hl_alt;
    uint8_t r;
    uint8_t r_bit7;
    uint8_t iff1, iff2;
    uint8_t halted;
    uint8_t interrupt_mode;
    uint8_t i;
    uint8_t nmi_line;
    uint8_t nmi_pending;
    uint8_t irq_line;
    uint32_t line0_value, line1_value;
    uint8_t ei_delay;
    uint32_t effective_address;
    z80_read_fn read_memory;
    z80_write_fn write_memory;
    z80_read_fn fetch_opcode;
    z80_read_fn fetch_argument;
    z80_read_fn read_port;    // unset: reads 0xFF
    z80_write_fn write_port;  // unset: writes are dropped
    int32_t cycles_left;
    uint8_t spare_byte;
    const uint8_t* cycles_main;
    const uint8_t* cycles_cb;
    const uint8_t* cycles_ed;
    const uint8_t* cycles_index;
    const uint8_t* cycles_index_cb;
    const uint8_t* cycles_extra;
    z80_vector_fn irq_vector_callback;
    uint8_t irq_vector;
    // Optional direct fetch, set with z80_map_fetch: for the 1 KB page at k * 1024, entry k is the
    // host address of its first byte minus k * 1024 (so entry + address locates a byte), and
    // opcode and argument fetches there read host memory instead of calling fetch_opcode /
    // fetch_argument. Zero entries (all of them after z80_init) keep the callbacks.
    uintptr_t fetch_page[64];
    uint32_t fetch_pages_mapped;  // non-zero entries of fetch_page
};

// Size of one processor's record in the state stream.
constexpr size_t Z80_STATE_STREAM_SIZE = 88;

// Shared flag tables (process-wide; built by the first z80_init, large ones freed by z80_end).
extern uint8_t z80_flags_sz[256];
extern uint8_t z80_flags_bit[256];
extern uint8_t z80_flags_szp[256];
extern uint8_t z80_flags_inc[256];
extern uint8_t z80_flags_dec[256];
extern uint8_t* z80_flags_add;  // (carry_in << 16) | (old << 8) | new, 2 x 65536 entries
extern uint8_t* z80_flags_sub;

// T-state tables (z80_cycles_main, _cb, _ed, _index, _index_cb, _extra): z80_cycles.h.

void z80_init(z80_state* state);
void z80_reset(z80_state* state);
// The same reset ordered by guest code (the sequel board's i386 resets the Z80 at will): its
// line is a guest-triggered log line, limited as those are.
void z80_guest_reset(z80_state* state);
void z80_end();
void z80_run(z80_state* state, int32_t cycles);
void z80_set_line(z80_state* state, int line, uint32_t value);
uint8_t z80_default_irq_vector(z80_state* state);

// Lets opcode and argument fetches in [first, first + size) read host[0 .. size) directly, or
// gives the range back to the callbacks when host is null. first and size are multiples of 1024
// inside 0..0x10000 (anything else is refused and returns false). Only for memory whose reads
// have no side effects and equal what fetch_opcode / fetch_argument would return; a board that
// switches a bank maps the range again in the same write callback.
bool z80_map_fetch(z80_state* state, uint32_t first, uint32_t size, const uint8_t* host);

// Read or write the 88-byte record at the stream's cursor and move past it; the last three bytes
// are padding, neither written nor read. A short stream is refused (false, record unchanged).
bool z80_load_state(z80_state* state, StateReader& r);
void z80_save_state(const z80_state* state, StateWriter& w);
