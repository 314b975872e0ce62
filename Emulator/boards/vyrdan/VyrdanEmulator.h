// The first game's board (game id 7) as the runner sees it.
#pragma once

#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "Emulator/runtime/EmulatorBase.h"

struct vyrdan_board;

// Presents the vyrdan board through EmulatorBase: fixed video geometry and pixel format, audio
// control, player and pointer input, frame stepping, and state and rollback records, with the
// board itself held behind board_.
class VyrdanEmulator : public EmulatorBase {
public:
    // Two bytes per pixel because each pixel is one 16-bit 5-6-5 value, matching getPixelType.
    int getBytesPerPixel() override { return 2; }
    int getHeight() override { return 256; }
    int getWidth() override { return 224; }
    unsigned getPixelFormat() override { return 0x1907; }  // GL_RGB
    unsigned getPixelType() override { return 0x8363; }    // GL_UNSIGNED_SHORT_5_6_5
    float getFrameRate() override { return float(kVyrdanFrameRate); }

    void pauseAudio() override;
    void resetAudio() override;
    void playAudio() override;

    void init(const char* gameName, int sampleRate) override;
    void shutdown() override;

    int getPointerRange() override { return 255; }
    void setPlayerInput(int player, uint32_t buttons) override;
    void pointerDown(int player, int x, int y) override;
    void pointerMove(int player, uint16_t x, uint16_t y) override;
    void runFrame(int render, int middle, int fillAudio) override;
    // False when the ROM set was refused at init: the board then runs and draws nothing.
    bool isReady() override { return board_ != nullptr; }
    void render(uint16_t* pixels, int rowLength) override;

    // A fixed figure that does not depend on the board; the length of an actual state is reported
    // by getStateLength.
    int getStateSize() override { return 100000000; }
    bool loadState(const unsigned char* data, int size, int flag, void* record) override;
    bool saveState(unsigned char* buffer, int* size, int flag, void* record) override;
    int getStateLength() override;
    int saveRollbackRecord(unsigned char* out, int capacity) override;
    void loadRollbackRecord(const unsigned char* in, int length) override;

    vyrdan_board* board() { return board_; }

private:
    // Stays null until init accepts a ROM set, so board() can return null.
    vyrdan_board* board_ = nullptr;
};
