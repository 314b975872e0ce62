// Sound outputs with no device, for the tests (and the headless board runner) that drive a board
// or the runner: SilentAudio plays nothing; CaptureAudio keeps what every frame generated.
#pragma once

#include <cstddef>
#include <vector>

#include "Emulator/runtime/AudioSystem.h"

namespace vytest {

class SilentAudio : public AudioSystem<short> {
protected:
    bool openOutput() override { return true; }
    void closeOutput() override {}
    void frameHook() override {}
    void resumeOutput() override {}
    void pauseOutput() override {}
    void freeChunks() override {}
};

// Keeps the samples of every generated frame, all channels interleaved (a board's runFrame with
// fillAudio 0 generates exactly one frame, which this output collects while playing).
class CaptureAudio : public SilentAudio {
public:
    std::vector<short> samples;
    int channels() const { return channels_; }

protected:
    void frameHook() override {
        samples.insert(samples.end(), generationBuffer_, generationBuffer_ + size_t(samplesPerFrame_) * size_t(channels_));
    }
};

}  // namespace vytest
