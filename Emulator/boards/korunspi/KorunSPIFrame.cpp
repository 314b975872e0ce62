// Sequel board frame: 256 slices of i386, Z80 and YMF271 timer time, the idle-loop skip and the
// frame interrupt; player inputs, pointer steering and the character choice.
#include <cmath>
#include <cstdio>

#include "Emulator/boards/common/BoardInputs.h"
#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "engine/base/GxLog.h"

namespace {

// Inputs are active-low: a press clears the bit and a release sets it. Codes 0-5 use bits 0-5 and
// codes 10-15 use bits 8-13 (code minus 2, so code 12 is bit 10). Codes 8 and 18 use system bits 0
// and 1, and codes 9 and 19 use coin bits with values 1 and 2. Any other code changes nothing.
void applyInput(korunspi_board* b, int code, bool press) {
    uint32_t* reg = nullptr;
    uint32_t bit = 0;
    if (code >= 0 && code <= 5) { reg = &b->player_inputs; bit = 1u << code; }
    else if (code >= 10 && code <= 15) { reg = &b->player_inputs; bit = 1u << (code - 2); }
    else if (code == 8 || code == 18) { reg = &b->system_inputs; bit = code == 8 ? 1 : 2; }
    else if (code == 9 || code == 19) {
        uint8_t m = code == 9 ? 1 : 2;
        // The coin byte is updated here and the function returns, so the register path below never
        // sees these codes.
        b->coin = press ? uint8_t(b->coin & ~m) : uint8_t(b->coin | m);
        return;
    }
    if (!reg) return;
    *reg = press ? (*reg & ~bit) : (*reg | bit);
}

}  // namespace

void korunspi_input_press(korunspi_board* b, int code) { applyInput(b, code, true); }
void korunspi_input_release(korunspi_board* b, int code) { applyInput(b, code, false); }

void korunspi_run_frame(korunspi_board* b) {
    // Must be set before any CPU runs, because the memory callbacks find the board only through
    // this global.
    korunspi_current = b;
    korunspi_flag.i386_idle = 0;
    for (int i = 0; i < kKorunSlicesPerFrame; ++i) {
        // Once a dword read of the idle address sets i386_idle, the i386 gets no more slices this
        // frame; the Z80 and the timers keep running.
        if (!korunspi_flag.i386_idle) i386_run(&b->i386, kKorunI386CyclesPerSlice);
        if (korunspi_flag.z80_running) z80_run(&b->z80, kKorunZ80CyclesPerSlice);
        ymf271_advance_timers(&b->ymf271, kKorunSliceSeconds);
    }
    // Raises the frame interrupt after all slices; the guest lowers it again by reading port
    // 0x600.
    i386_set_irq_line(&b->i386, 0, 1);
    korunspi_watch(b);
}

void korunspi_set_player_input(korunspi_board* b, int player, uint32_t buttons) {
    if (player != 1 && player != 2) return;
    int p = player - 1;
    board_apply_buttons(player, buttons, [b](int code) { korunspi_input_press(b, code); },
                        [b](int code) { korunspi_input_release(b, code); });
    bool autofire = korunspi_host.is_autofire();
    const int fire = kBoardInputTable[kBoardInputFireRow].code[p];
    // Autofire only acts while A is up and both the in_level and continue_screen flags are clear.
    // It then alternates press and release by phase, and it keeps the button released for a player
    // whose alive flag is clear.
    if (!(buttons & InputButton::A) && autofire && !korunspi_flag.in_level && !korunspi_flag.continue_screen) {
        if ((korunspi_host.get_autofire_phase() & 1) || !korunspi_flag.alive[p])
            korunspi_input_release(b, fire);
        else
            korunspi_input_press(b, fire);
    }
    // The phase advances only on player 2's call, so a pass that sets both players flips it once.
    if (player == 2 && autofire) korunspi_host.set_autofire_phase((korunspi_host.get_autofire_phase() + 1) % 2);
}

