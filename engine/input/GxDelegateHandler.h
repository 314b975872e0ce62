// The common part of the keypad and keyboard handlers: one delegate, kept alive through its
// GxObject base for as long as the handler holds it.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

template <class Delegate>
class GxDelegateHandler : public GxObject {
public:
    ~GxDelegateHandler() override {
        if (GxObject* object = objectOf(m_pDelegate)) object->release();
    }

    // Fails for a delegate that is not also a GxObject, since it could not be kept alive.
    virtual bool initWithDelegate(Delegate* delegate) {
        if (delegate && !objectOf(delegate)) return false;
        setDelegate(delegate);
        return true;
    }

    Delegate* getDelegate() const { return m_pDelegate; }
    // Retains the new delegate before releasing the old one.
    void setDelegate(Delegate* delegate) {
        if (GxObject* object = objectOf(delegate)) object->retain();
        if (GxObject* object = objectOf(m_pDelegate)) object->release();
        m_pDelegate = delegate;
    }

    static GxObject* objectOf(Delegate* delegate) { return dynamic_cast<GxObject*>(delegate); }

protected:
    GxDelegateHandler() : m_pDelegate(nullptr) {}

    // Autoreleased, or null when init fails.
    template <class Handler>
    static Handler* create(Delegate* delegate) {
        Handler* handler = new Handler();
        if (!handler->initWithDelegate(delegate)) {
            handler->release();
            return nullptr;
        }
        handler->autorelease();
        return handler;
    }

    Delegate* m_pDelegate;
};

}  // namespace g2d
