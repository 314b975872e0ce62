/*
 * Implements the call-function action whose selector receives the node running the action. create
 * and initWithTarget store the selector in the family's shared field through callFuncSelectorCast,
 * and execute casts it back before calling it on the selector target with m_pTarget. A script
 * handler, set only by createWithScriptHandler, makes execute also report to a registered script
 * engine. copyWithZone reuses a copy object already held by the zone, so a subclass can allocate
 * its own copy and run this step first.
 */
#include "engine/actions/GxCallFuncN.h"

#include "engine/base/GxScriptSupport.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxCallFuncN* GxCallFuncN::create(GxObject* selectorTarget, CallFuncNSelector selector)
{
    GxCallFuncN* action = new GxCallFuncN();
    // A failed init deletes the object outright, since it was never autoreleased.
    if (!action->initWithTarget(selectorTarget, selector)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxCallFuncN* GxCallFuncN::createWithScriptHandler(int handler)
{
    GxCallFuncN* action = new GxCallFuncN();
    // initWithTarget is not called, so the selector target stays as the constructor left it; only
    // the handler gives execute something to do.
    action->m_nScriptHandler = handler;
    action->autorelease();
    return action;
}

bool GxCallFuncN::initWithTarget(GxObject* selectorTarget, CallFuncNSelector selector)
{
    if (!GxCallFunc::initWithTarget(selectorTarget))
        return false;
    // The node selector is stored bit for bit in the shared CallFuncSelector field; execute must
    // cast it back to CallFuncNSelector before calling it.
    m_pCallFunc = callFuncSelectorCast<CallFuncSelector>(selector);
    return true;
}

GxObject* GxCallFuncN::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxCallFuncN* copy = nullptr;
    // A zone with a copy object means a subclass such as GxCallFuncND already allocated the copy;
    // otherwise a temporary zone wraps a new GxCallFuncN and is deleted below.
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxCallFuncN*>(zone->m_pCopyObject);
    } else {
        copy = new GxCallFuncN();
        zone = newZone = new GxZone(copy);
    }
    GxCallFunc::copyWithZone(zone);
    copy->initWithTarget(m_pSelectorTarget, callFuncSelectorCast<CallFuncNSelector>(m_pCallFunc));
    // Deleting null does nothing, so only a zone made above is freed, never the caller's.
    delete newZone;
    return copy;
}

void GxCallFuncN::execute()
{
    if (m_pCallFunc && m_pSelectorTarget) {
        const CallFuncNSelector selector = callFuncSelectorCast<CallFuncNSelector>(m_pCallFunc);
        GxObject* object = m_pSelectorTarget;
        (object->*selector)(m_pTarget);
    }
    // Checked even when the member call was skipped; nothing happens when no script engine is
    // registered.
    if (m_nScriptHandler) {
        if (GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine())
            engine->runCallFunc(this, m_pTarget);
    }
}

uint32_t GxCallFuncN::getClassTypeInfo()
{
    return callFuncTypeInfo();
}

}  // namespace g2d
