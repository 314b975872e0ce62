// A timer of the scheduler: calls a selector of its target after an interval, a given number of
// times, optionally after a first delay. Script-handler timers call the script engine instead.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

// A member function of the target taking the elapsed seconds. Two selectors are equal when they
// name the same member function of the same class, whichever class they were taken through.
typedef void (GxObject::*ScheduleSelector)(float);
#define schedule_selector(_SELECTOR) static_cast<g2d::ScheduleSelector>(&_SELECTOR)

// The repeat value that means "until unscheduled" (-2 as a signed 32-bit value).
constexpr unsigned int kGxRepeatForever = 0xFFFFFFFEu;

class GxTimer : public GxObject {
public:
    GxTimer();

    // Autoreleased timers repeating forever, without delay.
    static GxTimer* timerWithTarget(GxObject* target, ScheduleSelector selector);
    static GxTimer* timerWithTarget(GxObject* target, ScheduleSelector selector, float seconds);
    static GxTimer* timerWithScriptHandler(int handler, float seconds);

    bool initWithTarget(GxObject* target, ScheduleSelector selector);
    // The target is not retained: the scheduler's entry keeps it alive. Always true.
    bool initWithTarget(GxObject* target, ScheduleSelector selector, float seconds, unsigned int repeat, float delay);
    // Stores the script handler and the interval; elapsed time starts at -1. Always true.
    bool initWithScriptHandler(int handler, float seconds);

    float getInterval() const { return m_fInterval; }
    void setInterval(float interval) { m_fInterval = interval; }
    ScheduleSelector getSelector() const { return m_pfnSelector; }
    int getScriptHandler() const { return m_nScriptHandler; }
    float getElapsed() const { return m_fElapsed; }

    // Fires at most once per call; a timer that has made its last call unschedules itself
    // through the director's scheduler.
    void update(float dt) override;

protected:
    void fire();

    GxObject* m_pTarget;
    float m_fElapsed;
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;
    float m_fDelay;
    float m_fInterval;
    ScheduleSelector m_pfnSelector;
    int m_nScriptHandler;
};

}  // namespace g2d
