#include "engine/director/GxDisplayLinkDirector.h"

#include "engine/base/GxPoolManager.h"
#include "engine/platform/linux/GxApplication.h"

namespace g2d {

void GxDisplayLinkDirector::mainLoop()
{
    if (m_bPurgeDirectorInNextLoop) {
        // Destroys this director: nothing of it may be touched afterwards.
        m_bPurgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (!m_bInvalid) {
        drawScene();
        // What the frame autoreleased goes now.
        GxPoolManager::sharedPoolManager()->pop();
    }
}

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
    readClock(m_pLastUpdate);
    m_bInvalid = false;
    // (Re)starts the shell's frame timer at the interval.
    if (GxApplication* app = GxApplication::sharedApplication())
        app->setAnimationInterval(m_dAnimationInterval);
}

}  // namespace g2d
