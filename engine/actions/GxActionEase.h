// The base of the ease actions: wraps one interval action, takes its duration, starts and stops it
// with itself and hands it a reshaped progress. This base passes the progress through unchanged.
#pragma once

#include "engine/actions/GxActionConstants.h"
#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxActionEase : public GxActionInterval {
public:
    GxActionEase();
    ~GxActionEase() override;

    // Null when the action is null.
    static GxActionEase* create(GxActionInterval* action);
    // Takes the action's duration and retains it; false for a null action.
    bool initWithAction(GxActionInterval* action);

    // Copies the tag (the curve classes' copies do not) and wraps a copy of the inner action.
    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    void startWithTarget(GxNode* target) override;
    // The inner action stops first, then this one drops its target.
    void stop() override;
    GxFiniteTimeAction* reverse() override;

    // Not retained for the caller.
    virtual GxActionInterval* getInnerAction();

protected:
    // The inner action's reverse as an interval action; null when it has none.
    GxActionInterval* innerReverse();

    GxActionInterval* m_pInner;
};

}  // namespace g2d
