// The platform layer's dispatcher of raw window events: three priority-ordered lists of delegates
// (mouse, keyboard, trackpad touches) and a bounded queue through which the GL view defers the
// window events it does not turn into touches or key calls; the frame timer drains the queue once
// per tick, after the frame. Nothing in the program registers a delegate, so drained events reach
// nobody. Lists: main thread only. Queue: any thread.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <mutex>

#include "engine/base/GxObject.h"

namespace g2d {

// A copy of the window event as the platform delivered it.
using GxPlatformEvent = SDL_Event;

// The forwarders, by the platform event each handles; a queued event names the one to run.
enum GxEventSelector {
    kGxMouseDown, kGxMouseMoved, kGxMouseDragged, kGxMouseUp,
    kGxRightMouseDown, kGxRightMouseDragged, kGxRightMouseUp,
    kGxOtherMouseDown, kGxOtherMouseDragged, kGxOtherMouseUp,
    kGxScrollWheel, kGxMouseEntered, kGxMouseExited,
    kGxKeyUp, kGxKeyDown, kGxFlagsChanged,
    kGxTouchesBegan, kGxTouchesMoved, kGxTouchesEnded, kGxTouchesCancelled,
    kGxEventSelectorCount
};

// A delegate answers the handlers it has (respondsToSelector) and, in each, true to swallow the
// event. Registration keeps a reference to it.
class GxEventDelegate : public GxObject {
public:
    virtual bool respondsToSelector(GxEventSelector selector) const { return false; }
    virtual bool gxMouseDown(const GxPlatformEvent&) { return false; }
    virtual bool gxMouseMoved(const GxPlatformEvent&) { return false; }
    virtual bool gxMouseDragged(const GxPlatformEvent&) { return false; }
    virtual bool gxMouseUp(const GxPlatformEvent&) { return false; }
    virtual bool gxRightMouseDown(const GxPlatformEvent&) { return false; }
    virtual bool gxRightMouseDragged(const GxPlatformEvent&) { return false; }
    virtual bool gxRightMouseUp(const GxPlatformEvent&) { return false; }
    virtual bool gxOtherMouseDown(const GxPlatformEvent&) { return false; }
    virtual bool gxOtherMouseDragged(const GxPlatformEvent&) { return false; }
    virtual bool gxOtherMouseUp(const GxPlatformEvent&) { return false; }
    virtual bool gxScrollWheel(const GxPlatformEvent&) { return false; }
    virtual bool gxMouseEntered(const GxPlatformEvent&) { return false; }
    virtual bool gxMouseExited(const GxPlatformEvent&) { return false; }
    virtual bool gxKeyUp(const GxPlatformEvent&) { return false; }
    virtual bool gxKeyDown(const GxPlatformEvent&) { return false; }
    virtual bool gxFlagsChanged(const GxPlatformEvent&) { return false; }
    virtual bool gxTouchesBeganWithEvent(const GxPlatformEvent&) { return false; }
    virtual bool gxTouchesMovedWithEvent(const GxPlatformEvent&) { return false; }
    virtual bool gxTouchesEndedWithEvent(const GxPlatformEvent&) { return false; }
    virtual bool gxTouchesCancelledWithEvent(const GxPlatformEvent&) { return false; }
};

// What the GL view defers events to (the dispatcher in the program, a recorder in tests).
class GxEventQueueDelegate {
public:
    virtual ~GxEventQueueDelegate() {}
    virtual void queueEvent(const GxPlatformEvent& event, GxEventSelector selector) = 0;
};

class GxEventDispatcher : public GxEventQueueDelegate {
public:
    static const int kQueueEventMax = 128;

    struct _listEntry {
        _listEntry* prev;  // the head's designates the tail
        _listEntry* next;  // the tail's is null
        GxEventDelegate* delegate;
        int64_t priority;
        uint64_t flags;
    };

    // Created on first use, under a lock; never destroyed.
    static GxEventDispatcher* sharedDispatcher();

