// A call-function action whose selector gets the node that runs the action.
#pragma once

#include "engine/actions/GxCallFunc.h"
#include "engine/base/TypeInfo.h"

namespace g2d {

class GxCallFuncN : public GxCallFunc, public TypeInfo {
public:
    static GxCallFuncN* create(GxObject* selectorTarget, CallFuncNSelector selector);
    static GxCallFuncN* createWithScriptHandler(int handler);

    GxObject* copyWithZone(GxZone* zone) override;
    void execute() override;
    // The same identifier for every class of the call-function family.
    uint32_t getClassTypeInfo() override;

    using GxCallFunc::initWithTarget;
    virtual bool initWithTarget(GxObject* selectorTarget, CallFuncNSelector selector);
};

}  // namespace g2d
