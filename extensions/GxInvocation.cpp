/*
 * Stores one target, action and event. invoke calls the member-function pointer on the target with
 * the sender and the stored event, and skips the call when the target or the action is null.
 */
#include "extensions/GxInvocation.h"

namespace g2d {
namespace extension {

GxInvocation::GxInvocation(GxObject* target, SEL_GxControlHandler action, GxControlEvent controlEvent)
    : m_action(action), m_target(target), m_controlEvent(controlEvent)
{
}

GxInvocation* GxInvocation::create(GxObject* target, SEL_GxControlHandler action, GxControlEvent controlEvent)
{
    GxInvocation* invocation = new GxInvocation(target, action, controlEvent);
    invocation->autorelease();
    return invocation;
}

void GxInvocation::invoke(GxObject* sender)
{
    if (m_target && m_action)
        (m_target->*m_action)(sender, m_controlEvent);
}

}  // namespace extension
}  // namespace g2d
