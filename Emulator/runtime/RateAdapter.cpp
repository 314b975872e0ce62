#include "Emulator/runtime/RateAdapter.h"

#include <cmath>
#include <cstring>

namespace {

int16_t clamp16(float v) {
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return int16_t(std::lrintf(v));
}

}  // namespace

void RateAdapter::configure(int channels, double outPerBlock, int target) {
    channels_ = channels < 1 ? 1 : channels > kMaxChannels ? kMaxChannels : channels;
    outPerBlock_ = outPerBlock;
    target_ = target > 0 ? target : 1;
    average_ = -1.0;
    integral_ = 0.0;
    position_ = -1.0;
    ratio_ = 1.0;
    std::memset(history_, 0, sizeof history_);
}

int RateAdapter::process(const int16_t* in, int frames, int level, int16_t* out, int maxOut) {
    if (!configured() || !in || frames <= 0) return 0;
    if (!out || maxOut < 0) maxOut = 0;
    const int ch = channels_;
    int written = 0;

    // A ring found empty has run dry (or the output was just started or reset): a lead of
    // silence up to the target gives the device a margin again, instead of the next block
    // being drained at once and every later one arriving just too late.
    if (level * 16 < target_) {
        int pad = target_ - level;
        if (pad > maxOut) pad = maxOut;
        std::memset(out, 0, sizeof(int16_t) * size_t(pad) * size_t(ch));
        written = pad;
        average_ = double(target_);
    } else if (average_ < 0.0) {
        average_ = double(level);
    } else {
        // Smoothed over about 32 frames: the level seen at frame time swings by a device period
        // with the phase of the device's reads; over many frames that phase is sampled evenly.
        average_ += (double(level) - average_) / 32.0;
    }

    // Steering: a proportional part (the full correction when the ring is half the target off)
    // and a slow integral that takes up a lasting difference between the device's
    // clock and the frame clock, so the ring's average settles on the target itself.
    auto limit = [](double v) { return v > kMaxCorrection ? kMaxCorrection : v < -kMaxCorrection ? -kMaxCorrection : v; };
    const double error = (double(target_) - average_) / double(target_);
    integral_ = limit(integral_ + error * 1e-4);
    const double correction = limit(error * 0.01 + integral_);
    const double nominal = outPerBlock_ > 0.0 ? outPerBlock_ / double(frames) : 1.0;
    ratio_ = nominal * (1.0 + correction);
    const double step = 1.0 / ratio_;

    // Four-point (Catmull-Rom) interpolation over the previous block's last frames and this
    // block; an output frame needs the input frames one before and two after its position.
    auto at = [&](int j, int c) -> float {
        return float(j < 0 ? history_[(j + kHistory) * ch + c] : in[j * ch + c]);
    };
    while (position_ < double(frames - 2)) {
        if (written < maxOut) {
            const int i = int(std::floor(position_));
            const float f = float(position_ - double(i));
            int16_t* o = out + size_t(written) * size_t(ch);
            for (int c = 0; c < ch; c++) {
                const float x0 = at(i - 1, c), x1 = at(i, c), x2 = at(i + 1, c), x3 = at(i + 2, c);
                const float y =
                    x1 + 0.5f * f * (x2 - x0 + f * (2.0f * x0 - 5.0f * x1 + 4.0f * x2 - x3 + f * (3.0f * (x1 - x2) + x3 - x0)));
                o[c] = clamp16(y);
            }
            written++;
        }
        position_ += step;
    }
    position_ -= double(frames);

    // Keep the last frames for the next block's first interpolations.
    if (frames >= kHistory) {
        std::memcpy(history_, in + size_t(frames - kHistory) * size_t(ch), sizeof(int16_t) * size_t(kHistory * ch));
    } else {
        const int keep = kHistory - frames;
        std::memmove(history_, history_ + frames * ch, sizeof(int16_t) * size_t(keep * ch));
        std::memcpy(history_ + keep * ch, in, sizeof(int16_t) * size_t(frames * ch));
    }
    return written;
}
