// The first board's clocks and rates, and the frame budgets they give. A frame is cut into
// slices; in each slice every CPU runs the whole cycles its clock gives a slice (the fraction is
// dropped: 9,999,360 cycles a second for each V30 and 3,578,880 for the Z80), and the YM3812's
// timers move on by a slice's time. The sound chips render one frame's samples every frame.
#pragma once

inline constexpr int kVyrdanFrameRate = 60;       // frames per second
inline constexpr int kVyrdanSlicesPerFrame = 256;
inline constexpr int kVyrdanSlicesPerSecond = kVyrdanFrameRate * kVyrdanSlicesPerFrame;

inline constexpr int kVyrdanV30Clock = 10000000;  // Hz, the main and the sub CPU alike
inline constexpr int kVyrdanSoundClock = 3579545; // Hz, the Z80 and the YM3812
inline constexpr int kVyrdanOkiClock = 1000000;   // Hz, the OKIM6295
inline constexpr int kVyrdanSampleRate = 44100;   // Hz, mono output

inline constexpr int kVyrdanV30CyclesPerSlice = kVyrdanV30Clock / kVyrdanSlicesPerSecond;
inline constexpr int kVyrdanZ80CyclesPerSlice = kVyrdanSoundClock / kVyrdanSlicesPerSecond;
inline constexpr double kVyrdanSliceSeconds = 1.0 / kVyrdanSlicesPerSecond;
inline constexpr int kVyrdanSamplesPerFrame = kVyrdanSampleRate / kVyrdanFrameRate;

// The budgets the board's tables give.
static_assert(kVyrdanSlicesPerSecond == 15360, "1/15,360 s of timer time a slice");
static_assert(kVyrdanV30CyclesPerSlice == 651, "each V30 runs 651 cycles a slice");
static_assert(kVyrdanZ80CyclesPerSlice == 233, "the Z80 runs 233 cycles a slice");
static_assert(kVyrdanSamplesPerFrame == 735, "735 samples a frame, 44,100 a second");
