// Runs an action on another node than the one it is run on (the forced target).
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxTargetedAction : public GxActionInterval {
public:
    GxTargetedAction();
    ~GxTargetedAction() override;

    static GxTargetedAction* create(GxNode* target, GxFiniteTimeAction* action);
    // Retains the node and the action (each when not null).
    bool initWithTarget(GxNode* target, GxFiniteTimeAction* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    void startWithTarget(GxNode* target) override;
    // Stops the inner action only: this action's own target stays set.
    void stop() override;

    virtual GxNode* getForcedTarget();
    // Retains the new node and releases the old one when they differ.
    virtual void setForcedTarget(GxNode* forcedTarget);

protected:
    GxNode* m_pForcedTarget;
    GxFiniteTimeAction* m_pAction;
};

}  // namespace g2d
