// The base of the camera actions: animates the target node's camera instead of the node. At
// start it records the camera's centre, eye and up vector; by itself it changes nothing.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxActionCamera : public GxActionInterval {
public:
    GxActionCamera();
    ~GxActionCamera() override;

    void startWithTarget(GxNode* target) override;
    // This action run backwards in time.
    GxFiniteTimeAction* reverse() override;

protected:
    float m_fCenterXOrig, m_fCenterYOrig, m_fCenterZOrig;
    float m_fEyeXOrig, m_fEyeYOrig, m_fEyeZOrig;
    float m_fUpXOrig, m_fUpYOrig, m_fUpZOrig;
};

}  // namespace g2d