    void addMouseDelegate(GxEventDelegate* delegate, int64_t priority);
    void addKeyboardDelegate(GxEventDelegate* delegate, int64_t priority);
    void addTouchDelegate(GxEventDelegate* delegate, int64_t priority);
    void addDelegate(GxEventDelegate* delegate, int64_t priority, uint64_t flags, _listEntry** list);
    void removeMouseDelegate(GxEventDelegate* delegate);
    void removeKeyboardDelegate(GxEventDelegate* delegate);
    void removeTouchDelegate(GxEventDelegate* delegate);
    void removeDelegate(GxEventDelegate* delegate, _listEntry** list);
    void removeAllMouseDelegates();
    void removeAllKeyboardDelegates();
    void removeAllTouchDelegates();
    void removeAllDelegatesFromList(_listEntry** list);

    // Runs the forwarder a selector names.
    void perform(GxEventSelector selector, const GxPlatformEvent& event);
    void mouseDown(const GxPlatformEvent& e) { perform(kGxMouseDown, e); }
    void mouseMoved(const GxPlatformEvent& e) { perform(kGxMouseMoved, e); }
    void mouseDragged(const GxPlatformEvent& e) { perform(kGxMouseDragged, e); }
    void mouseUp(const GxPlatformEvent& e) { perform(kGxMouseUp, e); }
    void rightMouseDown(const GxPlatformEvent& e) { perform(kGxRightMouseDown, e); }
    void rightMouseDragged(const GxPlatformEvent& e) { perform(kGxRightMouseDragged, e); }
    void rightMouseUp(const GxPlatformEvent& e) { perform(kGxRightMouseUp, e); }
    void otherMouseDown(const GxPlatformEvent& e) { perform(kGxOtherMouseDown, e); }
    void otherMouseDragged(const GxPlatformEvent& e) { perform(kGxOtherMouseDragged, e); }
    void otherMouseUp(const GxPlatformEvent& e) { perform(kGxOtherMouseUp, e); }
    void scrollWheel(const GxPlatformEvent& e) { perform(kGxScrollWheel, e); }
    void mouseEntered(const GxPlatformEvent& e) { perform(kGxMouseEntered, e); }
    void mouseExited(const GxPlatformEvent& e) { perform(kGxMouseExited, e); }
    void keyUp(const GxPlatformEvent& e) { perform(kGxKeyUp, e); }
    void keyDown(const GxPlatformEvent& e) { perform(kGxKeyDown, e); }
    void flagsChanged(const GxPlatformEvent& e) { perform(kGxFlagsChanged, e); }
    void touchesBeganWithEvent(const GxPlatformEvent& e) { perform(kGxTouchesBegan, e); }
    void touchesMovedWithEvent(const GxPlatformEvent& e) { perform(kGxTouchesMoved, e); }
    void touchesEndedWithEvent(const GxPlatformEvent& e) { perform(kGxTouchesEnded, e); }
    void touchesCancelledWithEvent(const GxPlatformEvent& e) { perform(kGxTouchesCancelled, e); }

    // Appends to the queue; when 128 events wait, the new one is dropped and counted (the first
    // drop is logged).
    void queueEvent(const GxPlatformEvent& event, GxEventSelector selector) override;
    // Performs every queued event in order, events queued meanwhile by the draining thread
    // included, then empties the queue.
    void dispatchQueuedEvents();

    bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }

    int queuedEventCount();
    uint64_t droppedEventCount();

    // The capability bit of a delegate selector (also the bit a forwarder tests).
    static uint64_t bitForSelector(GxEventSelector selector);

private:
    GxEventDispatcher();
    bool deliver(_listEntry* list, GxEventSelector selector, const GxPlatformEvent& event);
    static uint64_t flagsFor(GxEventDelegate* delegate, GxEventSelector first, GxEventSelector last);

    bool dispatchEvents_ = true;
    _listEntry* keyboardDelegates_ = nullptr;
    _listEntry* mouseDelegates_ = nullptr;
    _listEntry* touchDelegates_ = nullptr;

    struct QueuedEvent {
        GxEventSelector selector;
        GxPlatformEvent event;
    };
    std::recursive_mutex queueLock_;
    QueuedEvent queue_[kQueueEventMax];
    uint32_t queueCount_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace g2d
