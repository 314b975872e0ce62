/*
 * Records where the target node's camera stands when the action starts: its centre, eye and up
 * vector go into the Orig fields for subclasses to animate from. startWithTarget needs a target
 * whose getCamera returns a camera, because the result is used directly.
 */
#include "engine/actions/GxActionCamera.h"

#include "engine/actions/GxReverseTime.h"
#include "engine/scene/GxCamera.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxActionCamera::GxActionCamera()
    : m_fCenterXOrig(0.0f), m_fCenterYOrig(0.0f), m_fCenterZOrig(0.0f),
      m_fEyeXOrig(0.0f), m_fEyeYOrig(0.0f), m_fEyeZOrig(0.0f),
      m_fUpXOrig(0.0f), m_fUpYOrig(0.0f), m_fUpZOrig(0.0f)
{
}

GxActionCamera::~GxActionCamera() {}

void GxActionCamera::startWithTarget(GxNode* target)
{
    // The base start runs first, which sets both targets and resets the elapsed time and the
    // first-tick flag.
    GxActionInterval::startWithTarget(target);
    GxCamera* camera = target->getCamera();
    camera->getCenterXYZ(&m_fCenterXOrig, &m_fCenterYOrig, &m_fCenterZOrig);
    camera->getEyeXYZ(&m_fEyeXOrig, &m_fEyeYOrig, &m_fEyeZOrig);
    camera->getUpXYZ(&m_fUpXOrig, &m_fUpYOrig, &m_fUpZOrig);
}

GxFiniteTimeAction* GxActionCamera::reverse()
{
    return GxReverseTime::create(this);
}

}  // namespace g2d
