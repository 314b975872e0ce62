// Runs an action backwards in time: its update gets 1 - t.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxReverseTime : public GxActionInterval {
public:
    GxReverseTime();
    ~GxReverseTime() override;

    static GxReverseTime* create(GxFiniteTimeAction* action);
    // Retains the action and lets go of any held before.
    bool initWithAction(GxFiniteTimeAction* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    // An autoreleased copy of the inner action.
    GxFiniteTimeAction* reverse() override;

protected:
    GxFiniteTimeAction* m_pOther;
};

}  // namespace g2d
