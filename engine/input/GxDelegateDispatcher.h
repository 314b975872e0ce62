// The common construction of the keypad and keyboard dispatchers: delegates called in the order
// they were added, each wrapped in a handler that keeps it alive, no duplicate test. Adding and
// removing during a dispatch wait until it ends; removals are applied before additions, so a
// pending add and remove of one delegate do not cancel each other. Dispatch can be switched off
// (a scene transition does so while it runs); events that arrive then are dropped.
#pragma once

#include <cstdint>

#include "engine/base/GxArray.h"
#include "engine/base/GxObject.h"
#include "engine/base/GxPlainArray.h"
#include "engine/input/GxObjectSnapshot.h"

namespace g2d {

template <class Handler, class Delegate>
class GxDelegateDispatcher : public GxObject {
public:
    ~GxDelegateDispatcher() override {
        GxArray* delegates = m_pDelegates;
        m_pDelegates = nullptr;
        gxCArrayFree(m_pHandlersToAdd);
        gxCArrayFree(m_pHandlersToRemove);
        m_pHandlersToAdd = m_pHandlersToRemove = nullptr;
        delegates->release();
    }

    // Null delegates are ignored.
    void addDelegate(Delegate* delegate) {
        if (!delegate || !m_pDelegates) return;
        if (m_bLocked) {
            gxCArrayAppendValueWithResize(m_pHandlersToAdd, delegate);
            m_bToAdd = true;
        } else {
            forceAddDelegate(delegate);
        }
    }
    void removeDelegate(Delegate* delegate) {
        if (!delegate || !m_pDelegates) return;
        if (m_bLocked) {
            gxCArrayAppendValueWithResize(m_pHandlersToRemove, delegate);
            m_bToRemove = true;
        } else {
            forceRemoveDelegate(delegate);
        }
    }
    // Adding a delegate twice gives it two handlers.
    void forceAddDelegate(Delegate* delegate) {
        if (Handler* handler = Handler::handlerWithDelegate(delegate)) m_pDelegates->addObject(handler);
    }
    // The first handler of the delegate; nothing when it has none.
    void forceRemoveDelegate(Delegate* delegate) {
        const uint32_t count = m_pDelegates->count();
        for (uint32_t i = 0; i < count; ++i) {
            Handler* handler = static_cast<Handler*>(m_pDelegates->objectAtIndex(i));
            if (handler->getDelegate() == delegate) {
                // Out of the array before it dies, so a delegate destroyed with it finds a
                // consistent dispatcher.
                m_pDelegates->removeObjectAtIndex(i, false);
                handler->release();
                return;
            }
        }
    }

    GxArray* getDelegates() const { return m_pDelegates; }
    bool isLocked() const { return m_bLocked; }
    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

protected:
    GxDelegateDispatcher()
        : m_pDelegates(new GxArray()),
          m_bLocked(false),
          m_bToAdd(false),
          m_bToRemove(false),
          m_bDispatchEvents(true),
          m_pHandlersToAdd(gxCArrayNew(8)),
          m_pHandlersToRemove(gxCArrayNew(8)) {}

    // Calls `call` with every delegate present when the walk starts and answers true; while
    // dispatch is off it calls nobody and answers false.
    template <class Call>
    bool dispatch(Call call) {
        if (!m_bDispatchEvents) return false;
        // A delegate may drop the last reference to this dispatcher; it lives until the end.
        retain();
        m_bLocked = true;
        if (m_pDelegates->count() > 0) {
            const GxObjectSnapshot handlers(m_pDelegates);
            for (GxObject* handler : handlers.objects()) call(static_cast<Handler*>(handler)->getDelegate());
        }
        m_bLocked = false;
        if (m_bToRemove) {
            m_bToRemove = false;
            for (uint32_t i = 0; i < m_pHandlersToRemove->count; ++i)
                forceRemoveDelegate(static_cast<Delegate*>(m_pHandlersToRemove->elements[i]));
            gxCArrayRemoveAllValues(m_pHandlersToRemove);
        }
        if (m_bToAdd) {
            m_bToAdd = false;
            for (uint32_t i = 0; i < m_pHandlersToAdd->count; ++i)
                forceAddDelegate(static_cast<Delegate*>(m_pHandlersToAdd->elements[i]));
            gxCArrayRemoveAllValues(m_pHandlersToAdd);
        }
        release();
        return true;
    }

    GxArray* m_pDelegates;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    bool m_bDispatchEvents;
    gxCArray* m_pHandlersToAdd;
    gxCArray* m_pHandlersToRemove;
};

}  // namespace g2d
