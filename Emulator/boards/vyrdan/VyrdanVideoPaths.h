// The first board's screen drawing has vector forms picked at run time from the CPU's features
// next to plain loops that run everywhere. All must draw the same pixels and leave the same
// bitmaps; tests lower the level to draw the same scene each way on one machine.
#pragma once

// Highest level the drawing may use: 0 plain loops only, 1 also SSE2 and byte shuffles (SSSE3),
// 2 also 256-bit registers (AVX2). Capped to what the CPU supports (the default);
// returns the level in effect.
int vyrdan_video_set_vector_level(int level);
