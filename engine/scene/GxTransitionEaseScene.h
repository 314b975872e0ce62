// Lets a transition wrap its main action in an ease of its choosing. No state.
#pragma once

namespace g2d {

class GxActionInterval;

class GxTransitionEaseScene {
public:
    virtual GxActionInterval* easeActionWithAction(GxActionInterval* action) = 0;
};

}  // namespace g2d
