// One target-action pair registered on a control for one control event. The target is not
// retained: a target that goes away removes its pairs first.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {
namespace extension {

// A bit set of control events; operations look at bits 0 to 8 only.
typedef unsigned int GxControlEvent;
enum {
    GxControlEventTouchDown = 1 << 0,
    GxControlEventTouchDragInside = 1 << 1,
    GxControlEventTouchDragOutside = 1 << 2,
    GxControlEventTouchDragEnter = 1 << 3,
    GxControlEventTouchDragExit = 1 << 4,
    GxControlEventTouchUpInside = 1 << 5,
    GxControlEventTouchUpOutside = 1 << 6,
    GxControlEventTouchCancel = 1 << 7,
    GxControlEventValueChanged = 1 << 8,
};
const int kGxControlEventTotalNumber = 9;

// A member function of the target's class taking the sending control and the single event.
// Kept as the full member-function pointer, so virtual member functions work.
typedef void (GxObject::*SEL_GxControlHandler)(GxObject* sender, GxControlEvent event);
#define gxcontrol_selector(_SELECTOR) static_cast<g2d::extension::SEL_GxControlHandler>(&_SELECTOR)

class GxInvocation : public GxObject {
public:
    GxInvocation(GxObject* target, SEL_GxControlHandler action, GxControlEvent controlEvent);

    // Autoreleased.
    static GxInvocation* create(GxObject* target, SEL_GxControlHandler action, GxControlEvent controlEvent);

    // Calls the action on the target with the sender and this invocation's event; nothing when
    // either is null.
    void invoke(GxObject* sender);

    virtual SEL_GxControlHandler getAction() { return m_action; }
    virtual GxObject* getTarget() { return m_target; }
    virtual GxControlEvent getControlEvent() { return m_controlEvent; }

private:
    SEL_GxControlHandler m_action;
    GxObject* m_target;  // not retained
    GxControlEvent m_controlEvent;
};

}  // namespace extension
}  // namespace g2d
