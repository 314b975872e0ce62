// What the audio library's objects share for being silenced or switched off as a whole: a mute
// that keeps their settings and an enable that refuses plays.
#pragma once

namespace Tonal {

class TNAudioInterruptProtocol {
public:
    virtual ~TNAudioInterruptProtocol() = default;
    virtual bool mute() = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

// Transport of something that plays.
class TNAudioTransportProtocol {
public:
    virtual ~TNAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

}  // namespace Tonal
