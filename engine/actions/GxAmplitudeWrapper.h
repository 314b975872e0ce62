// What the three amplitude wrappers share: each runs another interval action over a duration of
// its own, driving it with its own progress and handing it an amplitude rate first. Derived is
// the wrapper class, which supplies only amplitudeFor(t).
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

template <typename Derived>
class GxAmplitudeWrapper : public GxActionInterval {
public:
    GxAmplitudeWrapper() : m_fRate(1.0f), m_pOther(nullptr) {}
    ~GxAmplitudeWrapper() override
    {
        if (m_pOther)
            m_pOther->release();
    }

    // Null when action is null.
    static Derived* create(GxActionInterval* action, float duration)
    {
        Derived* wrapper = new Derived();
        if (!wrapper->initWithAction(action, duration)) {
            delete wrapper;
            return nullptr;
        }
        wrapper->autorelease();
        return wrapper;
    }

    // The wrapper's own duration, not the wrapped action's. Retains the action.
    bool initWithAction(GxActionInterval* action, float duration)
    {
        if (!action || !GxActionInterval::initWithDuration(duration))
            return false;
        m_fRate = 1.0f;
        action->retain();
        if (m_pOther)
            m_pOther->release();
        m_pOther = action;
        return true;
    }

    GxObject* copyWithZone(GxZone* zone) override
    {
        GxZone* newZone = nullptr;
        Derived* copy = nullptr;
        if (zone && zone->m_pCopyObject) {
            copy = static_cast<Derived*>(zone->m_pCopyObject);
        } else {
            copy = new Derived();
            zone = newZone = new GxZone(copy);
        }
        GxActionInterval::copyWithZone(zone);
        // Autoreleased, so that the new wrapper holds the only lasting reference.
        copy->initWithAction(static_cast<GxActionInterval*>(m_pOther->copy()->autorelease()), m_fDuration);
        delete newZone;
        return copy;
    }

    void startWithTarget(GxNode* target) override
    {
        GxActionInterval::startWithTarget(target);
        m_pOther->startWithTarget(target);
    }

    void update(float t) override
    {
        m_pOther->setAmplitudeRate(static_cast<Derived*>(this)->amplitudeFor(t));
        m_pOther->update(t);
    }

    // A wrapper of the same class around the wrapped action's reverse, with this duration; null
    // when the wrapped action has no reverse that lasts.
    GxFiniteTimeAction* reverse() override
    {
        GxActionInterval* reversed = dynamic_cast<GxActionInterval*>(m_pOther->reverse());
        return reversed ? create(reversed, m_fDuration) : nullptr;
    }

    GxActionInterval* getInnerAction() const { return m_pOther; }
    float getRate() const { return m_fRate; }

protected:
    float m_fRate;
    GxActionInterval* m_pOther;  // retained
};

}  // namespace g2d
