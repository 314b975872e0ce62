// The platform GL view in which the engine draws: it holds the window's GL context behind a
// recursive lock that the frame timer takes around every frame, turns left-button presses, drags
// and releases into engine touches through the view adapter, sends key presses and modifier
// changes to the keyboard dispatcher, queues every other pointer event for the platform event
// dispatcher, and switches its window into full screen and back. Main thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <mutex>

#include "engine/base/GxGeometry.h"
#include "engine/platform/GxPlatformGLView.h"
#include "engine/platform/linux/GxEventDispatcher.h"

namespace g2d {

class GxWindow;

class EAGLView : public GxPlatformGLView {
public:
    EAGLView();
    ~EAGLView() override;

    // The most recently initialised view; null before the first.
    static EAGLView* sharedEGLView();

    // initWithFrame:shareContext: without a context: the event delegate, the view adapter's
    // frame size, zoom 1, and this view becomes the shared one.
    virtual EAGLView* initWithFrame(const GxRect& frame);
    // The window's context is ready: make it current, swap interval 1 (set with the format).
    void prepareOpenGL();
    int depthFormat() const { return 24; }
    // The view's size changed: one scene drawn under the lock (presented by the next tick).
    void reshape();

    // Fatal without a GL context ("FATAL: could not get openGL context").
    virtual void lockOpenGLContext();
    virtual void unlockOpenGLContext();
    // Presents the back buffer.
    virtual void flushBuffer();
    // The frame timer presents; the adapter's swap does nothing.
    void swapBuffers() override {}

    int getWidth() const { return int(frame_.size.width); }
    int getHeight() const { return int(frame_.size.height); }
    const GxRect& frame() const { return frame_; }
    // The display manager's resize: the window takes the new size times the zoom factor,
    // keeping its context.
    void setFrameSize(float width, float height);
    // The same with a new zoom factor: a view that does not fit the desktop is drawn smaller.
    void setFrameSize(float width, float height, float zoom);
    // The window pixels that a length in view points takes at a zoom factor.
    static int pixelsOf(float points, float zoom) { return int(points * zoom + 0.001f); }

    // The view's own full screen: the window covers the desktop and back; the same state again
    // does nothing.
    void setFullScreen(bool fullscreen);
    bool isFullScreen() const { return isFullScreen_; }
    float getFrameZoomFactor() const override { return frameZoomFactor_; }
    void setFrameZoomFactor(float zoom);

    bool acceptsFirstResponder() const { return true; }
    bool becomeFirstResponder() override { return true; }
    bool resignFirstResponder() override { return true; }
    void removeFromSuperview() override;

    GxEventQueueDelegate* eventDelegate() const { return eventDelegate_; }
    void setEventDelegate(GxEventQueueDelegate* delegate) { eventDelegate_ = delegate; }
    GxWindow* window() const { return window_; }
    void setWindow(GxWindow* window);

    // Left button: touches (x from the left, y from the top, in view points); our own press
    // counter is the touch id.
    void mouseDown(const GxPlatformEvent& event);
    void mouseDragged(const GxPlatformEvent& event);
    void mouseUp(const GxPlatformEvent& event);
    // Every other pointer event is queued for the platform event dispatcher.
    void queuePointerEvent(const GxPlatformEvent& event, GxEventSelector selector);
    // A press whose release will never arrive (focus lost, clicks gated off, a modal dialog):
    // its touch is cancelled and its slot freed.
    void cancelTouches();
    bool hasActiveTouch() const { return pressActive_; }

    // Keys with the virtual key code; modifiers with the code of the key that changed and the new
    // flags, a press or release of that key alone when it differs from what the dispatcher saw.
    void keyDown(uint16_t keyCode);
    void keyUp(uint16_t keyCode);
    void flagsChanged(uint16_t keyCode, uint32_t flags);
    // Focus or key status lost: the releases made meanwhile never arrive. Every key the
    // dispatcher saw go down and not up, modifiers included, is released towards it now, so that
    // no button stays held.
    void releaseHeldKeys();

protected:
    // Whether a press over the view reaches the engine.
    virtual bool hitTest() const { return true; }

private:
    void sendTouch(int phase, float x, float y);
    void sendKey(uint16_t keyCode, bool down);

    GxEventQueueDelegate* eventDelegate_ = nullptr;
    bool isFullScreen_ = false;
    GxRect originalWinRect_;
    float frameZoomFactor_ = 1.0f;
    GxRect frame_;
    GxWindow* window_ = nullptr;
    std::recursive_mutex contextLock_;
    int pressCounter_ = 0;
    bool pressActive_ = false;
    float lastX_ = 0, lastY_ = 0;
    std::bitset<128> heldKeys_;  // by virtual key code, as the dispatcher saw them, modifiers included
};

}  // namespace g2d
