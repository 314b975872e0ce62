// The node that takes part in input: a layer registers itself as a touch, keypad and
// accelerometer delegate with the director's dispatchers while it is in the running scene and
// the matching input is enabled, and unregisters when it leaves. Touch mode 0 takes whole touch
// sets (standard registration, always at priority 0); any other mode takes single touches at the
// layer's touch priority and swallows the ones it claims. Main thread only.
#pragma once

#include "engine/input/GxAccelerometerDelegate.h"
#include "engine/input/GxKeypadDelegate.h"
#include "engine/input/GxTouchDelegate.h"
#include "engine/scene/GxNode.h"

namespace g2d {

class GxScriptHandlerEntry;
class GxTouchScriptHandlerEntry;

enum {
    kGxTouchesAllAtOnce = 0,
    kGxTouchesOneByOne = 1,
};

class GxLayer : public GxNode,
                public GxTouchDelegate,
                public GxAccelerometerDelegate,
                public GxKeypadDelegate {
public:
    // Placed by its bottom-left corner (anchor ignored for position), anchor in the middle.
    GxLayer();
    ~GxLayer() override;

    // Null when init fails.
    static GxLayer* create();
    // Window-sized; touch and accelerometer input off. The keypad flag is left as it is.
    bool init() override;

    // Without a script engine a one-by-one layer claims every touch unless it overrides this.
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;
    void gxTouchesBegan(GxSet* touches, GxEvent* event) override;
    void gxTouchesMoved(GxSet* touches, GxEvent* event) override;
    void gxTouchesEnded(GxSet* touches, GxEvent* event) override;
    void gxTouchesCancelled(GxSet* touches, GxEvent* event) override;
    // The director's accelerometer does nothing on this platform: never called.
    void didAccelerate(GxAcceleration* acceleration) override;

    // Standard at 0 in mode 0, targeted and swallowing at the touch priority otherwise; a script
    // touch handler entry decides instead when one is set.
    virtual void registerWithTouchDispatcher();
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches, int priority,
                                            bool swallowsTouches);
    virtual void unregisterScriptTouchHandler();

    // Setters change nothing for the current value. While running, a change registers or
    // unregisters at once; otherwise the next onEnter registers what is enabled.
    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    // A change re-registers an enabled layer (disable, then enable).
    virtual void setTouchMode(int mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();
    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(float interval);
    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);
    void keyBackClicked() override;
    void keyMenuClicked() override;

    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int handler);
    void unregisterScriptAccelerateHandler();
    GxTouchScriptHandlerEntry* getScriptTouchHandlerEntry() { return m_pScriptTouchHandlerEntry; }
    GxScriptHandlerEntry* getScriptKeypadHandlerEntry() { return m_pScriptKeypadHandlerEntry; }
    GxScriptHandlerEntry* getScriptAccelerateHandlerEntry() { return m_pScriptAccelerateHandlerEntry; }

    // Touches register before the children enter, so children are served first among equal
    // priorities; the keypad registers after them, so children are called first there too.
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

protected:
    // The script engine's answer for a touch (or set) event; 0 without an engine.
    int executeScriptTouchHandler(int eventType, GxTouch* touch);
    int executeScriptTouchHandler(int eventType, GxSet* touches);

    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;
    GxTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry;  // retained
    GxScriptHandlerEntry* m_pScriptKeypadHandlerEntry;      // retained
    GxScriptHandlerEntry* m_pScriptAccelerateHandlerEntry;  // retained
    int m_nTouchPriority;
    int m_nTouchMode;
};

}  // namespace g2d
