// Reports a value moving from one number to another, with a key naming the property, to a target
// that implements GxActionTweenDelegate; the target decides what the key means. A target without
// the interface receives nothing, and the tween still runs out its time.
#pragma once

#include <string>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxActionTweenDelegate {
public:
    virtual ~GxActionTweenDelegate() {}
    virtual void updateTweenValue(float value, const char* key) = 0;
};

class GxActionTween : public GxActionInterval {
public:
    GxActionTween();

    static GxActionTween* create(float duration, const char* key, float from, float to);
    bool initWithDuration(float duration, const char* key, float from, float to);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    void startWithTarget(GxNode* target) override;
    // The same key and duration, from and to swapped.
    GxFiniteTimeAction* reverse() override;

protected:
    std::string m_strKey;
    float m_fFrom;
    float m_fTo;
    float m_fDelta;
};

}  // namespace g2d
