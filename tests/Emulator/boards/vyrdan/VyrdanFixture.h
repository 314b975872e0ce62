// A booted first-game board on a small ROM set of test programs: both V30s count frames (through
// the end-of-frame interrupt) and loop passes, and the Z80 counts loop passes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/GxUserDefault.h"
#include "tests/Emulator/boards/vyrdan/VyrdanTestSupport.h"

namespace vytest {

// At F000:0000 of both V30s: set the stack and the vector 0x32 entry, enable interrupts, then
// count loop passes in the word at 0x502; the handler at F000:0100 counts frames in byte 0x500.
inline std::vector<uint8_t> v30CountingProgram() {
    return {0xFA,                                // cli
            0x31, 0xC0,                          // xor ax,ax
            0x8E, 0xD8,                          // mov ds,ax
            0x8E, 0xD0,                          // mov ss,ax
            0xBC, 0x00, 0x10,                    // mov sp,0x1000
            0xC7, 0x06, 0xC8, 0x00, 0x00, 0x01,  // mov word [0xC8],0x0100
            0xC7, 0x06, 0xCA, 0x00, 0x00, 0xF0,  // mov word [0xCA],0xF000
            0xFB,                                // sti
            0xFF, 0x06, 0x02, 0x05,              // loop: inc word [0x502]
            0xEB, 0xFA};                         // jmp loop
}
inline std::vector<uint8_t> v30FrameHandler() { return {0xFE, 0x06, 0x00, 0x05, 0xCF}; }  // inc byte [0x500]; iret
inline std::vector<uint8_t> v30ResetJump() { return {0xEA, 0x00, 0x00, 0x00, 0xF0}; }     // jmp F000:0000

// Z80: di; ld sp,0x2800; ld hl,0; loop: inc hl (6); ld (0x2000),hl (16); jp loop (10): 32 T-states.
inline std::vector<uint8_t> z80CountingProgram() {
    return {0xF3, 0x31, 0x00, 0x28, 0x21, 0x00, 0x00, 0x23, 0x22, 0x00, 0x20, 0xC3, 0x07, 0x00};
}

inline RomSet testRomSet() {
    RomSet set;
    set.put(VYRDAN_ROM_MAIN, 0x50000, v30CountingProgram());
    set.put(VYRDAN_ROM_MAIN, 0x50100, v30FrameHandler());
    set.put(VYRDAN_ROM_MAIN, 0x5FFF0, v30ResetJump());
    set.put(VYRDAN_ROM_SUB, 0x30000, v30CountingProgram());
    set.put(VYRDAN_ROM_SUB, 0x30100, v30FrameHandler());
    set.put(VYRDAN_ROM_SUB, 0x3FFF0, v30ResetJump());
    set.put(VYRDAN_ROM_AUDIO, 0, z80CountingProgram());
    return set;
}

class VyrdanBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        AppConfig::getInstance()->setPlayMode(0);
        setenv("VY_RESOURCE_DIR", dir.path().c_str(), 1);
        testRomSet().write(dir.path());
        vyrdan_set_audio_output(&audio);
        Emulator::SetHandler(&events);
        Emulator::SetAutofire(false);
        Emulator::SetFastTouch(false);
        Emulator::SetDifficulty(0);
        setPlayers(1);
    }
    void TearDown() override {
        shutdown();
        Emulator::RemoveHandler(&events);
        vyrdan_set_audio_output(nullptr);
        unsetenv("VY_RESOURCE_DIR");
    }
    static void setPlayers(int n) { g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("nb_simultaneous_players", n); }

    void boot() {
        shutdown();
        board.reset(new VyrdanEmulator());
        Emulator::Boot(board.get(), "vyrdan");
        ASSERT_NE(board->board(), nullptr);
        audio.play();
        events.clear();
    }
    void shutdown() {
        if (!board) return;
        Emulator::Boot(nullptr, "");  // closes the board through the runner
        board.reset();
    }
    void frame(uint32_t p1 = 0, uint32_t p2 = 0, bool draw = true) {
        board->setPlayerInput(1, p1);
        board->setPlayerInput(2, p2);
        board->runFrame(draw ? 1 : 0, 0, 0);
        if (draw) board->render(screen.data(), 224);
    }
    vyrdan_board* b() { return board->board(); }
    uint8_t* ram() { return board->board()->work_ram; }

    TempDir dir;
    CaptureAudio audio;
    EmulatorEventRecorder events{"VyrdanTest"};
    std::unique_ptr<VyrdanEmulator> board;
    std::vector<uint16_t> screen = std::vector<uint16_t>(224 * 256, 0);
};

}  // namespace vytest
