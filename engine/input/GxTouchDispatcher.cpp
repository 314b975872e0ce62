/*
 * Routes the view's touch sets to two priority-ordered handler arrays. Targeted handlers get each
 * touch singly and may claim it; a swallowing claimer withholds the touch from later handlers.
 * Standard handlers then get whatever is left as one set. Until init runs, the arrays are null and
 * adding, removing and dispatching do nothing, and dispatch stays off. Adds, removes and
 * remove-all requests made during a dispatch are queued and applied when it ends.
 */
#include "engine/input/GxTouchDispatcher.h"

#include <algorithm>

#include "engine/base/GxArray.h"
#include "engine/base/GxPlainArray.h"
#include "engine/base/GxSet.h"
#include "engine/input/GxObjectSnapshot.h"
#include "engine/input/GxStandardTouchHandler.h"
#include "engine/input/GxTargetedTouchHandler.h"
#include "engine/input/GxTouch.h"

namespace g2d {

namespace {

// These give the raw element range of a GxArray, for std::sort and for building snapshots.
GxObject** begin(GxArray* array) { return array->data()->elements; }
GxObject** end(GxArray* array) { return array->data()->elements + array->count(); }

}  // namespace

// All storage stays null and dispatch stays off here. init creates the storage and turns dispatch
// on.
GxTouchDispatcher::GxTouchDispatcher()
    : m_pTargetedHandlers(nullptr),
      m_pStandardHandlers(nullptr),
      m_bLocked(false),
      m_bToAdd(false),
      m_bToRemove(false),
      m_pHandlersToAdd(nullptr),
      m_pHandlersToRemove(nullptr),
      m_bToQuit(false),
      m_bDispatchEvents(false),
      m_nMessageTypes{kGxTouchBegan, kGxTouchMoved, kGxTouchEnded, kGxTouchCancelled} {}

GxTouchDispatcher::~GxTouchDispatcher() {
    // Unhooked first: a delegate destroyed with its handler finds an empty dispatcher.
    GxArray* targeted = m_pTargetedHandlers;
    GxArray* standard = m_pStandardHandlers;
    GxArray* toAdd = m_pHandlersToAdd;
    gxCArray* toRemove = m_pHandlersToRemove;
    m_pTargetedHandlers = m_pStandardHandlers = m_pHandlersToAdd = nullptr;
    m_pHandlersToRemove = nullptr;
    if (targeted) targeted->release();
    if (standard) standard->release();
    if (toAdd) toAdd->release();
    if (toRemove) gxCArrayFree(toRemove);
}

// A second call finds the arrays already made and returns true without resetting any state.
bool GxTouchDispatcher::init() {
    if (m_pTargetedHandlers) return true;
    m_pTargetedHandlers = new GxArray(8);
    m_pStandardHandlers = new GxArray(4);
    m_pHandlersToAdd = new GxArray(8);
    m_pHandlersToRemove = gxCArrayNew(8);
    m_bLocked = m_bToAdd = m_bToRemove = m_bToQuit = false;
    m_bDispatchEvents = true;
    return true;
}

void GxTouchDispatcher::forceAddHandler(GxTouchHandler* handler, GxArray* array) {
    // After every handler of lower priority, before those of equal or higher priority; a
    // delegate already in this array keeps its handler.
    uint32_t index = 0;
    const uint32_t count = array->count();
    for (uint32_t i = 0; i < count; ++i) {
        GxTouchHandler* h = static_cast<GxTouchHandler*>(array->objectAtIndex(i));
        // Only strictly lower priorities push the index. Existing priorities -1, 0, 0 and 5 with a
        // new 0 give index 1, ahead of both existing 0 entries.
        if (h->getPriority() < handler->getPriority()) ++index;
        // The new handler, which is only autoreleased, is not kept. The duplicate test covers this
        // one array only, so a delegate may be both standard and targeted.
        if (h->getDelegate() == handler->getDelegate()) return;
    }
    array->insertObject(handler, index);
}

void GxTouchDispatcher::addStandardDelegate(GxTouchDelegate* delegate, int priority) {
    if (!delegate || !m_pStandardHandlers) return;
    // The handler is made before the lock is tested. When a pending removal is cancelled instead,
    // the new handler and its priority are not used.
    GxTouchHandler* handler = GxStandardTouchHandler::handlerWithDelegate(delegate, priority);
    if (!handler) return;
    if (!m_bLocked) {
        forceAddHandler(handler, m_pStandardHandlers);
    } else if (gxCArrayContainsValue(m_pHandlersToRemove, delegate)) {
        // The pending removal is cancelled instead; the delegate keeps its handler as it was.
        gxCArrayRemoveValue(m_pHandlersToRemove, delegate);
    } else {
        // Queued handlers keep their kind, and the touches method sorts them into the right array
        // when it applies the queue.
        m_pHandlersToAdd->addObject(handler);
        m_bToAdd = true;
    }
}

// This takes the same path as addStandardDelegate, but with a targeted handler that also records
// swallowsTouches.
void GxTouchDispatcher::addTargetedDelegate(GxTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate || !m_pTargetedHandlers) return;
    GxTouchHandler* handler = GxTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    if (!handler) return;
    if (!m_bLocked) {
        forceAddHandler(handler, m_pTargetedHandlers);
    } else if (gxCArrayContainsValue(m_pHandlersToRemove, delegate)) {
        gxCArrayRemoveValue(m_pHandlersToRemove, delegate);
    } else {
        m_pHandlersToAdd->addObject(handler);
        m_bToAdd = true;
    }
}

