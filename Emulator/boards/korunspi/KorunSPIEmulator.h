// The sequels' board (game ids 8, 9 and 10) as the runner sees it.
#pragma once

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/runtime/EmulatorBase.h"

// The class keeps only a pointer to the board, so the board's layout need not be visible here.
struct korunspi_board;

class KorunSPIEmulator : public EmulatorBase {
public:
    ~KorunSPIEmulator() override;
    // Two bytes per pixel match the 5-6-5 packing that getPixelType reports, for a 320 by 240
    // frame.
    int getBytesPerPixel() override { return 2; }
    int getHeight() override { return 240; }
    int getWidth() override { return 320; }
    unsigned getPixelFormat() override { return 0x1907; }  // GL_RGB
    unsigned getPixelType() override { return 0x8363; }    // GL_UNSIGNED_SHORT_5_6_5
    float getFrameRate() override { return float(kKorunFrameRate); }

    void pauseAudio() override;
    void resetAudio() override;
    void playAudio() override;

    void init(const char* gameName, int sampleRate) override;
    void shutdown() override;

    // Pointer coordinates run from 0 to 1023; the frame code divides them by 1023 to get a
    // fraction of the screen.
    int getPointerRange() override { return 1023; }
    void setPlayerInput(int player, uint32_t buttons) override;
    void pointerDown(int player, int x, int y) override;
    void pointerMove(int player, uint16_t x, uint16_t y) override;
    void sendCommand(int command, int value) override;
    void runFrame(int render, int middle, int fillAudio) override;
    // False when the ROM set was refused at init: the board then runs and draws nothing.
    bool isReady() override { return board_ != nullptr; }
    void render(uint16_t* pixels, int rowLength) override;

    // A constant ten million bytes, whatever the board's state; getStateLength is the separate
    // per-board query.
    int getStateSize() override { return 10000000; }
    bool loadState(const unsigned char* data, int size, int flag, void* record) override;
    bool saveState(unsigned char* buffer, int* size, int flag, void* record) override;
    int getStateLength() override;
    int saveRollbackRecord(unsigned char* out, int capacity) override;
    void loadRollbackRecord(const unsigned char* in, int length) override;

    korunspi_board* board() { return board_; }

private:
    // Stays null until init accepts a ROM set; isReady tests exactly this.
    korunspi_board* board_ = nullptr;
};
