// The first game's three memory maps, the sound latch between the main CPU and the Z80, the
// Z80's two interrupt sources and the coin register.
#include <cstdio>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/common/GuestLog.h"

// The board every handler below acts on; all of them except vyrdan_update_sound_irq dereference it
// without a check, so it must be set before any CPU runs.
vyrdan_board* vyrdan_current = nullptr;
vyrdan_latch_state vyrdan_latch = kVyrdanLatchPowerOn;

namespace {

// Byte view of a word memory: the low byte at an even address, the high byte at an odd one.
inline uint8_t word_byte(const uint16_t* words, uint32_t address, uint32_t mask) {
    // The mask bounds the word index: address 0xC003 with mask 0x3FF gives word 0x6001 & 0x3FF =
    // 1, and because the address is odd, its high byte.
    uint16_t w = words[(address >> 1) & mask];
    return (address & 1) ? (uint8_t)(w >> 8) : (uint8_t)w;
}

inline uint32_t word_byte_write(uint16_t* words, uint32_t address, uint32_t mask, uint8_t value) {
    uint32_t i = (address >> 1) & mask;
    if (address & 1)
        words[i] = (uint16_t)((words[i] & 0x00FF) | (value << 8));
    else
        words[i] = (uint16_t)((words[i] & 0xFF00) | value);
    // The word index is returned so that callers can mark the matching dirty entry or recompute
    // that palette colour.
    return i;
}

}  // namespace

// Each 4-bit channel (red in bits 0-3, green in 4-7, blue in 8-11) fills the top four bits of its
// RGB565 field, leaving the low bits zero; for example, 0x0F00 gives blue 0xF << 1 = 0x001E.
uint16_t vyrdan_palette_to_rgb565(uint16_t word) {
    uint16_t r = word & 0xF, g = (word >> 4) & 0xF, b = (word >> 8) & 0xF;
    return (uint16_t)(r << 12 | g << 7 | b << 1);
}

// ---- Main CPU ----

uint8_t vyrdan_main_read(uint32_t a) {
    vyrdan_board* b = vyrdan_current;
    // Addresses wrap to the V30's 20-bit space, and 0x7000-0x7FFF reach sprite RAM through &
    // 0xFFF. Unmapped reads return 0 without logging.
    a &= 0xFFFFF;
    if (a < 0x7000) return b->work_ram[a];
    if (a < 0x8000) return b->sprite_ram[a & 0xFFF];
    if (a >= 0xA0000) return vyrdan_rom[VYRDAN_ROM_MAIN][a - 0xA0000];
    if (a >= 0xA000 && a < 0xB000) return b->shared_ram[a & 0xFFF];
    if (a >= 0xB000 && a <= 0xB003) return b->input_ports[a - 0xB000];
    if (a >= 0xC000 && a < 0xC800) return word_byte(b->text_ram, a, 0x3FF);
    if (a >= 0xD000 && a <= 0xD00D) {
        // Each byte pair is one latch index: 0xD00A reads command_pending, 0xD004-0xD007 read the
        // two reply bytes from the Z80, and the rest read 0xFF.
        int index = (a >> 1) & 7;
        if (index == 5) return vyrdan_latch.command_pending;
        if (index == 2 || index == 3) return vyrdan_latch.sound_to_main[index - 2];
        return 0xFF;
    }
    return 0;
}

void vyrdan_main_write(uint32_t a, uint8_t v) {
    vyrdan_board* b = vyrdan_current;
    a &= 0xFFFFF;
    if (a < 0x7000) {
        b->work_ram[a] = v;
    } else if (a < 0x8000) {
        b->sprite_ram[a & 0xFFF] = v;
    } else if (a >= 0xA000 && a < 0xB000) {
        b->shared_ram[a & 0xFFF] = v;
    } else if (a == 0xB006) {
        // Only bit 1 is kept, so flip_screen is either 0 or 2; a state load masks it the same way.
        b->flip_screen = v & 2;
    } else if (a >= 0xC000 && a < 0xC800) {
        b->text_dirty[word_byte_write(b->text_ram, a, 0x3FF, v)] = 1;
    } else if (a >= 0xD000 && a <= 0xD00D) {
        // Both bytes of a pair give one index, so 0xD008 and 0xD009 are both index 4, which raises
        // the Z80's command interrupt.
        vyrdan_sound_latch_write((a >> 1) & 7, v);
    } else if (a >= 0xD060 && a <= 0xD067) {
        word_byte_write(b->scroll_regs, a, 3, v);
    }
}