void korunspi_select_character(korunspi_board* b, int n) {
    int c;
    // For n = 3 this gives 12; 1 and 15 map to 0 and 14.
    if (b->game == KORUN_GAME_VYJET) c = n == 1 ? 0 : n == 15 ? 14 : 15 - n;
    else if (b->game == KORUN_GAME_VYFI2) c = n - 1;
    else {
        static const int kMap[6] = {2, 4, 6, 7, 5, 3};
        // For n = 2 this gives 4; values outside 1-6 fall back to n - 1.
        c = (n >= 1 && n <= 6) ? kMap[n - 1] : n - 1;
    }
    g2d::debugLog("CHARACTER SELECTED : %d\n", c);
    // Choosing the current character again presses code 4 (input bit 4) to confirm it; a new
    // choice is only written to the game's character byte. Nothing here releases code 4.
    if (c == korunspi_flag.selected_character) {
        korunspi_input_press(b, 4);
    } else {
        korunspi_flag.selected_character = c;
        korunspi_set_ram8(b, korunspi_info(b->game).character, uint8_t(c));
    }
}

namespace {
inline int16_t shipX(const korunspi_board* b) {
    // The ship's coordinate is the difference of two RAM words, wrapped to 16 bits.
    return int16_t(korunspi_ram16(b, 0x154E) - korunspi_ram16(b, 0x100E));
}
inline int16_t shipY(const korunspi_board* b) {
    return int16_t(korunspi_ram16(b, 0x1552) - korunspi_ram16(b, 0x1012));
}
}  // namespace

void korunspi_pointer_down(korunspi_board* b, int x, int y) {
    korunspi_flags& f = korunspi_flag;
    // prev_u/prev_v start at the touch-down point, so the first move's speed is measured from
    // there.
    f.down_u = f.prev_u = float(x) / 1023.0f;
    f.down_v = f.prev_v = float(y) / 1023.0f;
    f.down_ship_x = shipX(b);
    f.down_ship_y = shipY(b);
}

void korunspi_pointer_move(korunspi_board* b, int id, uint16_t x, uint16_t y) {
    if (id != 1 || korunspi_host.is_touch_move_blocked()) return;
    korunspi_flags& f = korunspi_flag;
    float u = float(x) / 1023.0f, v = float(y) / 1023.0f;
    // The target is the ship's position at touch-down plus the finger's displacement, scaled to
    // 256 units across and 301 down, with v inverted. Example: down_u 0.5 and u 0.6 give 153 - 128
    // = 25 added to down_ship_x.
    int16_t tx = int16_t(int(u * 256) - int(f.down_u * 256) + f.down_ship_x);
    int16_t ty = int16_t(int(301 - v * 301) - int(301 - f.down_v * 301) + f.down_ship_y);
    int16_t sx = shipX(b), sy = shipY(b);
    // A dead zone of 3 units on each side. Codes are only pressed here, never released.
    if (tx < sx - 3) korunspi_input_press(b, 2);
    if (tx > sx + 3) korunspi_input_press(b, 3);
    if (ty > sy + 3) korunspi_input_press(b, 0);
    if (ty < sy - 3) korunspi_input_press(b, 1);
    if (korunspi_host.is_fast_touch()) {
        int dx = int(u * 256) - int(f.prev_u * 256);
        int dy = int(301 - v * 301) - int(301 - f.prev_v * 301);
        // The speeds come from the movement since the previous move, scaled by 1.15 and 1.38 and
        // never stored below 2.
        int vx = int(std::fabs(double(dx)) * 1.15), vy = int(std::fabs(double(dy)) * 1.38);
        korunspi_set_ram16(b, 0x1556, uint16_t(vx < 2 ? 2 : vx));
        korunspi_set_ram16(b, 0x155A, uint16_t(vy < 2 ? 2 : vy));
    }
    f.prev_u = u;
    f.prev_v = v;
}
