/*
 * An instant action that, when it runs, calls a member function on a retained object, a handler
 * registered with the script engine, or both. When the action is destroyed, the script handler is
 * removed from the engine and the object is released. A copy keeps the object and the function but
 * not the script handler.
 */
#include "engine/actions/GxCallFunc.h"

#include <typeinfo>

#include "engine/base/GxScriptSupport.h"
#include "engine/base/TypeInfo.h"

namespace g2d {

GxCallFunc::GxCallFunc() : m_pSelectorTarget(nullptr), m_nScriptHandler(0), m_pCallFunc(nullptr) {}

GxCallFunc::~GxCallFunc()
{
    // Only a nonzero handler is removed. Without a script engine, the handler is left as it is.
    if (m_nScriptHandler) {
        if (GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine())
            engine->removeScriptHandler(m_nScriptHandler);
    }
    if (m_pSelectorTarget)
        m_pSelectorTarget->release();
}

GxCallFunc* GxCallFunc::create(GxObject* selectorTarget, CallFuncSelector selector)
{
    GxCallFunc* action = new GxCallFunc();
    if (!action->initWithTarget(selectorTarget)) {
        delete action;
        return nullptr;
    }
    // Set after init because initWithTarget only takes the object. A null selectorTarget still
    // makes an action, and execute then calls no function.
    action->m_pCallFunc = selector;
    action->autorelease();
    return action;
}

GxCallFunc* GxCallFunc::createWithScriptHandler(int handler)
{
    GxCallFunc* action = new GxCallFunc();
    action->m_nScriptHandler = handler;
    action->autorelease();
    return action;
}

uint32_t GxCallFunc::callFuncTypeInfo()
{
    // A function-local static, so the type-name hash is computed once, on the first call.
    static const uint32_t id = gxTypeNameHash(typeid(GxCallFunc).name());
    return id;
}

bool GxCallFunc::initWithTarget(GxObject* selectorTarget)
{
    if (selectorTarget)
        selectorTarget->retain();
    if (m_pSelectorTarget)
        m_pSelectorTarget->release();
    m_pSelectorTarget = selectorTarget;
    return true;
}

GxObject* GxCallFunc::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxCallFunc* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxCallFunc*>(zone->m_pCopyObject);
    } else {
        copy = new GxCallFunc();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    copy->initWithTarget(m_pSelectorTarget);
    copy->m_pCallFunc = m_pCallFunc;
    delete newZone;
    return copy;
}

void GxCallFunc::update(float t)
{
    execute();
}

void GxCallFunc::execute()
{
    // Both the function and the object are needed. When an action has both a function and a script
    // handler, the function runs first.
    if (m_pCallFunc && m_pSelectorTarget) {
        GxObject* object = m_pSelectorTarget;
        (object->*m_pCallFunc)();
    }
    if (m_nScriptHandler) {
        if (GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine())
            engine->runCallFunc(this, nullptr);
    }
}

}  // namespace g2d
