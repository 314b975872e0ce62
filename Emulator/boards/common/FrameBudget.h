// How a board turns its clocks and rates into one frame's work. The board runs a frame as a
// number of slices; in each slice every CPU runs the whole cycles its clock gives a slice (the
// fraction is dropped) and the sound chips' timers move on by a slice's time. The output gets
// the whole samples its rate gives a frame (the fraction dropped too).
#pragma once

struct FrameBudget {
    int frameRate;       // frames per second
    int slicesPerFrame;

    constexpr int slicesPerSecond() const { return frameRate * slicesPerFrame; }
    constexpr int cyclesPerSlice(int clockHz) const { return clockHz / slicesPerSecond(); }
    constexpr double sliceSeconds() const { return 1.0 / slicesPerSecond(); }
    constexpr int samplesPerFrame(int sampleRate) const { return sampleRate / frameRate; }
};
