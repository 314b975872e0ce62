#include "engine/director/GxDisplayLinkDirector.h"

namespace g2d {

void GxDisplayLinkDirector::setAnimationInterval(double interval)
{
    m_dAnimationInterval = interval;
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void GxDisplayLinkDirector::stopAnimation()
{
    m_bInvalid = true;
}

void GxDisplayLinkDirector::startAnimation()
{
    GxTime::getTimeOfDay(m_pLastUpdate, nullptr);
    m_bInvalid = false;
}

}  // namespace g2d
