// Sequel board: i386 and Z80 address maps, the sound FIFOs, the code-fetch regions, and boot,
// reset and shutdown.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/common/GuestLog.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/AudioSystem.h"
#include "engine/base/GxLog.h"

// Every memory and fetch callback serves this board; while it is null, reads return 0 and writes
// do nothing.
korunspi_board* korunspi_current = nullptr;
korunspi_roms korunspi_rom;
korunspi_flags korunspi_flag;
int korunspi_mission_pause = 0;
int korunspi_stage_rewrite = 0;

namespace {

// Rows follow the game ids upward from KORUN_GAME_VYFI; korunspi_info indexes them as game minus
// KORUN_GAME_VYFI.
const korunspi_game_info kGames[3] = {
    // level    inlevel  touch    state    credits  gameover bombs    lives1  stride score
    {0x29B90, 0x29D0E, 0x29B68, 0x29B81, 0x29B7E, 0x29CFC, 0x28B8A, 0x29A81, 76, 0x29A44, 76,
     0x29A88, 0x29D14, 1810, 0x298D0, 0x203F0A, 0},
    {0x282D4, 0x2880A, 0x282B4, 0x28293, 0x28290, 0x287F8, 0x284FA, 0x284F9, 86, 0x28424, 228,
     0x2852E, 0x28824, 3130, 0x282AC, 0x204372, 0},
    {0x28970, 0x28EF6, 0, 0x28933, 0x28930, 0x28EE4, 0x29A84, 0x28B89, 120, 0x28B28, 120,
     0x28B91, 0x28F18, 2152, 0x2894C, 0x206082, 0x28B8B},
};
// Returned for unknown ids; with its idle_address at zero, the idle skip never triggers.
const korunspi_game_info kNoGame = {};

// Width 4 is a special case because shifting a 32-bit 1 by 32 is undefined. Width 1 gives 0xFF and
// width 2 gives 0xFFFF.
inline uint32_t widthMask(int width) { return width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

// On a little-endian host a guest value is the host's own layout: one load or store.
inline uint32_t loadLE(const uint8_t* p, int width) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (width == 2) { uint16_t v; std::memcpy(&v, p, 2); return v; }
    if (width == 4) { uint32_t v; std::memcpy(&v, p, 4); return v; }
#endif
    uint32_t v = 0;
    // Assembles the bytes from the highest address down, giving little-endian order on any host.
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline void storeLE(uint8_t* p, uint32_t v, int width) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (width == 2) { uint16_t h = uint16_t(v); std::memcpy(p, &h, 2); return; }
    if (width == 4) { std::memcpy(p, &v, 4); return; }
#endif
    for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Merges `width` bytes of v at byte offset off into reg (the "stored at the written offset and
// width" registers).
inline void mergeReg(uint32_t& reg, uint32_t off, uint32_t v, int width) {
    // Example: off 2, width 2, v 0x1234 gives mask 0xFFFF0000, so only the upper half of reg
    // becomes 0x1234.
    uint32_t m = widthMask(width) << (8 * off);
    reg = (reg & ~m) | ((v << (8 * off)) & m);
}

uint32_t fifoOutPop(korunspi_board* b) {
    if (b->fifo_out_read == b->fifo_out_write)
        guest_log("Sound FIFOOUT underflow at %08X\n", i386_get_pc(&b->i386));
    uint8_t v = b->fifo_out[b->fifo_out_read];
    // A ring of KORUN_FIFO_SIZE bytes; ready drops once the read index catches up with the write
    // index.
    b->fifo_out_read = (b->fifo_out_read + 1) % KORUN_FIFO_SIZE;
    if (b->fifo_out_read == b->fifo_out_write) b->fifo_out_ready = 0;
    return v;
}

uint32_t portRead(korunspi_board* b, uint32_t a, int width) {
    // Splits the address into its aligned 32-bit port and a byte lane; a byte read at 0x606 is
    // port 0x604, lane 2.
    uint32_t port = a & ~3u, off = a & 3u, mask = widthMask(width);
    switch (port) {
        case 0x418: return (b->layer_control >> (8 * off)) & mask;
        // The three scroll registers are one 12-byte array, so any width or lane reads straight
        // from it.
        case 0x420: case 0x424: case 0x428: return loadLE(b->scroll + (a - 0x420), width);
        case 0x600:
            // Acknowledges the frame interrupt that korunspi_run_frame raises.
            i386_set_irq_line(&b->i386, 0, 0);
            return mask;
        case 0x604:
            // Byte reads of the upper two lanes answer 0xFF; a halfword read at lane 2 still
            // returns the upper input bits.
            if (width == 1 && off >= 2) return 0xFF;
            return (b->player_inputs >> (8 * off)) & mask;
        case 0x608: return mask;
        case 0x60C: {
            if (off != 0) return (b->system_inputs >> (8 * off)) & mask;
            // Bit 6 of the low byte always carries the EEPROM's data-out line instead of the
            // stored input bit.
            uint32_t v = (b->system_inputs & ~0x40u) | (uint32_t(eeprom_data_out(b->eeprom) & 1) << 6);
            return v & mask;
        }
        case 0x680: return off == 0 ? fifoOutPop(b) : 0;
        // Status 3 means a byte is waiting and 1 means empty; the Z80's port 0x4009 uses the same
        // encoding.
        case 0x684: return off == 0 ? (b->fifo_out_ready ? 3 : 1) : 0;
        case 0x6DC: case 0x6E0: case 0x6E4: case 0x6E8: case 0x6EC:
            return off == 0 ? ds2404_read(b->ds2404) : 0;
        default: return 0;
    }
}

void setLayerControl(korunspi_board* b, uint32_t v) {
    // Unchanged values return early. The top bit picks between two sets of layer offsets.
    if (v == b->layer_control) return;
    b->layer_control = v;
    if (v & 0x80000000u) {
        b->mid_offset = 0x800; b->fore_offset = 0x400; b->text_offset = 0xC00;
    } else {
        b->mid_offset = 0x400; b->fore_offset = 0x200; b->text_offset = 0x600;
    }
}

void z80Upload(korunspi_board* b, uint8_t v) {
    // Bytes past 0x3FFFF are dropped, but the counter keeps advancing.
    if (b->z80_upload <= 0x3FFFF) b->z80_ram[b->z80_upload] = v;
    b->z80_upload++;
}

void z80Control(korunspi_board* b, uint32_t off, uint8_t v) {
    // At lane 0, bit 0 rewinds the upload pointer, resets the Z80 and starts it; a clear bit 0
    // stops it. At lane 2, bits 0-2 select the layer banks, bit 7 is EEPROM data in, bit 6 its
    // clock, and bit 5 its reset line, inverted.
    if (off == 0) {
        if (v & 1) {
            b->z80_upload = 0;
            // A normal step of the board's start: a tracing line, limited as guest lines are.
            if (g2d::debugLogEnabled()) guest_log("I386 >> Z80 RESET\n");
            z80_guest_reset(&b->z80);
            korunspi_flag.z80_running = 1;
        } else {
            korunspi_flag.z80_running = 0;
        }
    } else if (off == 2) {
        korunspi_set_layer_banks(b, v & 7);
        eeprom_set_data_in(b->eeprom, (v >> 7) & 1);
        eeprom_clock(b->eeprom, (v >> 6) & 1);
        eeprom_set_reset_line(b->eeprom, ((v >> 5) & 1) ^ 1);
    }
}

void portWrite(korunspi_board* b, uint32_t a, uint32_t v, int width) {
    uint32_t port = a & ~3u, off = a & 3u;
    switch (port) {
        case 0x418:
            // Narrow writes count only when they reach the top byte. They are shifted into place,
            // so the lower bytes become zero, and a halfword at lane 0 is ignored.
            if (width == 4) setLayerControl(b, v);
            else if (width == 2 && off == 2) setLayerControl(b, v << 16);
            else if (width == 1 && off == 3) setLayerControl(b, v << 24);
            break;
        case 0x41C:
            if (off == 0) korunspi_set_layer_enable(b, v & widthMask(width));
            break;
        case 0x420: case 0x424: case 0x428: storeLE(b->scroll + (a - 0x420), v, width); break;
        // Any write to a trigger port starts that DMA; the value written is unused.
        case 0x480: korunspi_tilemap_dma(b); break;
        case 0x484: korunspi_palette_dma(b); break;
        // Length and source are built up from partial writes at whatever lane and width the guest
        // uses.
        case 0x490: mergeReg(b->dma_length, off, v, width); break;
        case 0x494: mergeReg(b->dma_source, off, v, width); break;
        case 0x50C: korunspi_sprite_dma(b); break;
        case 0x560:
            // On KORUN_GAME_VYFI, only port 0x50C starts a sprite DMA.
            if (b->game != KORUN_GAME_VYFI) korunspi_sprite_dma(b);
            break;
        case 0x680:
            // A sound byte is taken from lane 0, or from a halfword written at lane 2.
            if (off == 0 || (width == 2 && off == 2)) korunspi_sound_fifo_write(b, uint8_t(v));
            break;
        case 0x688:
            if (off == 0 || width == 2) z80Upload(b, uint8_t(v));
            break;
        case 0x68C:
            if (off == 0 || off == 2) z80Control(b, off, uint8_t(v));
            break;
        case 0x6D0: if (off == 0) ds2404_reset(b->ds2404); break;
        case 0x6D4: if (off == 0) ds2404_write(b->ds2404, uint8_t(v)); break;
        case 0x6D8: if (off == 0) ds2404_clock(b->ds2404); break;
        default: break;
    }
}

// Inlined into each width's callback so the width is a constant and main RAM (tested first: the
// bulk of all traffic) becomes one load or store.
__attribute__((always_inline)) inline uint32_t i386Read(uint32_t a, int width) {
    korunspi_board* b = korunspi_current;
    if (!b) return 0;
    // One unsigned compare: addresses below KORUN_RAM_BASE wrap to huge values and fail it.
    if (a - KORUN_RAM_BASE < 0x40000 - KORUN_RAM_BASE)
        return loadLE(b->main_ram + (a - KORUN_RAM_BASE), width);
    // Below RAM, the io page comes first; addresses between KORUN_IO_SIZE and KORUN_RAM_BASE are
    // ports.
    if (a < KORUN_IO_SIZE) return loadLE(b->io_page + a, width);
    if (a < KORUN_RAM_BASE) return portRead(b, a, width);
    // The program ROM appears at 0x200000 and in the top 2 MB. The offset is masked to 21 bits and
    // aligned down to the width, so 0xFFE00003 read as a dword gives offset 0. A short ROM reads
    // 0.
    if ((a >= 0x200000 && a < 0x400000) || a >= 0xFFE00000u) {
        if (korunspi_rom.program.size() < KORUN_PROGRAM_SIZE) return 0;
        uint32_t o = (a & 0x1FFFFF) & ~uint32_t(width - 1);
        return loadLE(korunspi_rom.program.data() + o, width);
    }
    // Sound ROM window: byte reads take every fourth address (o / 4); halfword reads answer 0.
    if (a >= 0xA00000 && a < 0x1400000) {
        uint32_t o = a - 0xA00000;
        const std::vector<uint8_t>& rom = b->sound_rom;
        if (width == 1) {
            uint32_t i = o / 4;
            return i < rom.size() ? rom[i] : 0;
        }
        if (width == 4) {
            // Beyond the image the window answers 0.
            if (o < 0x100000) {
                // In the first MB, dword reads return 16 bits from twice the offset.
                uint32_t i = 2 * o;
                return i + 1 < rom.size() ? uint32_t(rom[i] | rom[i + 1] << 8) : 0;
            }
            if (o < 0x200000) {
                // In the second MB, the offset folds into the ROM's second MB and repeats every
                // 512 KB: o = 0x100004 gives 0x80004, then index 0x100008.
                uint32_t i = 2 * ((o & 0x7FFFF) | 0x80000);
                return i + 1 < rom.size() ? uint32_t(rom[i] | rom[i + 1] << 8) : 0;
            }
            // Past 2 MB, the offset is used as a plain byte index.
            return o < rom.size() ? rom[o] : 0;
        }
        return 0;
    }
    return 0;
}

__attribute__((always_inline)) inline void i386Write(uint32_t a, uint32_t v, int width,
                                                    const char* name) {
    korunspi_board* b = korunspi_current;
    if (!b) return;
    if (a - KORUN_RAM_BASE < 0x40000 - KORUN_RAM_BASE) {
        storeLE(b->main_ram + (a - KORUN_RAM_BASE), v, width);
        // Reached even though direct RAM is set up, because korunspi_install_callbacks routes byte
        // writes at 0x1223 back here.
        if (a == 0x1223) guest_log("%s: %u, 0x1223 @ PC=0x%X\n", name, v, i386_get_pc(&b->i386));
    } else if (a < KORUN_IO_SIZE) {
        storeLE(b->io_page + a, v, width);
    } else if (a < KORUN_RAM_BASE) {
        // Writes to ROM or sound-ROM addresses are dropped.
        portWrite(b, a, v, width);
    }
}

}  // namespace

const korunspi_game_info& korunspi_info(int game) {
    if (game >= KORUN_GAME_VYFI && game <= KORUN_GAME_VYJET) return kGames[game - KORUN_GAME_VYFI];
    return kNoGame;
}

// Returns 0 for names with no known set, which korunspi_info treats as no game.
int korunspi_game_from_name(const char* name) {
    const SequelRomSetInfo* set = sequelRomSetNamed(name);
    return set ? set->gameId : 0;
}

uint32_t korunspi_i386_read_byte(uint32_t a) { return i386Read(a, 1); }
uint32_t korunspi_i386_read_word(uint32_t a) { return i386Read(a, 2); }
uint32_t korunspi_i386_read_dword(uint32_t a) {
    korunspi_board* b = korunspi_current;
    if (b) {
        // The game's idle loop: the rest of the frame skips the i386.
        const korunspi_game_info& g = korunspi_info(b->game);
        // Needs the exact address and PC. The direct-RAM setup routes dword reads of idle_address
        // back to this callback so the check can run.
        if (g.idle_address && a == g.idle_address && i386_get_pc(&b->i386) == g.idle_pc)
            korunspi_flag.i386_idle = 1;
    }
    return i386Read(a, 4);
}
// Values are masked to the width here, so storeLE and the 0x1223 log see only the written bits.
void korunspi_i386_write_byte(uint32_t a, uint32_t v) { i386Write(a, v & 0xFF, 1, "i386_write_byte"); }
void korunspi_i386_write_word(uint32_t a, uint32_t v) { i386Write(a, v & 0xFFFF, 2, "i386_write_word"); }
void korunspi_i386_write_dword(uint32_t a, uint32_t v) { i386Write(a, v, 4, "i386_write_dword"); }
// Every interrupt acknowledge returns vector 0x20.
int korunspi_i386_irq_ack(int) { return 0x20; }

uint8_t korunspi_ram8(const korunspi_board* b, uint32_t a) {
    return (a >= KORUN_RAM_BASE && a < 0x40000) ? b->main_ram[a - KORUN_RAM_BASE] : 0;
}
// Wider reads wholly inside or wholly outside RAM take one bounds test (the DMA copies read
// through these, and guest code can start a DMA with every instruction); across an edge, byte by
// byte.
uint16_t korunspi_ram16(const korunspi_board* b, uint32_t a) {
    // Unsigned wrap lets one compare accept a from KORUN_RAM_BASE up to 0x3FFFE.
    if (a - KORUN_RAM_BASE <= 0x40000 - KORUN_RAM_BASE - 2) return uint16_t(loadLE(b->main_ram + (a - KORUN_RAM_BASE), 2));
    // Rejects addresses wholly outside RAM (0x40000 to 0xFFFFFFFE, or up to KORUN_RAM_BASE - 2).
    // Only edge-straddling addresses such as 0x3FFFF remain; there the upper byte reads 0.
    if (a - 0x40000 <= 0xFFFFFFFFu - 0x40000 - 1 || a <= KORUN_RAM_BASE - 2) return 0;
    return uint16_t(korunspi_ram8(b, a) | korunspi_ram8(b, a + 1) << 8);
}
uint32_t korunspi_ram32(const korunspi_board* b, uint32_t a) {
    if (a - KORUN_RAM_BASE <= 0x40000 - KORUN_RAM_BASE - 4) return loadLE(b->main_ram + (a - KORUN_RAM_BASE), 4);
    // Same split for four bytes; straddling reads are assembled from two ram16 reads.
    if (a - 0x40000 <= 0xFFFFFFFFu - 0x40000 - 3 || a <= KORUN_RAM_BASE - 4) return 0;
    return uint32_t(korunspi_ram16(b, a)) | uint32_t(korunspi_ram16(b, a + 2)) << 16;
}
void korunspi_ram_copy(const korunspi_board* b, uint8_t* out, uint32_t a, uint32_t n) {
    // Runs inside RAM are copied, runs outside read 0; addresses wrap at 2^32 as the bytes' do.
    while (n) {
        uint32_t run;
        if (a - KORUN_RAM_BASE < 0x40000 - KORUN_RAM_BASE) {
            // An inside run stops at the end of RAM.
            run = std::min<uint32_t>(n, 0x40000 - a);
            std::memcpy(out, b->main_ram + (a - KORUN_RAM_BASE), run);
        } else {
            // Computed in 64 bits because 2^32 - a overflows 32 bits when a is 0.
            run = std::min<uint64_t>(n, a < KORUN_RAM_BASE ? KORUN_RAM_BASE - a : (uint64_t(1) << 32) - a);
            std::memset(out, 0, run);
        }
        out += run;
        a += run;
        n -= run;
    }
}
void korunspi_set_ram8(korunspi_board* b, uint32_t a, uint8_t v) {
    // Writes outside RAM are dropped.
    if (a >= KORUN_RAM_BASE && a < 0x40000) b->main_ram[a - KORUN_RAM_BASE] = v;
}
void korunspi_set_ram16(korunspi_board* b, uint32_t a, uint16_t v) {
    // Byte by byte, so a write that straddles an edge stores only its in-RAM bytes.
    korunspi_set_ram8(b, a, uint8_t(v));
    korunspi_set_ram8(b, a + 1, uint8_t(v >> 8));
}
void korunspi_set_ram32(korunspi_board* b, uint32_t a, uint32_t v) {
    korunspi_set_ram16(b, a, uint16_t(v));
    korunspi_set_ram16(b, a + 2, uint16_t(v >> 16));
}

// ---- Sound FIFOs and the Z80 map ------------------------------------------------------------

void korunspi_fifo_in_push(korunspi_board* b, uint8_t value) {
    b->fifo_in[b->fifo_in_write] = value;
    // Ring index wraps at KORUN_FIFO_SIZE; ready is set after every push.
    b->fifo_in_write = (b->fifo_in_write + 1) % KORUN_FIFO_SIZE;
    if (b->fifo_in_write == b->fifo_in_read)
        guest_log("Sound FIFOIN overflow at %08X\n", i386_get_pc(&b->i386));
    b->fifo_in_ready = 1;
}

// Z80 map: 0x0000-0x3FFF is RAM, 0x8000-0xFFFF is a banked 32 KB window into z80_ram,
// 0x6000-0x600F is the YMF271, and the 0x40xx ports are the FIFO, status, coin and latch.
uint8_t korunspi_z80_read(uint32_t a) {
    korunspi_board* b = korunspi_current;
    if (!b) return 0;
    a &= 0xFFFF;
    if (a < 0x4000) return b->z80_ram[a];
    // Masking the window with 0x38000 keeps it 32 KB-aligned inside 256 KB.
    if (a >= 0x8000) return b->z80_ram[(b->z80_window & 0x38000) + (a & 0x7FFF)];
    if (a >= 0x6000 && a <= 0x600F) return ymf271_read(&b->ymf271, int(a & 0xF));
    switch (a) {
        case 0x4008: {
            // An empty FIFO returns 0 and leaves the indices as they are.
            if (b->fifo_in_read == b->fifo_in_write) {
                guest_log("Sound FIFOIN underflow at %08X\n", i386_get_pc(&b->i386));
                return 0;
            }
            uint8_t v = b->fifo_in[b->fifo_in_read];
            b->fifo_in_read = (b->fifo_in_read + 1) % KORUN_FIFO_SIZE;
            if (b->fifo_in_read == b->fifo_in_write) b->fifo_in_ready = 0;
            return v;
        }
        case 0x4009: return b->fifo_in_ready ? 3 : 1;
        case 0x400A: return b->port_400a;
        case 0x4013: return b->coin;
        default: return 0;
    }
}

void korunspi_z80_write(uint32_t a, uint8_t v) {
    korunspi_board* b = korunspi_current;
    if (!b) return;
    a &= 0xFFFF;
    if (a < 0x4000) {
        b->z80_ram[a] = v;
    } else if (a >= 0x6000 && a <= 0x600F) {
        ymf271_write(&b->ymf271, int(a & 0xF), v);
    } else if (a == 0x4004) {
        // A nonzero value gets bits 0xA0 set, so 0x05 is stored as 0xA5; zero stays zero.
        b->z80_latch = v ? uint8_t(v | 0xA0) : 0;
    } else if (a == 0x4008) {
        b->fifo_out[b->fifo_out_write] = v;
        b->fifo_out_write = (b->fifo_out_write + 1) % KORUN_FIFO_SIZE;
        // On overflow, the ready flag is left unchanged.
        if (b->fifo_out_write == b->fifo_out_read)
            guest_log("Sound FIFOOUT overflow at %08X\n", i386_get_pc(&b->i386));
        else
            b->fifo_out_ready = 1;
    } else if (a == 0x401B) {
        b->z80_bank = v & 7;
        b->z80_window = 0x8000 * b->z80_bank;
        // The fetch pointers hold the old bank, so they must be remapped after every bank change.
        korunspi_map_z80_fetch(b);
    }
}

// The Z80 fetches its code from the low RAM and the banked window directly: reads there have no
// side effects, so they equal what korunspi_z80_read returns (0x4000-0x7FFF stays on the callback).
void korunspi_map_z80_fetch(korunspi_board* b) {
    z80_map_fetch(&b->z80, 0x0000, 0x4000, b->z80_ram);
    // Maps the full 32 KB window from the current bank, matching korunspi_z80_read's 0x8000
    // branch.
    z80_map_fetch(&b->z80, 0x8000, 0x8000, b->z80_ram + (b->z80_window & 0x38000));
}

// ---- Code fetch ----------------------------------------------------------------------------

i386_fetch_region korunspi_fetch_region(uint32_t address) {
    korunspi_board* b = korunspi_current;
    // Addresses outside all four regions get a null base and zero bounds.
    i386_fetch_region r{nullptr, 0, 0};
    if (!b) return r;
    // Each region is bounded by its own buffer, so a base obtained for the io page never serves
    // main RAM (or the reverse). The base is the buffer itself: the core indexes it by the offset
    // from the region's first address.
    if (address >= 0xFFE00000u) {
        // A program image shorter than KORUN_PROGRAM_SIZE gives no region, matching i386Read's
        // answer of 0.
        if (korunspi_rom.program.size() < KORUN_PROGRAM_SIZE) return r;
        r = {korunspi_rom.program.data(), 0xFFE00000u, 0xFFFFFFFFu};
    } else if (address >= 0x200000 && address < 0x400000) {
        if (korunspi_rom.program.size() < KORUN_PROGRAM_SIZE) return r;
        r = {korunspi_rom.program.data(), 0x200000, 0x3FFFFF};
    } else if (address >= KORUN_RAM_BASE && address < 0x40000) {
        r = {b->main_ram, KORUN_RAM_BASE, 0x3FFFF};
    } else if (address < KORUN_IO_SIZE) {
        r = {b->io_page, 0, KORUN_IO_SIZE - 1};
    }
    return r;
}

const uint8_t* korunspi_get_fetch_base(uint32_t address) { return korunspi_fetch_region(address).base; }

// ---- YMF271 external memory ------------------------------------------------------------------

uint8_t korunspi_flash_read(uint32_t address) {
    guest_log("Flash Read: %08X\n", address);
    korunspi_board* b = korunspi_current;
    if (!b) return 0;
    // Two flash devices of 1 MB each; addresses past 2 MB read 0 and writes there are dropped.
    if (address < 0x100000) return uint8_t(flash_read(b->flash0, address));
    if (address < 0x200000) return uint8_t(flash_read(b->flash1, address - 0x100000));
    return 0;
}

void korunspi_flash_write(uint32_t address, uint8_t value) {
    guest_log("Flash Write: %08X, %02X\n", address, value);
    korunspi_board* b = korunspi_current;
    if (!b) return;
    if (address < 0x100000) flash_write(b->flash0, address, value);
    else if (address < 0x200000) flash_write(b->flash1, address - 0x100000, value);
}

void korunspi_ymf271_irq(int state) {
    korunspi_board* b = korunspi_current;
    if (!b) return;
    if (state) {
        // The vector is set before the line is raised, so the Z80 sees 0xD7 when it takes the
        // interrupt.
        b->z80.irq_vector = 0xD7;
        z80_set_line(&b->z80, Z80_LINE_IRQ, 1);
    } else {
        z80_set_line(&b->z80, Z80_LINE_IRQ, 0);
    }
}

void korunspi_install_callbacks(korunspi_board* b) {
    i386_state* s = &b->i386;
    s->irq_ack = korunspi_i386_irq_ack;
    // The spare read callbacks are the same functions as the primary ones.
    s->read_byte = s->spare_read_byte = korunspi_i386_read_byte;
    s->read_word = s->spare_read_word = korunspi_i386_read_word;
    s->read_dword = s->spare_read_dword = korunspi_i386_read_dword;
    s->write_byte = korunspi_i386_write_byte;
    s->write_word = korunspi_i386_write_word;
    s->write_dword = korunspi_i386_write_dword;
    // Main RAM is plain memory: the core reaches it without the callbacks, except for the two
    // addresses the callbacks watch (the 0x1223 write report and the game's idle-loop read).
    i386_direct_ram ram{};
    ram.base = b->main_ram;
    ram.first = KORUN_RAM_BASE;
    ram.count = 0x40000 - KORUN_RAM_BASE;
    // Index 0 is the byte width and 2 the dword width, matching the watched byte write at 0x1223
    // and the dword idle read.
    for (int w = 0; w < 3; ++w) ram.skip_read[w] = ram.skip_write[w] = 0;  // below the window
    ram.skip_write[0] = 0x1223;
    ram.skip_read[2] = korunspi_info(b->game).idle_address;
    i386_set_direct_ram(s, ram);
    // A single global provider; it finds the board through korunspi_current.
    i386_fetch_provider = korunspi_fetch_region;
    // Opcode, argument and data reads all share one callback, so fetches outside the mapped
    // regions follow the same map.
    b->z80.fetch_opcode = b->z80.fetch_argument = b->z80.read_memory = korunspi_z80_read;
    b->z80.write_memory = korunspi_z80_write;
    // Relies on z80_window already holding the current bank.
    korunspi_map_z80_fetch(b);
}
