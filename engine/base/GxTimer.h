// Timer object of the scheduler. For now it holds what the script handler entries set up;
// the scheduler's own operations join it in the same file.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxTimer : public GxObject {
public:
    GxTimer();

    // Stores the script handler and the interval; elapsed time starts at -1. Always true.
    bool initWithScriptHandler(int handler, float seconds);

    float getInterval() const { return m_fInterval; }
    int getScriptHandler() const { return m_nScriptHandler; }
    float getElapsed() const { return m_fElapsed; }

protected:
    GxObject* m_pTarget;
    void* m_pSelector;
    int m_nScriptHandler;
    float m_fInterval;
    float m_fDelay;
    unsigned int m_uRepeat;
    bool m_bRunForever;
    bool m_bUseDelay;
    float m_fElapsed;
};

}  // namespace g2d
