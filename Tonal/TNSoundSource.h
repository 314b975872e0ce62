// A handle on one OpenAL source that the sound engine has withdrawn from rotation: the owner
// controls pitch, gain, pan, looping and transport directly, and the source goes back into
// rotation when the handle is destroyed. A handle whose engine is gone answers false or 0.
#pragma once

#include <AL/al.h>

#include "Tonal/TNAudioInterruptProtocol.h"

namespace Tonal {

class TNSoundEngine;

class TNSoundSource : public TNAudioTransportProtocol, public TNAudioInterruptProtocol {
public:
    TNSoundSource(ALuint theSourceId, int index, TNSoundEngine* theEngine);
    ~TNSoundSource() override;
    TNSoundSource(const TNSoundSource&) = delete;
    TNSoundSource& operator=(const TNSoundSource&) = delete;

    float pitch();
    void setPitch(float value);
    float gain();
    void setGain(float value);
    float pan();
    void setPan(float value);
    bool looping();
    void setLooping(bool value);
    bool isPlaying();

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    int soundId() const { return soundId_; }
    // Attaches that buffer through the engine.
    void setSoundId(int soundId);
    float durationInSeconds();

    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    ALenum lastError() const { return lastError_; }

    ALuint sourceId() const { return sourceId_; }
    int sourceIndex() const { return sourceIndex_; }

    // Engine side.
    void _setSoundIdWithoutAttaching(int soundId) { soundId_ = soundId; }
    void _engineGone() { engine_ = nullptr; }

private:
    ALenum recordError();

    ALenum lastError_ = AL_NO_ERROR;
    ALuint sourceId_;
    int sourceIndex_;
    TNSoundEngine* engine_;
    int soundId_ = -1;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace Tonal
