// Process-wide values of the runner's facade, shared by its source files.
#pragma once

#include <atomic>

#include "Emulator/runtime/Emulator.h"

namespace emu_globals {
extern std::atomic<int> volume;
extern std::atomic<bool> booted;
extern std::atomic<bool> gameOverRequested;
extern std::atomic<bool> multiplayer;
extern std::atomic<bool> started;
extern std::atomic<bool> touchMoveBlocked;
extern std::atomic<int> characterCount;
extern std::atomic<bool> gameCompleted;
extern std::atomic<bool> introMode;
extern std::atomic<bool> newFrame;
extern std::atomic<bool> drawingSuspended;
extern std::atomic<Emulator::ResumeMenuMusicFunction> resumeMenuMusic;
// Monotonic seconds of the first boot of the process; negative before it.
extern double firstBootTime;
}  // namespace emu_globals
