// OpenAL look-ups the Tonal tests share.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <vector>

namespace tonaltest {

inline ALint sourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

inline bool isPlaying(ALuint source) { return sourceState(source) == AL_PLAYING; }

inline ALint attachedBuffer(ALuint source) {
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    return buffer;
}

inline float listenerGain() {
    float gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Silent 16-bit samples lasting the given seconds at 44100 Hz.
inline std::vector<uint8_t> silence16(float seconds, int channels = 1) {
    return std::vector<uint8_t>(size_t(seconds * 44100.0f) * 2 * size_t(channels), 0);
}

}  // namespace tonaltest
