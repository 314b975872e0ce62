#include "engine/base/GxTimer.h"

namespace g2d {

GxTimer::GxTimer()
    : m_pTarget(nullptr),
      m_pSelector(nullptr),
      m_nScriptHandler(0),
      m_fInterval(0.0f),
      m_fDelay(0.0f),
      m_uRepeat(0),
      m_bRunForever(false),
      m_bUseDelay(false),
      m_fElapsed(-1.0f)
{
}

bool GxTimer::initWithScriptHandler(int handler, float seconds)
{
    m_nScriptHandler = handler;
    m_fInterval = seconds;
    m_fElapsed = -1.0f;
    return true;
}

}  // namespace g2d
