// Runs two actions one after the other, each for its share of the total duration. Longer lists
// fold from the left into nested sequences. The inner actions are started, updated with a
// remapped progress and stopped by the sequence, never stepped.
#pragma once

#include <cstdarg>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxArray;

class GxSequence : public GxActionInterval {
public:
    GxSequence();
    ~GxSequence() override;

    // A list ended by null: (a, b, c, null) is sequence(sequence(a, b), c); a single action is
    // paired with an extra action. Null when the first action is null.
    static GxSequence* create(GxFiniteTimeAction* action1, ...) __attribute__((sentinel));
    static GxSequence* createWithVariableList(GxFiniteTimeAction* action1, va_list args);
    // The same fold over an array of finite-time actions; null for an empty array.
    static GxSequence* create(GxArray* actions);
    static GxSequence* createWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two);
    // Retains both.
    bool initWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    void update(float t) override;
    // The second action's reverse, then the first's; null when either has no reverse.
    GxFiniteTimeAction* reverse() override;

protected:
    GxFiniteTimeAction* m_pActions[2];
    // The first action's share of the total duration.
    float m_split;
    // The inner action that ran last: -1 none, 0 or 1.
    int m_last;
};

}  // namespace g2d
