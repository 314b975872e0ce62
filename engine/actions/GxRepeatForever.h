// Loops an interval action without end. Its own step drives the inner action; the time that
// overshoots the end of one run is carried into the next. Inside a sequence or a spawn it does
// nothing, since those call its (empty) update.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxRepeatForever : public GxActionInterval {
public:
    GxRepeatForever();
    ~GxRepeatForever() override;

    static GxRepeatForever* create(GxActionInterval* action);
    // Retains the action; the repeat's own duration stays 0.
    bool initWithAction(GxActionInterval* action);

    GxActionInterval* getInnerAction() const { return m_pInnerAction; }

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    bool isDone() override;
    void startWithTarget(GxNode* target) override;
    void step(float dt) override;
    // A repeat-forever of the inner action's reverse; null when the inner action has none.
    GxFiniteTimeAction* reverse() override;

protected:
    GxActionInterval* m_pInnerAction;
};

}  // namespace g2d
