// The sequels' board's clocks and rates, and the frame budgets they give. A frame is cut into
// slices; in each slice the i386 and the Z80 run the whole cycles their clocks give a slice (the
// fraction is dropped: 24,993,792 cycles a second for the i386 and 7,147,008 for the Z80), and
// the YMF271's timers move on by a slice's time. The chip renders one frame's samples every
// frame, the fraction dropped too (44,064 a second, which the output stretches to 44,100).
#pragma once

inline constexpr int kKorunFrameRate = 54;         // frames per second
inline constexpr int kKorunSlicesPerFrame = 256;
inline constexpr int kKorunSlicesPerSecond = kKorunFrameRate * kKorunSlicesPerFrame;

inline constexpr int kKorunI386Clock = 25000000;   // Hz
inline constexpr int kKorunZ80Clock = 28636360 / 4;  // Hz, a quarter of the board's 28.63636 MHz crystal
inline constexpr int kKorunYmf271Clock = 16934400; // Hz; it only sets the timer periods
inline constexpr int kKorunSampleRate = 44100;     // Hz, stereo output

inline constexpr int kKorunI386CyclesPerSlice = kKorunI386Clock / kKorunSlicesPerSecond;
inline constexpr int kKorunZ80CyclesPerSlice = kKorunZ80Clock / kKorunSlicesPerSecond;
inline constexpr double kKorunSliceSeconds = 1.0 / kKorunSlicesPerSecond;
inline constexpr int kKorunSamplesPerFrame = kKorunSampleRate / kKorunFrameRate;

// The budgets the board's tables give.
static_assert(kKorunSlicesPerSecond == 13824, "1/13,824 s of timer time a slice");
static_assert(kKorunI386CyclesPerSlice == 1808, "the i386 runs 1,808 cycles a slice");
static_assert(kKorunZ80CyclesPerSlice == 517, "the Z80 runs 517 cycles a slice");
static_assert(kKorunSamplesPerFrame == 816, "816 sample frames a frame");
