// Runs an interval action faster or slower: its steps get the frame delta times the speed.
#pragma once

#include "engine/actions/GxAction.h"

namespace g2d {

class GxActionInterval;

class GxSpeed : public GxAction {
public:
    GxSpeed();
    ~GxSpeed() override;

    // Autoreleased.
    static GxSpeed* create(GxActionInterval* action, float speed);
    // Retains the inner action. Always true.
    bool initWithAction(GxActionInterval* action, float speed);

    float getSpeed() const { return m_fSpeed; }
    void setSpeed(float speed) { m_fSpeed = speed; }
    GxActionInterval* getInnerAction() const { return m_pInnerAction; }
    // The same action again changes nothing.
    void setInnerAction(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    bool isDone() override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    void step(float dt) override;
    // A new speed action around the inner action's reverse; null when the inner action has none.
    virtual GxSpeed* reverse();

protected:
    float m_fSpeed;
    GxActionInterval* m_pInnerAction;
};

}  // namespace g2d
