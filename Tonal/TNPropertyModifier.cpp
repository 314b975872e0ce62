/*
 * Evaluates the curves and routes the values to targets. interpolate turns t into a value. modify
 * passes that value, or the exact end value once t reaches 1, to the subclass's setter. Each
 * subclass casts the stored void* back to its own target type and calls that target's setter,
 * getter or stop. Start and end are kept both in the modifier and in its interpolator, and the
 * setters keep the two in step.
 */
#include "Tonal/TNPropertyModifier.h"

#include <cmath>

#include "Tonal/TNLongAudioSource.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"

namespace Tonal {

float TNFloatInterpolator::interpolate(float t) const {
    if (!(t < 1.0f)) return end_;
    const float delta = end_ - start_;
    switch (interpolationType_) {
    case kTNInterpolationLinear:
        return start_ + delta * t;
    case kTNInterpolationSCurve: {
        // Smoothstep s = t²(3 − 2t). Example: t = 0.25 gives s = 0.15625, so a fade from 0 to 1
        // reads 0.15625 there; t = 0.5 gives exactly half way.
        double s = double(t) * double(t) * (3.0 - 2.0 * double(t));
        return float(double(start_) + double(delta) * s);
    }
    case kTNInterpolationExponential:
        if (end_ > start_) {
            // The rising form at t = 0 would give start − 0.001·delta, so start is returned
            // exactly.
            if (t == 0.0f) return start_;
            // Rising ease-in 2^(10(t−1)) − 0.001. Example: t = 0.5 gives 0.03125 − 0.001 = 0.03025
            // of the way from start to end.
            return start_ + delta * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        // A falling or flat range eases out as 1 − 2^(−10t). Example: t = 0.5 gives 1 − 0.03125 =
        // 0.96875 of the way.
        return start_ + delta * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}

TNPropertyModifier::TNPropertyModifier(void* target, int interpolationType, float startVal, float endVal) {
    init(target, interpolationType, startVal, endVal);
}

void TNPropertyModifier::init(void* target, int interpolationType, float startVal, float endVal) {
    target_ = target;
    startValue_ = startVal;
    endValue_ = endVal;
    // The interpolator is rebuilt from the same values, so that it and the modifier's own copies
    // agree from the start.
    interpolator_ = TNFloatInterpolator(interpolationType, startVal, endVal);
    // Re-initialising always clears the stop request; it must be set again after init.
    stopTargetWhenComplete_ = false;
}

void TNPropertyModifier::modify(float t) {
    // The end step is handled here and not left to the interpolator. That way the target gets
    // exactly endValue_ even for an unknown curve type, which would interpolate to 0.
    if (t < 1.0f) {
        _setTargetProperty(interpolator_.interpolate(t));
    } else {
        _setTargetProperty(endValue_);
        // This runs on every call with t at 1 or more, so repeated end calls stop the target again
        // each time.
        if (stopTargetWhenComplete_) _stopTarget();
    }
}

void TNPropertyModifier::setStartValue(float v) {
    startValue_ = v;
    interpolator_.setStart(v);
}

void TNPropertyModifier::setEndValue(float v) {
    endValue_ = v;
    interpolator_.setEnd(v);
}

namespace {
template <class T>
T* as(void* p) {
    // An unchecked cast: the stored pointer must really point to the subclass's target type.
    return static_cast<T*>(p);
}
}  // namespace

void TNLongAudioSourceFader::_setTargetProperty(float value) {
    if (target_) as<TNLongAudioSource>(target_)->setVolume(value);
}
float TNLongAudioSourceFader::_getTargetProperty() { return target_ ? as<TNLongAudioSource>(target_)->volume() : 0.0f; }
void TNLongAudioSourceFader::_stopTarget() {
    if (target_) as<TNLongAudioSource>(target_)->pause();
}

void TNSoundSourceFader::_setTargetProperty(float value) {
    if (target_) as<TNSoundSource>(target_)->setGain(value);
}
float TNSoundSourceFader::_getTargetProperty() { return target_ ? as<TNSoundSource>(target_)->gain() : 0.0f; }
void TNSoundSourceFader::_stopTarget() {
    if (target_) as<TNSoundSource>(target_)->stop();
}

void TNSoundSourcePanner::_setTargetProperty(float value) {
    if (target_) as<TNSoundSource>(target_)->setPan(value);
}
float TNSoundSourcePanner::_getTargetProperty() { return target_ ? as<TNSoundSource>(target_)->pan() : 0.0f; }
void TNSoundSourcePanner::_stopTarget() {
    if (target_) as<TNSoundSource>(target_)->stop();
}

void TNSoundSourcePitchBender::_setTargetProperty(float value) {
    if (target_) as<TNSoundSource>(target_)->setPitch(value);
}
float TNSoundSourcePitchBender::_getTargetProperty() { return target_ ? as<TNSoundSource>(target_)->pitch() : 0.0f; }
void TNSoundSourcePitchBender::_stopTarget() {
    if (target_) as<TNSoundSource>(target_)->stop();
}

void TNSoundEngineFader::_setTargetProperty(float value) {
    // Goes through setMasterGain, so during a mute only the stored pre-mute gain changes.
    if (target_) as<TNSoundEngine>(target_)->setMasterGain(value);
}
float TNSoundEngineFader::_getTargetProperty() { return target_ ? as<TNSoundEngine>(target_)->masterGain() : 0.0f; }
void TNSoundEngineFader::_stopTarget() {
    if (target_) as<TNSoundEngine>(target_)->stopAllSounds();
}

}  // namespace Tonal