uint8_t vyrdan_main_read_byte(uint32_t a) { return vyrdan_main_read(a & 0xFFFFF); }
void vyrdan_main_write_byte(uint32_t a, uint8_t v) { vyrdan_main_write(a & 0xFFFFF, v); }
// Word accesses whose two bytes lie in one plain memory go straight to it; every other word is
// the two byte accesses, low byte first.
uint16_t vyrdan_main_read_word(uint32_t a) {
    const uint32_t m = a & 0xFFFFF;
    const vyrdan_board* b = vyrdan_current;
    // Below 0x6FFF both bytes are in work RAM. At 0x6FFF the high byte would be the first byte of
    // sprite RAM, so that address takes the byte path at the end.
    if (m < 0x6FFF) return (uint16_t)(b->work_ram[m] | b->work_ram[m + 1] << 8);
    if (m >= 0x7000 && m < 0x7FFF) return (uint16_t)(b->sprite_ram[m & 0xFFF] | b->sprite_ram[(m + 1) & 0xFFF] << 8);
    // Covers ROM up to 0xFFFFE; a word at 0xFFFFF takes the byte path instead, and its high byte
    // wraps to address 0.
    if (m >= 0xA0000 && m < 0xFFFFF) {
        const uint8_t* rom = vyrdan_rom[VYRDAN_ROM_MAIN] + (m - 0xA0000);
        return (uint16_t)(rom[0] | rom[1] << 8);
    }
    // A word read at 0xD004 returns sound_to_main[0] in both bytes, because 0xD004 and 0xD005
    // share one latch index.
    return (uint16_t)(vyrdan_main_read(m) | vyrdan_main_read((a + 1) & 0xFFFFF) << 8);
}
void vyrdan_main_write_word(uint32_t a, uint16_t v) {
    const uint32_t m = a & 0xFFFFF;
    vyrdan_board* b = vyrdan_current;
    if (m < 0x6FFF) {
        b->work_ram[m] = (uint8_t)v;
        b->work_ram[m + 1] = (uint8_t)(v >> 8);
        return;
    }
    if (m >= 0x7000 && m < 0x7FFF) {
        b->sprite_ram[m & 0xFFF] = (uint8_t)v;
        b->sprite_ram[(m + 1) & 0xFFF] = (uint8_t)(v >> 8);
        return;
    }
    // A word write to the latch range reaches one index twice, so a word written at 0xD008 calls
    // vyrdan_update_sound_irq(3) twice.
    vyrdan_main_write(a & 0xFFFFF, (uint8_t)v);
    vyrdan_main_write((a + 1) & 0xFFFFF, (uint8_t)(v >> 8));
}

namespace {

// A code region: its bounds and its first byte (never a pointer biased by its address).
inline const uint8_t* region(const uint8_t* base, uint32_t first, uint32_t last, uint32_t* f, uint32_t* l) {
    *f = first;
    *l = last;
    return base;
}

}  // namespace

// Returns the host memory and bounds of a region that code can be fetched from directly: main ROM,
// work RAM or the shared RAM at 0xA000. Other addresses, sprite RAM and I/O included, return null.
const uint8_t* vyrdan_main_fetch_base(uint32_t a, uint32_t* first, uint32_t* last) {
    a &= 0xFFFFF;
    vyrdan_board* b = vyrdan_current;
    if (a >= 0xA0000) return region(vyrdan_rom[VYRDAN_ROM_MAIN], 0xA0000, 0xFFFFF, first, last);
    if (a <= 0x6FFF) return region(b->work_ram, 0, 0x6FFF, first, last);
    if (a >= 0xA000 && a <= 0xAFFF) return region(b->shared_ram, 0xA000, 0xAFFF, first, last);
    return nullptr;
}

