/*
 * Implements the call-function variant whose selector receives the running node plus a data
 * pointer. initWithTarget stores the pointer and the selector, cast into the shared field, and
 * execute casts it back and passes m_pTarget and m_pData. copyWithZone hands GxCallFuncN's copy
 * step a zone holding a new GxCallFuncND, then re-initialises it with the same selector target,
 * selector and data pointer.
 */
#include "engine/actions/GxCallFuncND.h"

namespace g2d {

GxCallFuncND* GxCallFuncND::create(GxObject* selectorTarget, CallFuncNDSelector selector, void* data)
{
    GxCallFuncND* action = new GxCallFuncND();
    if (!action->initWithTarget(selectorTarget, selector, data)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxCallFuncND::initWithTarget(GxObject* selectorTarget, CallFuncNDSelector selector, void* data)
{
    if (!GxCallFunc::initWithTarget(selectorTarget))
        return false;
    m_pData = data;
    m_pCallFunc = callFuncSelectorCast<CallFuncSelector>(selector);
    return true;
}

GxObject* GxCallFuncND::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxCallFuncND* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxCallFuncND*>(zone->m_pCopyObject);
    } else {
        copy = new GxCallFuncND();
        zone = newZone = new GxZone(copy);
    }
    // The zone now carries the GxCallFuncND, so GxCallFuncN's step fills it instead of allocating;
    // its own initWithTarget stores the same selector bits, which the call below stores again.
    GxCallFuncN::copyWithZone(zone);
    copy->initWithTarget(m_pSelectorTarget, callFuncSelectorCast<CallFuncNDSelector>(m_pCallFunc), m_pData);
    delete newZone;
    return copy;
}

void GxCallFuncND::execute()
{
    if (m_pCallFunc && m_pSelectorTarget) {
        const CallFuncNDSelector selector = callFuncSelectorCast<CallFuncNDSelector>(m_pCallFunc);
        GxObject* object = m_pSelectorTarget;
        (object->*selector)(m_pTarget, m_pData);
    }
}

uint32_t GxCallFuncND::getClassTypeInfo()
{
    return callFuncTypeInfo();
}

}  // namespace g2d
