// Distributes the view adapter's touch sets to the registered delegates: every targeted handler
// before any standard one, lower priority values first, and among equal priorities the most
// recent registration first. Registration and removal asked for during a dispatch wait until it
// ends. The director owns the one dispatcher. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"
#include "engine/input/EGLTouchDelegate.h"
#include "engine/input/GxTouchDelegate.h"

namespace g2d {

class GxArray;
class GxTouchHandler;
struct gxCArray;

// Message indices of a dispatch.
enum {
    kGxTouchBegan = 0,
    kGxTouchMoved = 1,
    kGxTouchEnded = 2,
    kGxTouchCancelled = 3,
    kGxTouchMax = 4,
};

class GxTouchDispatcher : public GxObject, public EGLTouchDelegate {
public:
    // Leaves the containers unmade; init makes them.
    GxTouchDispatcher();
    ~GxTouchDispatcher() override;
    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    // While off, delivered touches are dropped entirely.
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

    // A delegate must also be a GxObject: its handler keeps it alive until it is removed. A
    // second registration of the same kind for a delegate is dropped.
    void addStandardDelegate(GxTouchDelegate* delegate, int priority);
    void addTargetedDelegate(GxTouchDelegate* delegate, int priority, bool swallowsTouches);
    // Removes the delegate's standard handler, then its targeted one.
    void removeDelegate(GxTouchDelegate* delegate);
    void removeAllDelegates();
    // Re-sorts at once, even during a dispatch; the order among equal priorities is then undefined.
    void setPriority(int priority, GxTouchDelegate* delegate);
    // The delegate's targeted handler, else its standard one, else null.
    GxTouchHandler* findHandler(GxTouchDelegate* delegate);

    void touches(GxSet* touches, GxEvent* event, unsigned int index);

    virtual void touchesBegan(GxSet* touches, GxEvent* event) override;
    virtual void touchesMoved(GxSet* touches, GxEvent* event) override;
    virtual void touchesEnded(GxSet* touches, GxEvent* event) override;
    virtual void touchesCancelled(GxSet* touches, GxEvent* event) override;

    GxArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    GxArray* getStandardHandlers() const { return m_pStandardHandlers; }
    bool isLocked() const { return m_bLocked; }

protected:
    void forceAddHandler(GxTouchHandler* handler, GxArray* array);
    void forceRemoveDelegate(GxTouchDelegate* delegate);
    void forceRemoveAllDelegates();
    GxTouchHandler* findHandler(GxArray* array, GxTouchDelegate* delegate);
    void rearrangeHandlers(GxArray* array);

    GxArray* m_pTargetedHandlers;
    GxArray* m_pStandardHandlers;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    GxArray* m_pHandlersToAdd;
    gxCArray* m_pHandlersToRemove;
    bool m_bToQuit;
    bool m_bDispatchEvents;
    int32_t m_nMessageTypes[kGxTouchMax];
};

}  // namespace g2d