void GxTouchDispatcher::forceRemoveDelegate(GxTouchDelegate* delegate) {
    GxArray* arrays[2] = {m_pStandardHandlers, m_pTargetedHandlers};
    for (GxArray* array : arrays) {
        if (!array) continue;
        const uint32_t count = array->count();
        for (uint32_t i = 0; i < count; ++i) {
            GxTouchHandler* handler = static_cast<GxTouchHandler*>(array->objectAtIndex(i));
            // forceAddHandler keeps each delegate at most once per array, so the first match is
            // the only one, and a delegate listed in both arrays loses both handlers.
            if (handler->getDelegate() == delegate) {
                // Out of the array before it dies, so a delegate destroyed with it finds a
                // consistent dispatcher.
                array->removeObjectAtIndex(i, false);
                handler->release();
                break;
            }
        }
    }
}

void GxTouchDispatcher::removeDelegate(GxTouchDelegate* delegate) {
    // A null m_pHandlersToAdd means init has not run yet.
    if (!delegate || !m_pHandlersToAdd) return;
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // A handler still waiting to be added is dropped instead.
    const uint32_t count = m_pHandlersToAdd->count();
    for (uint32_t i = 0; i < count; ++i) {
        GxTouchHandler* handler = static_cast<GxTouchHandler*>(m_pHandlersToAdd->objectAtIndex(i));
        if (handler->getDelegate() == delegate) {
            m_pHandlersToAdd->removeObjectAtIndex(i, false);
            handler->release();
            return;
        }
    }
    // Otherwise the removal waits; the touches method applies it first, once the walk ends.
    gxCArrayAppendValueWithResize(m_pHandlersToRemove, delegate);
    m_bToRemove = true;
}

// Claimed touches go away with their handlers. This does not empty the add queue.
void GxTouchDispatcher::forceRemoveAllDelegates() {
    if (m_pStandardHandlers) m_pStandardHandlers->removeAllObjects();
    if (m_pTargetedHandlers) m_pTargetedHandlers->removeAllObjects();
}

// During a dispatch, the request is only flagged and is applied after the queued removals and
// additions.
void GxTouchDispatcher::removeAllDelegates() {
    if (m_bLocked)
        m_bToQuit = true;
    else
        forceRemoveAllDelegates();
}

GxTouchHandler* GxTouchDispatcher::findHandler(GxArray* array, GxTouchDelegate* delegate) {
    if (!array) return nullptr;
    const uint32_t count = array->count();
    for (uint32_t i = 0; i < count; ++i) {
        GxTouchHandler* handler = static_cast<GxTouchHandler*>(array->objectAtIndex(i));
        if (handler->getDelegate() == delegate) return handler;
    }
    return nullptr;
}

// The targeted array is searched first, so for a delegate listed in both, setPriority changes only
// its targeted handler.
GxTouchHandler* GxTouchDispatcher::findHandler(GxTouchDelegate* delegate) {
    if (GxTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) return handler;
    return findHandler(m_pStandardHandlers, delegate);
}

void GxTouchDispatcher::rearrangeHandlers(GxArray* array) {
    if (!array) return;
    // Handlers are sorted in ascending priority. std::sort is not stable, so handlers of equal
    // priority may swap places.
    std::sort(begin(array), end(array), [](GxObject* a, GxObject* b) {
        return static_cast<GxTouchHandler*>(a)->getPriority() < static_cast<GxTouchHandler*>(b)->getPriority();
    });
}

void GxTouchDispatcher::setPriority(int priority, GxTouchDelegate* delegate) {
    if (!delegate) return;
    GxTouchHandler* handler = findHandler(delegate);
    if (!handler || handler->getPriority() == priority) return;
    handler->setPriority(priority);
    // Both arrays are re-sorted because the changed handler may be in either one.
    rearrangeHandlers(m_pTargetedHandlers);
    rearrangeHandlers(m_pStandardHandlers);
}

