// Calls a member function of some object when it runs: the callback step of a sequence. The
// selector target is retained for the action's life. An action made with a script handler also
// reports to the script engine when one is registered; copies never carry the handler.
#pragma once

#include <cstring>

#include "engine/actions/GxActionInstant.h"

namespace g2d {

// The selectors of the call-function family, each called on its selector target.
typedef void (GxObject::*CallFuncSelector)();
typedef void (GxObject::*CallFuncNSelector)(GxNode*);
typedef void (GxObject::*CallFuncNDSelector)(GxNode*, void*);
typedef void (GxObject::*CallFuncOSelector)(GxObject*);

#define callfunc_selector(_SELECTOR) static_cast<g2d::CallFuncSelector>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<g2d::CallFuncNSelector>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<g2d::CallFuncNDSelector>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<g2d::CallFuncOSelector>(&_SELECTOR)

// Moves a selector between the family's selector types: the one stored field holds any of them,
// and each class reads it back as the type it stored.
template <class To, class From>
inline To callFuncSelectorCast(From selector)
{
    static_assert(sizeof(To) == sizeof(From), "selectors of one size");
    To out;
    std::memcpy(&out, &selector, sizeof out);
    return out;
}

class GxCallFunc : public GxActionInstant {
public:
    GxCallFunc();
    // Drops the script handler (through the script engine, when there is one), then releases
    // the selector target.
    ~GxCallFunc() override;

    static GxCallFunc* create(GxObject* selectorTarget, CallFuncSelector selector);
    // No target and no selector: only the script engine is told.
    static GxCallFunc* createWithScriptHandler(int handler);

    GxObject* copyWithZone(GxZone* zone) override;
    // Calls execute; t is not used.
    void update(float t) override;

    // Retains the new selector target (null allowed) and releases the previous one. Always true.
    virtual bool initWithTarget(GxObject* selectorTarget);
    // Calls the selector on the selector target when both are set, then the script handler.
    virtual void execute();

    GxObject* getTargetCallback() const { return m_pSelectorTarget; }
    int getScriptHandler() const { return m_nScriptHandler; }

protected:
    // The family's one class identifier: the hash of this class's type name, folded once.
    static uint32_t callFuncTypeInfo();

    GxObject* m_pSelectorTarget;
    int m_nScriptHandler;
    // One field for the whole family; each class casts it back to its own selector type.
    CallFuncSelector m_pCallFunc;
};

}  // namespace g2d
