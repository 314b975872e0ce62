// Runs two actions side by side for the longer of their durations; the shorter one is padded
// with a delay so both see the same progress. Longer lists fold from the left.
#pragma once

#include <cstdarg>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxArray;

class GxSpawn : public GxActionInterval {
public:
    GxSpawn();
    ~GxSpawn() override;

    // A list ended by null, folded from the left; a single action is paired with an extra
    // action. Null when the first action is null.
    static GxSpawn* create(GxFiniteTimeAction* action1, ...) __attribute__((sentinel));
    static GxSpawn* createWithVariableList(GxFiniteTimeAction* action1, va_list args);
    // The same fold over an array of finite-time actions; null for an empty array.
    static GxSpawn* create(GxArray* actions);
    static GxSpawn* createWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two);
    // Retains both (the shorter one inside its padding sequence).
    bool initWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    void update(float t) override;
    // A spawn of both reverses, padding included; null when either has no reverse.
    GxFiniteTimeAction* reverse() override;

protected:
    GxFiniteTimeAction* m_pOne;
    GxFiniteTimeAction* m_pTwo;
};

}  // namespace g2d
