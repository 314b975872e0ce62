// The sequels' board's clocks and rates, and the frame budgets they give (see FrameBudget): the
// i386 runs 24,993,792 cycles a second and the Z80 7,147,008, in 256 slices a frame at 54
// frames a second, and the YMF271 renders 816 sample frames a frame (44,064 a second, which the
// output stretches to 44,100).
#pragma once

#include "Emulator/boards/common/FrameBudget.h"

inline constexpr FrameBudget kKorunFrame{54, 256};
inline constexpr int kKorunFrameRate = kKorunFrame.frameRate;
inline constexpr int kKorunSlicesPerFrame = kKorunFrame.slicesPerFrame;

inline constexpr int kKorunI386Clock = 25000000;     // Hz
inline constexpr int kKorunZ80Clock = 28636360 / 4;  // Hz, a quarter of the board's 28.63636 MHz crystal
inline constexpr int kKorunYmf271Clock = 16934400;   // Hz; it only sets the timer periods
inline constexpr int kKorunSampleRate = 44100;       // Hz, stereo output

inline constexpr int kKorunI386CyclesPerSlice = kKorunFrame.cyclesPerSlice(kKorunI386Clock);
inline constexpr int kKorunZ80CyclesPerSlice = kKorunFrame.cyclesPerSlice(kKorunZ80Clock);
inline constexpr double kKorunSliceSeconds = kKorunFrame.sliceSeconds();
inline constexpr int kKorunSamplesPerFrame = kKorunFrame.samplesPerFrame(kKorunSampleRate);

// The budgets the board's tables give.
static_assert(kKorunFrame.slicesPerSecond() == 13824, "1/13,824 s of timer time a slice");
static_assert(kKorunI386CyclesPerSlice == 1808, "the i386 runs 1,808 cycles a slice");
static_assert(kKorunZ80CyclesPerSlice == 517, "the Z80 runs 517 cycles a slice");
static_assert(kKorunSamplesPerFrame == 816, "816 sample frames a frame");
