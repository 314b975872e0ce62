/*
 * A handle on one OpenAL source lent by the engine. Each getter and setter goes straight to OpenAL
 * on that source and keeps alGetError's code in lastError_. Muting keeps the caller's gain in
 * preMuteGain_ while the source itself sits at zero. While engine_ is null, every call does
 * nothing or returns a neutral value, and destruction hands the source back through the engine's
 * _soundSourcePreRelease.
 */
#include "Tonal/TNSoundSource.h"

#include <AL/alc.h>

#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"

namespace Tonal {

TNSoundSource::TNSoundSource(ALuint theSourceId, int index, TNSoundEngine* theEngine)
    : sourceId_(theSourceId), sourceIndex_(index), engine_(theEngine) {
    enabled_ = true;
    mute_ = false;
    // Seeds preMuteGain_ with the source's current gain, so unmuting before any setGain restores
    // that gain.
    alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
    recordError();
}

TNSoundSource::~TNSoundSource() {
    if (engine_) engine_->_soundSourcePreRelease(this);
}

ALenum TNSoundSource::recordError() {
    lastError_ = alGetError();
    return lastError_;
}

float TNSoundSource::pitch() {
    if (!engine_) return 0.0f;
    float v = 0.0f;
    alGetSourcef(sourceId_, AL_PITCH, &v);
    recordError();
    return v;
}

void TNSoundSource::setPitch(float value) {
    if (!engine_) return;
    alSourcef(sourceId_, AL_PITCH, value);
    recordError();
}

float TNSoundSource::gain() {
    if (!engine_) return 0.0f;
    // While muted, the source itself is at 0, so the stored gain is the one reported.
    if (mute_) return preMuteGain_;
    float v = 0.0f;
    alGetSourcef(sourceId_, AL_GAIN, &v);
    recordError();
    return v;
}

void TNSoundSource::setGain(float value) {
    if (!engine_) return;
    // While muted, the value is only remembered; setMute(false) applies it.
    if (mute_) {
        preMuteGain_ = value;
        return;
    }
    alSourcef(sourceId_, AL_GAIN, value);
    recordError();
}

float TNSoundSource::pan() {
    if (!engine_) return 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
    recordError();
    return x;
}

void TNSoundSource::setPan(float value) {
    if (!engine_) return;
    alSource3f(sourceId_, AL_POSITION, value, 0.0f, 0.0f);
    recordError();
}

bool TNSoundSource::looping() {
    if (!engine_) return false;
    float v = 0.0f;
    alGetSourcef(sourceId_, AL_LOOPING, &v);
    recordError();
    // AL_LOOPING is read as a float and truncated, so AL_TRUE comes back as 1.
    return int(v) != 0;
}

void TNSoundSource::setLooping(bool value) {
    if (!engine_) return;
    alSourcei(sourceId_, AL_LOOPING, value ? AL_TRUE : AL_FALSE);
    recordError();
}

bool TNSoundSource::isPlaying() {
    if (!engine_) return false;
    ALint state = 0;
    alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

bool TNSoundSource::play() {
    if (!engine_ || !enabled_) return false;
    alSourcePlay(sourceId_);
    if (recordError() != AL_NO_ERROR) {
        // A failed play with no current context is posted as kTNN_BadAlContext; other errors only
        // return false.
        if (!alcGetCurrentContext()) TNNotificationCenter::defaultCenter().postNotification(kTNN_BadAlContext);
        return false;
    }
    return true;
}

bool TNSoundSource::pause() {
    if (!engine_) return false;
    alSourcePause(sourceId_);
    return recordError() == AL_NO_ERROR;
}

bool TNSoundSource::stop() {
    if (!engine_) return false;
    alSourceStop(sourceId_);
    return recordError() == AL_NO_ERROR;
}

bool TNSoundSource::rewind() {
    if (!engine_) return false;
    alSourceRewind(sourceId_);
    return recordError() == AL_NO_ERROR;
}

void TNSoundSource::setSoundId(int soundId) {
    if (engine_) engine_->_soundSourceAttachToBuffer(this, soundId);
}

float TNSoundSource::durationInSeconds() {
    return engine_ ? engine_->bufferDurationInSeconds(soundId_) : 0.0f;
}

void TNSoundSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        // The order matters: gain() and setGain(0) must run before mute_ is set, or they would use
        // preMuteGain_ instead of the source. Unmuting clears mute_ first for the same reason.
        preMuteGain_ = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(preMuteGain_);
    }
}

void TNSoundSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Disabling stops the source, and play() refuses while enabled_ is false.
    if (!enabled_) stop();
}

}  // namespace Tonal