// Indexes 0 and 1 store the command bytes the Z80 reads at 0x4010 and 0x4011. Indexes 2 and 6 mark
// a command pending and clear the Z80's reply flag, index 4 raises the command interrupt, and 3, 5
// and 7 do nothing.
void vyrdan_sound_latch_write(int index, uint8_t v) {
    switch (index) {
    case 0:
    case 1:
        vyrdan_latch.main_to_sound[index] = v;
        // The flag is set only when command 20 is written while both work RAM bytes that also gate
        // autofire are zero.
        if (v == 20 && vyrdan_current->work_ram[0xBD5] == 0 && vyrdan_current->work_ram[0xBFB] == 0)
            vyrdan_latch.sound_cmd20_no_lives = true;
        break;
    case 2:
    case 6:
        vyrdan_latch.reply_ready = 0;
        vyrdan_latch.command_pending = 1;
        break;
    case 4:
        vyrdan_update_sound_irq(3);
        break;
    default:
        break;
    }
}

// ---- Sub CPU ----

uint8_t vyrdan_sub_read(uint32_t a) {
    vyrdan_board* b = vyrdan_current;
    a &= 0xFFFFF;
    // The sub CPU's map holds its own RAM, then the background, foreground and palette word
    // memories, then the shared RAM that the main CPU sees at 0xA000, then ROM from 0xC0000.
    if (a < 0x2000) return b->sub_ram[a];
    if (a < 0x2800) return word_byte(b->bg_ram, a, 0x3FF);
    if (a < 0x3000) return word_byte(b->fg_ram, a, 0x3FF);
    if (a < 0x4000) return word_byte(b->palette_ram, a, 0x7FF);
    if (a < 0x5000) return b->shared_ram[a & 0xFFF];
    if (a >= 0xC0000) return vyrdan_rom[VYRDAN_ROM_SUB][a - 0xC0000];
    guest_log("\nUnmapped read subcpu at offset 0x%08x", a);
    return 0;
}

void vyrdan_sub_write(uint32_t a, uint8_t v) {
    vyrdan_board* b = vyrdan_current;
    a &= 0xFFFFF;
    if (a < 0x2000) {
        b->sub_ram[a] = v;
    } else if (a < 0x2800) {
        b->bg_dirty[word_byte_write(b->bg_ram, a, 0x3FF, v)] = 1;
    } else if (a < 0x3000) {
        b->fg_dirty[word_byte_write(b->fg_ram, a, 0x3FF, v)] = 1;
    } else if (a < 0x4000) {
        uint32_t i = word_byte_write(b->palette_ram, a, 0x7FF, v);
        // The RGB565 cache is recomputed from the merged word on each byte write, so it stays in
        // step after either half changes.
        b->palette_rgb565[i] = vyrdan_palette_to_rgb565(b->palette_ram[i]);
    } else if (a < 0x5000) {
        b->shared_ram[a & 0xFFF] = v;
    } else if ((a >= 0x7FFE && a <= 0xAFFF) || a >= 0xC0000) {
        // ROM and the range the game's program writes without effect: silently ignored.
    } else {
        guest_log("\nUnmapped write subcpu at offset 0x%08x", a);
    }
}

