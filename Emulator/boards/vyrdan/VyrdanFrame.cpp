// One emulated frame of the first game: 256 interleaved slices of the two V30s and the Z80 with
// the YM3812 timers between them, the end-of-frame interrupts, and the player inputs.
#include "Emulator/boards/common/BoardInputs.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "Emulator/runtime/Emulator.h"

namespace {

// Adds one slice's duration to each enabled timer and, once it reaches the period, subtracts one
// period and calls the overflow handler if one is set; the remainder carries over, so a timer
// overflows at most once per slice.
void run_ym_timers(_ym3812_state* ym) {
    for (int i = 0; i < 2; i++) {
        ym3812_timer& t = ym->timer[i];
        if (!t.enabled) continue;
        t.elapsed += kVyrdanSliceSeconds;
        if (t.elapsed >= t.period) {
            t.elapsed -= t.period;
            if (t.overflow) t.overflow(ym);
        }
    }
}

}  // namespace

void vyrdan_run_frame() {
    vyrdan_board* b = vyrdan_current;
    for (int slice = 0; slice < kVyrdanSlicesPerFrame; slice++) {
        nec_run(b->maincpu, kVyrdanV30CyclesPerSlice);
        nec_run(b->subcpu, kVyrdanV30CyclesPerSlice);
        z80_run(b->audiocpu, kVyrdanZ80CyclesPerSlice);
        run_ym_timers(b->ym3812);
    }
    // The vector is stored before the IRQ line is raised, so it is in place when each V30 takes
    // the end-of-frame interrupt.
    b->maincpu->irq_vector = 0x32;
    nec_set_irq_line(b->maincpu, NEC_INPUT_LINE_IRQ, 2);
    b->subcpu->irq_vector = 0x32;
    nec_set_irq_line(b->subcpu, NEC_INPUT_LINE_IRQ, 2);
    vyrdan_watch_frame();
}

// Inputs are active low, so a press clears a bit: codes 0-5 and 8 are bits 0-5 and 7 of port 0,
// and codes 10-15 and 18 are the same bits of port 1 (code 12 clears bit 2 of port 1). Code 9 is
// the coin, and other codes are ignored.
void vyrdan_press_input(int code) {
    vyrdan_board* b = vyrdan_current;
    if (code >= 0 && code <= 5) b->input_ports[0] &= (uint8_t)~(1 << code);
    else if (code == 8) b->input_ports[0] &= (uint8_t)~0x80;
    else if (code >= 10 && code <= 15) b->input_ports[1] &= (uint8_t)~(1 << (code - 10));
    else if (code == 18) b->input_ports[1] &= (uint8_t)~0x80;
    else if (code == 9) {
        // Sets bits 1-7 of the latch and arms four reads: the Z80's reads of 0x4013 return the
        // latch three times, then return 0 once and clear it.
        b->coin_latch |= 0xFE;
        b->coin_reads = 4;
    }
}

void vyrdan_release_input(int code) {
    vyrdan_board* b = vyrdan_current;
    if (code >= 0 && code <= 5) b->input_ports[0] |= (uint8_t)(1 << code);
    else if (code == 8) b->input_ports[0] |= 0x80;
    else if (code >= 10 && code <= 15) b->input_ports[1] |= (uint8_t)(1 << (code - 10));
    else if (code == 18) b->input_ports[1] |= 0x80;
    else if (code == 9) {
        b->coin_latch &= (uint8_t)~1;
        b->coin_reads = 0;
    }
}

void vyrdan_set_player_input(int player, uint32_t buttons) {
    if (player != 1 && player != 2) return;
    board_apply_buttons(player, buttons, vyrdan_press_input, vyrdan_release_input);
    Emulator* emu = Emulator::getInstance();
    const int phase = emu->getAutofirePhase();
    const uint8_t* ram = vyrdan_current->work_ram;
    const int fire = kBoardInputTable[kBoardInputFireRow].code[player - 1];
    // Autofire acts only while A is not held, autofire is on and one of the two work RAM bytes is
    // non-zero; fire is then pressed when the phase is a multiple of 11 and released otherwise.
    if (!(buttons & InputButton::A) && emu->isAutofire() && (ram[0xBD5] != 0 || ram[0xBFB] != 0)) {
        if (phase % 11 == 0) vyrdan_press_input(fire);
        else vyrdan_release_input(fire);
    }
    // The phase advances only on the player-2 call, so both players share it as it cycles from 0
    // to 10.
    if (player == 2) emu->setAutofirePhase((phase + 1) % 11);
}
