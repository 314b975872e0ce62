// What a touch delegate receives from the touch dispatcher: single touches when it registered as
// targeted (answering true to gxTouchBegan claims the touch and brings its moves and its end),
// whole sets when it registered as standard. Main thread only.
#pragma once

namespace g2d {

class GxTouch;
class GxSet;
// Carries nothing on this platform: every event argument is null.
class GxEvent;

class GxTouchDelegate {
public:
    virtual ~GxTouchDelegate() {}

    virtual bool gxTouchBegan(GxTouch* touch, GxEvent* event) { return false; }
    virtual void gxTouchMoved(GxTouch* touch, GxEvent* event) {}
    virtual void gxTouchEnded(GxTouch* touch, GxEvent* event) {}
    virtual void gxTouchCancelled(GxTouch* touch, GxEvent* event) {}

    virtual void gxTouchesBegan(GxSet* touches, GxEvent* event) {}
    virtual void gxTouchesMoved(GxSet* touches, GxEvent* event) {}
    virtual void gxTouchesEnded(GxSet* touches, GxEvent* event) {}
    virtual void gxTouchesCancelled(GxSet* touches, GxEvent* event) {}
};

}  // namespace g2d