void GxTouchDispatcher::touches(GxSet* touches, GxEvent* event, unsigned int index) {
    // An index of kGxTouchMax or above, a null set, or an uninitialised dispatcher returns before
    // anything is locked or retained.
    if (!touches || index >= kGxTouchMax || !m_pTargetedHandlers) return;
    // A delegate may drop the last reference to this dispatcher (through the director); it
    // lives until the dispatch is over.
    retain();
    m_bLocked = true;

    const uint32_t targetedCount = m_pTargetedHandlers->count();
    const uint32_t standardCount = m_pStandardHandlers->count();
    // Swallowed touches are taken out of a copy, which only standard handlers would see.
    const bool copied = targetedCount && standardCount;
    // The copy belongs to this call and is released after the standard walk.
    GxSet* remaining = copied ? touches->mutableCopy() : touches;
    const int32_t type = m_nMessageTypes[index];

    if (targetedCount > 0) {
        const GxObjectSnapshot touchList(touches->begin(), touches->end());
        for (GxObject* object : touchList.objects()) {
            GxTouch* touch = static_cast<GxTouch*>(object);
            // This snapshot is taken anew for each touch, so a reorder by setPriority during one
            // touch shows for the next touch.
            const GxObjectSnapshot handlers(m_pTargetedHandlers);
            for (GxObject* h : handlers.objects()) {
                GxTargetedTouchHandler* handler = static_cast<GxTargetedTouchHandler*>(h);
                GxTouchDelegate* delegate = handler->getDelegate();
                GxSet* claimed = handler->getClaimedTouches();
                bool claims = false;
                if (index == kGxTouchBegan) {
                    // On a begin, each handler is asked in order. A handler that does not swallow
                    // may claim the touch and still let later handlers see it.
                    if (delegate->gxTouchBegan(touch, event)) {
                        claimed->addObject(touch);
                        claims = true;
                    }
                } else if (claimed->containsObject(touch)) {
                    claims = true;
                    switch (type) {
                        case kGxTouchMoved:
                            delegate->gxTouchMoved(touch, event);
                            break;
                        case kGxTouchEnded:
                            delegate->gxTouchEnded(touch, event);
                            // The touch is unclaimed only after the delegate's callback has run,
                            // so during gxTouchEnded the handler still holds it.
                            claimed->removeObject(touch);
                            break;
                        case kGxTouchCancelled:
                            delegate->gxTouchCancelled(touch, event);
                            claimed->removeObject(touch);
                            break;
                    }
                }
                // Swallowing stops the walk of this touch at this handler. For a move, this
                // happens only when the handler claimed the touch earlier.
                if (claims && handler->isSwallowsTouches()) {
                    if (copied) remaining->removeObject(touch);
                    break;
                }
            }
        }
    }

    // Standard handlers are skipped when every touch was swallowed or the set was empty. Without
    // targeted handlers, remaining is the caller's set itself.
    if (standardCount > 0 && remaining->count() > 0) {
        const GxObjectSnapshot handlers(m_pStandardHandlers);
        for (GxObject* h : handlers.objects()) {
            GxTouchDelegate* delegate = static_cast<GxTouchHandler*>(h)->getDelegate();
            switch (type) {
                case kGxTouchBegan:
                    delegate->gxTouchesBegan(remaining, event);
                    break;
                case kGxTouchMoved:
                    delegate->gxTouchesMoved(remaining, event);
                    break;
                case kGxTouchEnded:
                    delegate->gxTouchesEnded(remaining, event);
                    break;
                case kGxTouchCancelled:
                    delegate->gxTouchesCancelled(remaining, event);
                    break;
            }
        }
    }

    if (copied) remaining->release();
    // The lock is released before the queue is applied, so the force calls below change the arrays
    // directly.
    m_bLocked = false;

    // Removals, then additions, then remove-all, so a handler added during the dispatch does not
    // survive a remove-all asked for during it.
    if (m_bToRemove) {
        m_bToRemove = false;
        for (uint32_t i = 0; i < m_pHandlersToRemove->count; ++i)
            forceRemoveDelegate(static_cast<GxTouchDelegate*>(m_pHandlersToRemove->elements[i]));
        gxCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        const uint32_t count = m_pHandlersToAdd->count();
        for (uint32_t i = 0; i < count; ++i) {
            GxTouchHandler* handler = static_cast<GxTouchHandler*>(m_pHandlersToAdd->objectAtIndex(i));
            // The handler's dynamic type picks its array; a duplicate delegate is again rejected
            // by forceAddHandler.
            if (dynamic_cast<GxTargetedTouchHandler*>(handler))
                forceAddHandler(handler, m_pTargetedHandlers);
            else
                forceAddHandler(handler, m_pStandardHandlers);
        }
        m_pHandlersToAdd->removeAllObjects();
    }
    if (m_bToQuit) {
        m_bToQuit = false;
        // This also drops handlers that were just added from the queue.
        forceRemoveAllDelegates();
    }
    // This may destroy the dispatcher, so nothing after it may touch members.
    release();
}

void GxTouchDispatcher::touchesBegan(GxSet* touches, GxEvent* event) {
    // The public entry points drop events while dispatch is off, so before init or while it is
    // switched off no handler is called.
    if (m_bDispatchEvents) this->touches(touches, event, kGxTouchBegan);
}

void GxTouchDispatcher::touchesMoved(GxSet* touches, GxEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, kGxTouchMoved);
}

void GxTouchDispatcher::touchesEnded(GxSet* touches, GxEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, kGxTouchEnded);
}

void GxTouchDispatcher::touchesCancelled(GxSet* touches, GxEvent* event) {
    if (m_bDispatchEvents) this->touches(touches, event, kGxTouchCancelled);
}

}  // namespace g2d