uint8_t vyrdan_sub_read_byte(uint32_t a) { return vyrdan_sub_read(a & 0xFFFFF); }
void vyrdan_sub_write_byte(uint32_t a, uint8_t v) { vyrdan_sub_write(a & 0xFFFFF, v); }
uint16_t vyrdan_sub_read_word(uint32_t a) {
    const uint32_t m = a & 0xFFFFF;
    const vyrdan_board* b = vyrdan_current;
    if (m < 0x1FFF) return (uint16_t)(b->sub_ram[m] | b->sub_ram[m + 1] << 8);
    // At even addresses the word memories return the whole word at once, which is the same value
    // two byte reads would give; odd addresses take the byte path.
    if (!(m & 1) && m < 0x4000) {
        if (m < 0x2800) return b->bg_ram[(m >> 1) & 0x3FF];
        if (m < 0x3000) return b->fg_ram[(m >> 1) & 0x3FF];
        if (m >= 0x3000) return b->palette_ram[(m >> 1) & 0x7FF];
    }
    if (m >= 0xC0000 && m < 0xFFFFF) {
        const uint8_t* rom = vyrdan_rom[VYRDAN_ROM_SUB] + (m - 0xC0000);
        return (uint16_t)(rom[0] | rom[1] << 8);
    }
    return (uint16_t)(vyrdan_sub_read(m) | vyrdan_sub_read((a + 1) & 0xFFFFF) << 8);
}
void vyrdan_sub_write_word(uint32_t a, uint16_t v) {
    const uint32_t m = a & 0xFFFFF;
    vyrdan_board* b = vyrdan_current;
    if (m < 0x1FFF) {
        b->sub_ram[m] = (uint8_t)v;
        b->sub_ram[m + 1] = (uint8_t)(v >> 8);
        return;
    }
    if (!(m & 1) && m >= 0x2000 && m < 0x4000) {
        // The index is masked twice: m = 0x2802 gives 0x1401 & 0x7FF = 0x401, then & 0x3FF = 1,
        // which is foreground word 1.
        const uint32_t i = (m >> 1) & 0x7FF;
        if (m < 0x2800) {
            b->bg_ram[i & 0x3FF] = v;
            b->bg_dirty[i & 0x3FF] = 1;
        } else if (m < 0x3000) {
            b->fg_ram[i & 0x3FF] = v;
            b->fg_dirty[i & 0x3FF] = 1;
        } else {
            b->palette_ram[i] = v;
            b->palette_rgb565[i] = vyrdan_palette_to_rgb565(v);
        }
        return;
    }
    vyrdan_sub_write(a & 0xFFFFF, (uint8_t)v);
    vyrdan_sub_write((a + 1) & 0xFFFFF, (uint8_t)(v >> 8));
}

// Follows the same scheme as the main CPU: sub ROM, sub RAM or the shared RAM at 0x4000, and null
// otherwise.
const uint8_t* vyrdan_sub_fetch_base(uint32_t a, uint32_t* first, uint32_t* last) {
    a &= 0xFFFFF;
    vyrdan_board* b = vyrdan_current;
    if (a >= 0xC0000) return region(vyrdan_rom[VYRDAN_ROM_SUB], 0xC0000, 0xFFFFF, first, last);
    if (a <= 0x1FFF) return region(b->sub_ram, 0, 0x1FFF, first, last);
    if (a >= 0x4000 && a <= 0x4FFF) return region(b->shared_ram, 0x4000, 0x4FFF, first, last);
    return nullptr;
}

// ---- Z80 ----

// Code fetches from the sound program's ROM, its RAM and the current bank read host memory
// directly: those reads have no side effects, so they equal what vyrdan_z80_read returns.
void vyrdan_map_z80_fetch(vyrdan_board* b) {
    // Must be rerun whenever sound_bank changes; otherwise code fetches would keep reading the old
    // bank while data reads see the new one.
    z80_state* z = b->audiocpu;
    z80_map_fetch(z, 0x0000, 0x2000, vyrdan_rom[VYRDAN_ROM_AUDIO]);
    z80_map_fetch(z, 0x2000, 0x800, b->sound_ram);
    z80_map_fetch(z, 0x8000, 0x8000, b->sound_bank);
}

uint8_t vyrdan_z80_read(uint32_t a) {
    vyrdan_board* b = vyrdan_current;
    a &= 0xFFFF;
    if (a < 0x2000) return vyrdan_rom[VYRDAN_ROM_AUDIO][a];
    if (a < 0x2800) return b->sound_ram[a & 0x7FF];
    // 0x8000-0xFFFF is a 32K window onto the bank selected at 0x4007.
    if (a >= 0x8000) return b->sound_bank[a & 0x7FFF];
    switch (a) {
    case 0x4008:
    case 0x4009:
        return ym3812_read(b->ym3812, a & 1);
    case 0x4010:
    case 0x4011:
        return vyrdan_latch.main_to_sound[a & 1];
    case 0x4012:
        return vyrdan_latch.reply_ready;
    case 0x4013:
        // Counts down on each read: with four reads armed, the latch is returned three times, then
        // the fourth read clears it and returns 0, as every later read does.
        if (b->coin_reads > 0) {
            b->coin_reads--;
            if (b->coin_reads != 0) return b->coin_latch;
        }
        b->coin_latch = 0;
        return 0;
    case 0x6000:
        return okim6295_read_status(b->okim6295, 0);
    default:
        break;
    }
    guest_log("\naudiocpu unmapped read at 0x%04x", a);
    return 0;
}

