// The first board's clocks and rates, and the frame budgets they give (see FrameBudget): each
// V30 runs 9,999,360 cycles a second and the Z80 3,578,880, in 256 slices a frame at 60 frames
// a second, and the chips render 735 samples a frame.
#pragma once

#include "Emulator/boards/common/FrameBudget.h"

inline constexpr FrameBudget kVyrdanFrame{60, 256};
inline constexpr int kVyrdanFrameRate = kVyrdanFrame.frameRate;
inline constexpr int kVyrdanSlicesPerFrame = kVyrdanFrame.slicesPerFrame;

inline constexpr int kVyrdanV30Clock = 10000000;   // Hz, the main and the sub CPU alike
inline constexpr int kVyrdanSoundClock = 3579545;  // Hz, the Z80 and the YM3812
inline constexpr int kVyrdanOkiClock = 1000000;    // Hz, the OKIM6295
inline constexpr int kVyrdanSampleRate = 44100;    // Hz, mono output

inline constexpr int kVyrdanV30CyclesPerSlice = kVyrdanFrame.cyclesPerSlice(kVyrdanV30Clock);
inline constexpr int kVyrdanZ80CyclesPerSlice = kVyrdanFrame.cyclesPerSlice(kVyrdanSoundClock);
inline constexpr double kVyrdanSliceSeconds = kVyrdanFrame.sliceSeconds();
inline constexpr int kVyrdanSamplesPerFrame = kVyrdanFrame.samplesPerFrame(kVyrdanSampleRate);

// The budgets the board's tables give.
static_assert(kVyrdanFrame.slicesPerSecond() == 15360, "1/15,360 s of timer time a slice");
static_assert(kVyrdanV30CyclesPerSlice == 651, "each V30 runs 651 cycles a slice");
static_assert(kVyrdanZ80CyclesPerSlice == 233, "the Z80 runs 233 cycles a slice");
static_assert(kVyrdanSamplesPerFrame == 735, "735 samples a frame");
