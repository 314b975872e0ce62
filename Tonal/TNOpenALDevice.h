// The one OpenAL output device the effects engine and the music player share: the default device,
// opened by the first user and closed when the last lets it go. Each user makes its own context
// on it, so each has its own listener gain. Also the two optional entry points the engine looks up
// by name, which do nothing when the library lacks them.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

namespace Tonal {

class TNOpenALDevice {
public:
    // The device, or null when none can be opened (no backend, no output).
    static ALCdevice* acquire();
    static void release(ALCdevice* device);
};

// "alcMacOSXMixerOutputRate": sets the mixer rate when present.
void TNSetMixerOutputRate(double rate);
// "alBufferDataStatic": hands the data to a buffer without a copy when present; answers 0 when absent.
int TNBufferDataStatic(ALint bid, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq);

}  // namespace Tonal
