// The interface between the runner and one emulated arcade board. The runner boots, runs, paces,
// renders, pauses and saves a board only through these operations; it never touches a CPU core,
// a sound chip or board memory itself. The slot order below is fixed (both boards follow it).
#pragma once

#include <cstdint>
#include <string>

#include "Emulator/common/StateStream.h"

class EmulatorBase {
public:
    virtual ~EmulatorBase() {}

    // Screen image: width x height pixels of 16-bit RGB565, rows of width pixels, top row first.
    virtual int getBytesPerPixel() = 0;
    virtual int getHeight() = 0;
    virtual int getWidth() = 0;
    virtual unsigned getPixelFormat() = 0;  // GL_RGB
    virtual unsigned getPixelType() = 0;    // GL_UNSIGNED_SHORT_5_6_5
    virtual float getFrameRate() = 0;       // 54 or 60

    virtual void onResume() {}
    virtual void onPause() {}
    // Last hook of the emulation thread.
    virtual void onThreadEnd() {}
    virtual void pauseAudio() = 0;
    virtual void resetAudio() = 0;
    virtual void playAudio() = 0;
    virtual void onStop() {}

    // Builds and resets the whole machine for a ROM set; leaves it ready to run.
    virtual void init(const char* gameName, int sampleRate) = 0;
    virtual void shutdown() = 0;
    virtual void remapRoms() {}

    virtual int getPointerRange() = 0;
    virtual int getPointerRangeX() { return getPointerRange(); }
    virtual int getPointerRangeY() { return getPointerRange(); }
    virtual void reservedHook() {}

    // player is 1 or 2; the word holds InputButton bits.
    virtual void setPlayerInput(int player, uint32_t buttons) = 0;
    virtual void pointerDown(int player, int x, int y) {}
    virtual void pointerMove(int player, uint16_t x, uint16_t y) {}
    virtual void sendCommand(int command, int value) {}

    // Produces this frame's sound, then runs one emulated frame. render tells whether render()
    // follows; fillAudio 1 appends to the ring, 0 generates one frame's worth and drops it.
    virtual void runFrame(int render, int middle, int fillAudio) = 0;
    virtual void drawOverlay() {}
    virtual bool isReady() { return true; }
    // Why the last init refused its ROM set (the file it names); empty after a boot that worked.
    const std::string& getBootFailure() const { return bootFailure_; }
    // Writes the whole image into pixels, rows of rowLength pixels.
    virtual void render(uint16_t* pixels, int rowLength) = 0;
    // Paces the emulation thread: sleeps until startTime + 1 / frame rate (see paceFrame).
    virtual void waitFrame(int frameRate, int frameNumber, double startTime) { paceFrame(getFrameRate(), startTime); }

    // True when the board has the phase; false makes the runner end it at once.
    virtual bool startIntro() { return true; }
    virtual bool startHowToPlay() { return true; }
    virtual bool startGameOver() { return true; }
    virtual void startLevel(int stage, int character1, int character2, int difficulty) {}
    virtual void playerLeft(int player) {}

    // Size of a buffer that holds any of the board's save states.
    virtual int getStateSize() = 0;
    // flag: 1 from state files and replays, 0 from the rollback callbacks. record null: the
    // booted machine.
    virtual bool loadState(const unsigned char* data, int size, int flag, void* record) = 0;
    // size: in, the buffer's size; out, the stream's length.
    virtual bool saveState(unsigned char* buffer, int* size, int flag, void* record) = 0;
    virtual void loadMPState(StateReader& in) {}
    // Writes the two-machine start state through the writer, which ends where the message ends;
    // false (and nothing written) when it would not fit.
    virtual bool saveMPState(StateWriter& out) { return true; }
    virtual void extraQueryA() {}
    virtual void extraQueryB() {}

    // ---- Rollback (after the slots above, whose order is fixed) ----
    // Length of the stream saveState writes for the booted machine (at most getStateSize()).
    virtual int getStateLength() { return getStateSize(); }
    // What a rollback must restore beside the stream, which does not carry it (the game
    // watcher's memory of earlier frames, latches between the CPUs): written into out, at most
    // capacity bytes; returns the length, or -1 when it does not fit.
    virtual int saveRollbackRecord(unsigned char* out, int capacity) { return 0; }
    virtual void loadRollbackRecord(const unsigned char* in, int length) {}

    // The frame pacing both boards use: sleeps until startTime + 1 / frameRate on the monotonic
    // clock of monotonicSeconds(); a frame that overran its period does not sleep and nothing
    // is caught up later.
    static void paceFrame(float frameRate, double startTime);
    // Seconds on a monotonic clock (the emulation thread's pass start times).
    static double monotonicSeconds();

protected:
    std::string bootFailure_;
};