void vyrdan_z80_write(uint32_t a, uint8_t v) {
    vyrdan_board* b = vyrdan_current;
    a &= 0xFFFF;
    // Writes to ROM and to the bank window are dropped.
    if (a < 0x2000 || a >= 0x8000) return;
    if (a < 0x2800) {
        b->sound_ram[a & 0x7FF] = v;
        return;
    }
    switch (a) {
    case 0x4000:
        // The Z80's reply clears command_pending and sets reply_ready, the reverse of what latch
        // index 2 or 6 does.
        vyrdan_latch.command_pending = 0;
        vyrdan_latch.reply_ready = 1;
        return;
    case 0x4001:
    case 0x4002:
    case 0x401B:
        return;
    case 0x4003:
        // Clears the command interrupt source that latch index 4 raised.
        vyrdan_update_sound_irq(4);
        return;
    case 0x4007:
        // Bit 0 picks one of two 32K pages that follow the first 64K of the audio ROM; v = 1 gives
        // offset 0x18000.
        b->sound_bank = vyrdan_rom[VYRDAN_ROM_AUDIO] + 0x10000 + (v & 1) * 0x8000;
        vyrdan_map_z80_fetch(b);
        return;
    case 0x4008:
    case 0x4009:
        ym3812_write(b->ym3812, a & 1, v);
        return;
    case 0x4018:
    case 0x4019:
        vyrdan_latch.sound_to_main[a & 1] = v;
        return;
    case 0x6000:
        okim6295_write(b->okim6295, 0, v);
        return;
    default:
        break;
    }
    guest_log("\naudiocpu unmapped write at 0x%04x", a);
}

uint8_t vyrdan_okim6295_rom_read(uint32_t a) { return vyrdan_rom[VYRDAN_ROM_OKI][a & 0xFFFF]; }

// Each interrupt source holds its vector, or 0xFF when idle. Events 1 and 2 set and clear the
// YM3812 source, 3 and 4 set and clear the command source, and 0 clears both.
void vyrdan_update_sound_irq(int event) {
    switch (event) {
    case 0:
        vyrdan_latch.ym_irq_vector = 0xFF;
        vyrdan_latch.command_irq_vector = 0xFF;
        break;
    case 1:
        vyrdan_latch.ym_irq_vector = 0xD7;
        break;
    case 2:
        vyrdan_latch.ym_irq_vector = 0xFF;
        break;
    case 3:
        vyrdan_latch.command_irq_vector = 0xDF;
        break;
    case 4:
        vyrdan_latch.command_irq_vector = 0xFF;
        break;
    default:
        break;
    }
    // Without a board the vectors are still recorded, but no line is changed.
    z80_state* z = vyrdan_current ? vyrdan_current->audiocpu : nullptr;
    if (!z) return;
    // ANDing merges the two sources: with both pending, 0xD7 & 0xDF = 0xD7, so the YM3812 vector
    // wins. The line drops only when both sources are 0xFF.
    int v = vyrdan_latch.ym_irq_vector & vyrdan_latch.command_irq_vector;
    if (v != 0xFF) {
        z->irq_vector = (uint8_t)v;
        z80_set_line(z, Z80_LINE_IRQ, 1);
    } else {
        z80_set_line(z, Z80_LINE_IRQ, 0);
    }
}

// A nonzero YM3812 IRQ state is event 1, and zero is event 2.
void vyrdan_ym3812_irq(int state) { vyrdan_update_sound_irq(state ? 1 : 2); }
