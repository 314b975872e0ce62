/*
 * Implements the call-function variant whose selector receives an object stored in the action.
 * initWithTarget retains the new object, releases any previous one and stores the selector cast
 * into the shared field; execute casts it back and passes m_pObject. The destructor's release
 * balances that retain, and each copy is re-initialised with the same object, so it holds its own
 * reference.
 */
#include "engine/actions/GxCallFuncO.h"

namespace g2d {

GxCallFuncO::~GxCallFuncO()
{
    if (m_pObject)
        m_pObject->release();
}

GxCallFuncO* GxCallFuncO::create(GxObject* selectorTarget, CallFuncOSelector selector, GxObject* object)
{
    GxCallFuncO* action = new GxCallFuncO();
    if (!action->initWithTarget(selectorTarget, selector, object)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxCallFuncO::initWithTarget(GxObject* selectorTarget, CallFuncOSelector selector, GxObject* object)
{
    if (!GxCallFunc::initWithTarget(selectorTarget))
        return false;
    // A second initialisation would otherwise leak the first object.
    if (object)
        object->retain();
    // Retaining before releasing keeps a re-init with the same object from freeing it between the
    // two calls.
    if (m_pObject)
        m_pObject->release();
    m_pObject = object;
    m_pCallFunc = callFuncSelectorCast<CallFuncSelector>(selector);
    return true;
}

GxObject* GxCallFuncO::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxCallFuncO* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxCallFuncO*>(zone->m_pCopyObject);
    } else {
        copy = new GxCallFuncO();
        zone = newZone = new GxZone(copy);
    }
    // GxCallFuncO derives straight from GxCallFunc, so the base step here is GxCallFunc's, not
    // GxCallFuncN's.
    GxCallFunc::copyWithZone(zone);
    copy->initWithTarget(m_pSelectorTarget, callFuncSelectorCast<CallFuncOSelector>(m_pCallFunc), m_pObject);
    delete newZone;
    return copy;
}

void GxCallFuncO::execute()
{
    // m_pObject is passed even when null; only a missing selector or selector target skips the
    // call.
    if (m_pCallFunc && m_pSelectorTarget) {
        const CallFuncOSelector selector = callFuncSelectorCast<CallFuncOSelector>(m_pCallFunc);
        GxObject* object = m_pSelectorTarget;
        (object->*selector)(m_pObject);
    }
}

uint32_t GxCallFuncO::getClassTypeInfo()
{
    return callFuncTypeInfo();
}

}  // namespace g2d
