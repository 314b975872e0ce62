// Fades, pans and pitch bends the caller drives: an interpolator maps progress t (0..1) to a value
// between a start and an end along a linear (0), S-curve (1) or exponential (2) curve, and a
// modifier sets one property of its target from it each time it is given t, stopping the target
// at the end when asked to. Targets are not owned: they must outlive their modifier.
#pragma once

namespace Tonal {

class TNLongAudioSource;
class TNSoundEngine;
class TNSoundSource;

enum { kTNInterpolationLinear = 0, kTNInterpolationSCurve = 1, kTNInterpolationExponential = 2 };

class TNFloatInterpolator {
public:
    TNFloatInterpolator(int type, float startVal, float endVal)
        : start_(startVal), end_(endVal), interpolationType_(type) {}
    // t of 1 or more (and NaN) gives the end; t below 0 is not clamped; an unknown type gives 0.
    float interpolate(float t) const;
    float start() const { return start_; }
    void setStart(float v) { start_ = v; }
    float end() const { return end_; }
    void setEnd(float v) { end_ = v; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    float lastValue_ = 0.0f;
    int interpolationType_;
};

class TNPropertyModifier {
public:
    TNPropertyModifier(void* target, int interpolationType, float startVal, float endVal);
    virtual ~TNPropertyModifier() = default;
    TNPropertyModifier(const TNPropertyModifier&) = delete;
    TNPropertyModifier& operator=(const TNPropertyModifier&) = delete;

    void init(void* target, int interpolationType, float startVal, float endVal);
    void modify(float t);
    float startValue() const { return startValue_; }
    void setStartValue(float v);
    float endValue() const { return endValue_; }
    void setEndValue(float v);
    int interpolationType() const { return interpolator_.interpolationType(); }
    void setInterpolationType(int type) { interpolator_.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool v) { stopTargetWhenComplete_ = v; }

    virtual void _setTargetProperty(float value) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    virtual const char* _allowableType() { return "NSObject"; }

protected:
    void* target_ = nullptr;

private:
    TNFloatInterpolator interpolator_{0, 0.0f, 0.0f};
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    bool stopTargetWhenComplete_ = false;
};

// Volume of a long-audio source; at the end it pauses the source, which can be resumed.
class TNLongAudioSourceFader : public TNPropertyModifier {
public:
    TNLongAudioSourceFader(TNLongAudioSource* target, int type, float startVal, float endVal)
        : TNPropertyModifier(target, type, startVal, endVal) {}
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() override { return "TNLongAudioSource"; }
};

class TNSoundSourceFader : public TNPropertyModifier {
public:
    TNSoundSourceFader(TNSoundSource* target, int type, float startVal, float endVal)
        : TNPropertyModifier(target, type, startVal, endVal) {}
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() override { return "TNSoundSource"; }
};

class TNSoundSourcePanner : public TNPropertyModifier {
public:
    TNSoundSourcePanner(TNSoundSource* target, int type, float startVal, float endVal)
        : TNPropertyModifier(target, type, startVal, endVal) {}
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() override { return "TNSoundSource"; }
};

class TNSoundSourcePitchBender : public TNPropertyModifier {
public:
    TNSoundSourcePitchBender(TNSoundSource* target, int type, float startVal, float endVal)
        : TNPropertyModifier(target, type, startVal, endVal) {}
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() override { return "TNSoundSource"; }
};

// Master gain of the effects engine; at the end it stops every sound.
class TNSoundEngineFader : public TNPropertyModifier {
public:
    TNSoundEngineFader(TNSoundEngine* target, int type, float startVal, float endVal)
        : TNPropertyModifier(target, type, startVal, endVal) {}
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const char* _allowableType() override { return "TNSoundEngine"; }
};

}  // namespace Tonal
