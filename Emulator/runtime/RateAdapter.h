// The output side of a frame-locked sound generator. A board whose chip renders a fixed number of
// sample frames per emulated frame (the sequels: 816 at 54 frames a second, 44,064 a second) does
// not match the device's 44,100; this stretches each frame's block to the device's pace, steering
// on how much is waiting in the ring so that it follows the device's own clock. It never touches
// the chip: what the chip renders per frame stays the same whatever the device does.
#pragma once

#include <cstdint>

class RateAdapter {
public:
    // Largest change of the nominal rate, either way (0.5% is under a tenth of a semitone).
    static constexpr double kMaxCorrection = 0.005;

    // channels: interleaved channels; outPerBlock: sample frames the device plays per block at the
    // nominal rates; target: ring level, in sample frames, to steer towards.
    void configure(int channels, double outPerBlock, int target);
    bool configured() const { return channels_ > 0; }

    // Stretches one block of `frames` sample frames. `level` is what the ring holds now, in
    // sample frames; a ring found (nearly) empty is first topped up with silence to the target,
    // as after a start or an underrun. Writes at most maxOut sample frames into out (what does not
    // fit is dropped) and returns how many it wrote. Allocates nothing.
    int process(const int16_t* in, int frames, int level, int16_t* out, int maxOut);

    // The present stretch: output frames per input frame (tests watch it).
    double ratio() const { return ratio_; }

private:
    static constexpr int kHistory = 3;  // frames of the previous block the interpolation looks back on
    static constexpr int kMaxChannels = 2;

    int channels_ = 0;
    double outPerBlock_ = 0.0;
    int target_ = 0;
    double average_ = -1.0;  // smoothed ring level; negative until the first block
    double integral_ = 0.0;  // lasting part of the correction
    double position_ = 0.0;  // of the next output frame, in input frames from the block's start
    double ratio_ = 1.0;
    int16_t history_[kHistory * kMaxChannels] = {};
};
