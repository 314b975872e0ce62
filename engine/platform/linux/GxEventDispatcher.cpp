/*
 * Keeps three doubly linked delegate lists, sorted by ascending priority, in which the head's prev
 * designates the tail. Registration stores, as bits, the selectors a delegate answers; delivery
 * walks the selector's list until a delegate holding the bit returns true. Events are also copied
 * into a fixed array under a recursive lock and performed later by whichever thread drains it.
 */
#include "engine/platform/linux/GxEventDispatcher.h"
#include "log/Log.h"

#include <cstdio>

namespace g2d {

namespace {
// Guards only the creation of the shared dispatcher, not the lists.
std::mutex s_classLock;
GxEventDispatcher* s_dispatcher = nullptr;

// The list a selector's forwarder delivers to.
enum ListKind { kMouseList, kKeyboardList, kTouchList };
// Relies on the enum's grouping: values up to kGxMouseExited are mouse, kGxKeyUp to
// kGxFlagsChanged keyboard, the rest touches; a new selector must keep that grouping.
ListKind listOf(GxEventSelector s) {
    if (s <= kGxMouseExited) return kMouseList;
    if (s <= kGxFlagsChanged) return kKeyboardList;
    return kTouchList;
}

// Unknown selectors answer false, which delivery treats as not swallowed.
bool call(GxEventDelegate* d, GxEventSelector s, const GxPlatformEvent& e) {
    switch (s) {
        case kGxMouseDown: return d->gxMouseDown(e);
        case kGxMouseMoved: return d->gxMouseMoved(e);
        case kGxMouseDragged: return d->gxMouseDragged(e);
        case kGxMouseUp: return d->gxMouseUp(e);
        case kGxRightMouseDown: return d->gxRightMouseDown(e);
        case kGxRightMouseDragged: return d->gxRightMouseDragged(e);
        case kGxRightMouseUp: return d->gxRightMouseUp(e);
        case kGxOtherMouseDown: return d->gxOtherMouseDown(e);
        case kGxOtherMouseDragged: return d->gxOtherMouseDragged(e);
        case kGxOtherMouseUp: return d->gxOtherMouseUp(e);
        case kGxScrollWheel: return d->gxScrollWheel(e);
        case kGxMouseEntered: return d->gxMouseEntered(e);
        case kGxMouseExited: return d->gxMouseExited(e);
        case kGxKeyUp: return d->gxKeyUp(e);
        case kGxKeyDown: return d->gxKeyDown(e);
        case kGxFlagsChanged: return d->gxFlagsChanged(e);
        case kGxTouchesBegan: return d->gxTouchesBeganWithEvent(e);
        case kGxTouchesMoved: return d->gxTouchesMovedWithEvent(e);
        case kGxTouchesEnded: return d->gxTouchesEndedWithEvent(e);
        case kGxTouchesCancelled: return d->gxTouchesCancelledWithEvent(e);
        default: return false;
    }
}
}  // namespace

GxEventDispatcher::GxEventDispatcher() {}

GxEventDispatcher* GxEventDispatcher::sharedDispatcher() {
    std::lock_guard<std::mutex> lock(s_classLock);
    if (!s_dispatcher) s_dispatcher = new GxEventDispatcher();
    return s_dispatcher;
}

// Mouse selectors take bits 0 to 12 by value. Keyboard bits restart at 0 (kGxKeyDown gives 2) and
// may share bits with mouse ones, since they live in a separate list. Touch bits start at bit 13,
// so kGxTouchesMoved gives 0x4000.
uint64_t GxEventDispatcher::bitForSelector(GxEventSelector s) {
    switch (listOf(s)) {
        case kMouseList: return uint64_t(1) << s;
        case kKeyboardList: return uint64_t(1) << (s - kGxKeyUp);
        default: return uint64_t(0x2000) << (s - kGxTouchesBegan);
    }
}

// Capabilities are read once, at registration; a delegate whose answers change later keeps its old
// bits.
uint64_t GxEventDispatcher::flagsFor(GxEventDelegate* delegate, GxEventSelector first, GxEventSelector last) {
    uint64_t flags = 0;
    for (int s = first; s <= last; ++s)
        if (delegate->respondsToSelector(GxEventSelector(s))) flags |= bitForSelector(GxEventSelector(s));
    return flags;
}

void GxEventDispatcher::addMouseDelegate(GxEventDelegate* delegate, int64_t priority) {
    addDelegate(delegate, priority, flagsFor(delegate, kGxMouseDown, kGxMouseExited), &mouseDelegates_);
}

void GxEventDispatcher::addKeyboardDelegate(GxEventDelegate* delegate, int64_t priority) {
    addDelegate(delegate, priority, flagsFor(delegate, kGxKeyUp, kGxFlagsChanged), &keyboardDelegates_);
}

void GxEventDispatcher::addTouchDelegate(GxEventDelegate* delegate, int64_t priority) {
    addDelegate(delegate, priority, flagsFor(delegate, kGxTouchesBegan, kGxTouchesCancelled), &touchDelegates_);
}

void GxEventDispatcher::addDelegate(GxEventDelegate* delegate, int64_t priority, uint64_t flags, _listEntry** list) {
    // Duplicates are not checked: registering one delegate twice makes two entries, each holding a
    // reference.
    if (!delegate) return;
    _listEntry* entry = new _listEntry{nullptr, nullptr, delegate, priority, flags};
    delegate->retain();
    _listEntry* head = *list;
    if (!head) {
        // A single entry is both head and tail: its prev is itself and its next null.
        entry->prev = entry;
        *list = entry;
        return;
    }
    // Before the first entry of a strictly greater priority, else at the tail.
    for (_listEntry* at = head; at; at = at->next) {
        // Strictly greater keeps equal priorities in insertion order: into 0, 5, 5 a new 5 goes to
        // the tail, while a new 3 goes before the first 5.
        if (at->priority > priority) {
            entry->next = at;
            entry->prev = at->prev;
            // Inserted at the head, the entry inherits the old head's prev, so the head still
            // designates the tail.
            if (at == head) {
                *list = entry;
            } else {
                at->prev->next = entry;
            }
            at->prev = entry;
            return;
        }
    }
    // No greater priority was found, so the entry is appended and the head's prev moves to it.
    _listEntry* tail = head->prev;
    tail->next = entry;
    entry->prev = tail;
    head->prev = entry;
}

void GxEventDispatcher::removeMouseDelegate(GxEventDelegate* d) { removeDelegate(d, &mouseDelegates_); }
void GxEventDispatcher::removeKeyboardDelegate(GxEventDelegate* d) { removeDelegate(d, &keyboardDelegates_); }
void GxEventDispatcher::removeTouchDelegate(GxEventDelegate* d) { removeDelegate(d, &touchDelegates_); }

void GxEventDispatcher::removeDelegate(GxEventDelegate* delegate, _listEntry** list) {
    _listEntry* head = *list;
    for (_listEntry* at = head; at; at = at->next) {
        if (at->delegate != delegate) continue;
        // When the head goes, the next entry becomes head and takes over the tail pointer; when it
        // was the only entry the list becomes null.
        if (at == head) {
            *list = at->next;
            if (at->next) at->next->prev = at->prev;
        } else {
            at->prev->next = at->next;
            if (at->next)
                at->next->prev = at->prev;
            else
                head->prev = at->prev;  // the tail went
        }
        // Only the first matching entry is removed and released; an unregistered delegate changes
        // nothing.
        at->delegate->release();
        delete at;
        return;
    }
}

void GxEventDispatcher::removeAllMouseDelegates() { removeAllDelegatesFromList(&mouseDelegates_); }
void GxEventDispatcher::removeAllKeyboardDelegates() { removeAllDelegatesFromList(&keyboardDelegates_); }
void GxEventDispatcher::removeAllTouchDelegates() { removeAllDelegatesFromList(&touchDelegates_); }

void GxEventDispatcher::removeAllDelegatesFromList(_listEntry** list) {
    // The list is detached before any release runs, so it already reads as empty during the
    // releases.
    _listEntry* at = *list;
    *list = nullptr;
    while (at) {
        _listEntry* next = at->next;
        at->delegate->release();
        delete at;
        at = next;
    }
}

bool GxEventDispatcher::deliver(_listEntry* list, GxEventSelector selector, const GxPlatformEvent& event) {
    const uint64_t bit = bitForSelector(selector);
    for (_listEntry* at = list; at;) {
        // Taken before the call: the delegate may remove its own entry.
        _listEntry* next = at->next;
        // A delegate lacking the selector's bit is skipped without being called; the first one
        // that swallows ends delivery.
        if ((at->flags & bit) && call(at->delegate, selector, event)) return true;
        at = next;
    }
    return false;
}

void GxEventDispatcher::perform(GxEventSelector selector, const GxPlatformEvent& event) {
    // With dispatching off, performed events are discarded, and a drain still empties the queue.
    if (!dispatchEvents_) return;
    switch (listOf(selector)) {
        case kMouseList: deliver(mouseDelegates_, selector, event); break;
        case kKeyboardList: deliver(keyboardDelegates_, selector, event); break;
        case kTouchList: deliver(touchDelegates_, selector, event); break;
    }
}

void GxEventDispatcher::queueEvent(const GxPlatformEvent& event, GxEventSelector selector) {
    std::lock_guard<std::recursive_mutex> lock(queueLock_);
    // Tested under the lock: two threads cannot both take the last place.
    if (queueCount_ >= kQueueEventMax) {
        // The drop counter is never reset, so only the first drop in the process is logged.
        if (dropped_++ == 0)
            vy::log::warning("GxEventDispatcher: the event queue is full (%d events); further events are dropped\n",
                        kQueueEventMax);
        return;
    }
    queue_[queueCount_].selector = selector;
    // The event is copied by value, so the caller's event need not outlive the call.
    queue_[queueCount_].event = event;
    ++queueCount_;
}

void GxEventDispatcher::dispatchQueuedEvents() {
    // Other threads block here during the drain; events the drainer queues meanwhile still count
    // towards the limit of 128.
    std::lock_guard<std::recursive_mutex> lock(queueLock_);
    // The count is read again after every event: one queued by a forwarder runs in this drain.
    for (uint32_t i = 0; i < queueCount_; ++i) {
        const QueuedEvent q = queue_[i];
        perform(q.selector, q.event);
    }
    // Reset only after the whole pass, so every event performed in it is gone at once.
    queueCount_ = 0;
}

int GxEventDispatcher::queuedEventCount() {
    std::lock_guard<std::recursive_mutex> lock(queueLock_);
    return int(queueCount_);
}

uint64_t GxEventDispatcher::droppedEventCount() {
    std::lock_guard<std::recursive_mutex> lock(queueLock_);
    return dropped_;
}

}  // namespace g2d
