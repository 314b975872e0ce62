// A call-function action whose selector gets a stored object, retained for the action's life.
#pragma once

#include "engine/actions/GxCallFunc.h"
#include "engine/base/TypeInfo.h"

namespace g2d {

class GxCallFuncO : public GxCallFunc, public TypeInfo {
public:
    GxCallFuncO() : m_pObject(nullptr) {}
    // Releases the object, then the base releases the selector target.
    ~GxCallFuncO() override;

    static GxCallFuncO* create(GxObject* selectorTarget, CallFuncOSelector selector, GxObject* object);

    GxObject* copyWithZone(GxZone* zone) override;
    // No script event.
    void execute() override;
    uint32_t getClassTypeInfo() override;

    using GxCallFunc::initWithTarget;
    // Retains the object and lets go of one held before.
    virtual bool initWithTarget(GxObject* selectorTarget, CallFuncOSelector selector, GxObject* object);

    GxObject* getObject() const { return m_pObject; }

protected:
    GxObject* m_pObject;
};

}  // namespace g2d
