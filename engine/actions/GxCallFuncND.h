// A call-function action whose selector gets the running node and a data pointer that belongs
// to the caller: the same pointer on every call, never freed here.
#pragma once

#include "engine/actions/GxCallFuncN.h"

namespace g2d {

class GxCallFuncND : public GxCallFuncN {
public:
    GxCallFuncND() : m_pData(nullptr) {}

    static GxCallFuncND* create(GxObject* selectorTarget, CallFuncNDSelector selector, void* data);

    GxObject* copyWithZone(GxZone* zone) override;
    // No script event.
    void execute() override;
    uint32_t getClassTypeInfo() override;

    using GxCallFuncN::initWithTarget;
    virtual bool initWithTarget(GxObject* selectorTarget, CallFuncNDSelector selector, void* data);

protected:
    void* m_pData;
};

}  // namespace g2d
