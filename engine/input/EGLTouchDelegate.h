// The receiver of the view adapter's touch sets: the touch dispatcher. Each set holds GxTouch
// objects; the event is always null.
#pragma once

namespace g2d {

class GxSet;
class GxEvent;

class EGLTouchDelegate {
public:
    virtual void touchesBegan(GxSet* touches, GxEvent* event) = 0;
    virtual void touchesMoved(GxSet* touches, GxEvent* event) = 0;
    virtual void touchesEnded(GxSet* touches, GxEvent* event) = 0;
    virtual void touchesCancelled(GxSet* touches, GxEvent* event) = 0;
    virtual ~EGLTouchDelegate() {}
};

}  // namespace g2d
