/*
 * Linux shell view over a GxWindow. initWithFrame registers it as the shared EAGLView and the
 * shared platform GL view and hands its frame to the adapter. Size, zoom and full-screen changes
 * go to the window first; size and full-screen changes then redraw the director's scene under the
 * context lock when a GL context exists. Mouse presses become single-contact touches for the
 * adapter, with one id per press. Key presses and modifier changes are recorded per key code and
 * forwarded to the keyboard dispatcher.
 */
#include "engine/platform/linux/EAGLView.h"

#include <cstdio>
#include <cstdlib>

#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/platform/GxEGLViewProtocol.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/platform/linux/GxKeyCodes.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "engine/platform/linux/GxWindow.h"

namespace g2d {

namespace {

EAGLView* s_sharedView = nullptr;

enum TouchPhase { kBegin, kMove, kEnd, kCancel };

[[noreturn]] void noContext() {
    std::fprintf(stderr, "FATAL: could not get openGL context\n");
    std::fflush(stderr);
    std::abort();
}

void dispatchKey(uint16_t keyCode, bool down) {
    if (GxKeyboardDispatcher* keyboard = GxShellDirector::keyboardDispatcher())
        keyboard->dispatchKeyboardEvent(keyCode, down);
}

}  // namespace

EAGLView::EAGLView() {}

// Each global is cleared only while it still names this view, so a view registered since then is
// left alone.
EAGLView::~EAGLView() {
    if (s_sharedView == this) s_sharedView = nullptr;
    if (GxPlatformGLView::shared() == this) GxPlatformGLView::setShared(nullptr);
    if (window_ && window_->contentView() == this) window_->setContentView(nullptr);
}

EAGLView* EAGLView::sharedEGLView() { return s_sharedView; }

EAGLView* EAGLView::initWithFrame(const GxRect& frame) {
    frame_ = frame;
    eventDelegate_ = GxEventDispatcher::sharedDispatcher();
    // Also the adapter's design size, until the launch hook sets its own.
    GxEGLView::sharedOpenGLView()->setFrameSize(frame.size.width, frame.size.height);
    frameZoomFactor_ = 1.0f;
    s_sharedView = this;
    GxPlatformGLView::setShared(this);
    return this;
}

void EAGLView::setWindow(GxWindow* window) {
    window_ = window;
    if (window_ && window_->hasGLContext()) prepareOpenGL();
}

void EAGLView::prepareOpenGL() {
    // SDL 1.2 keeps its one context current on the main thread; the swap interval of 1 was
    // asked for with the pixel format.
}

void EAGLView::lockOpenGLContext() {
    if (!window_ || !window_->hasGLContext()) noContext();
    contextLock_.lock();
}

void EAGLView::unlockOpenGLContext() {
    if (!window_ || !window_->hasGLContext()) noContext();
    contextLock_.unlock();
}

void EAGLView::flushBuffer() {
    if (window_) window_->present();
}

void EAGLView::reshape() {
    // At the two calls in this file the window and context were just checked, so the lock cannot
    // stop the program there.
    lockOpenGLContext();
    GxShellDirector::drawScene();
    unlockOpenGLContext();
}

void EAGLView::setFrameSize(float width, float height) { setFrameSize(width, height, frameZoomFactor_); }

void EAGLView::setFrameSize(float width, float height, float zoom) {
    // !(zoom > 0) also rejects a NaN zoom, which zoom <= 0 would let through.
    if (width <= 0 || height <= 0 || !(zoom > 0)) return;
    // The window keeps its mode: full screen there is the game's display mode, not this view's.
    if (window_ && !isFullScreen_ &&
        !window_->setFrame(pixelsOf(width, zoom), pixelsOf(height, zoom), window_->isFullScreen()))
        return;
    frameZoomFactor_ = zoom;
    frame_.size = GxSize(width, height);
    if (isFullScreen_) originalWinRect_.size = frame_.size;  // restored when full screen ends
    if (window_ && window_->hasGLContext()) reshape();
}

void EAGLView::setFullScreen(bool fullscreen) {
    if (fullscreen == isFullScreen_) return;
    if (fullscreen) {
        // The desktop size is taken as the frame in points, without the zoom factor, and the
        // windowed frame is saved to return to.
        const GxSize screen = GxWindow::desktopSize();
        if (window_ && !window_->setFrame(int(screen.width), int(screen.height), true)) return;
        originalWinRect_ = frame_;
        frame_ = GxRect(0, 0, screen.width, screen.height);
    } else {
        // Leaving full screen asks for the saved size times the current zoom; if the window
        // refuses, the view stays full screen.
        if (window_ &&
            !window_->setFrame(pixelsOf(originalWinRect_.size.width, frameZoomFactor_),
                               pixelsOf(originalWinRect_.size.height, frameZoomFactor_), false))
            return;
        frame_ = originalWinRect_;
    }
    // Set only after the window accepted the switch, so a failed switch leaves every field as it
    // was.
    isFullScreen_ = fullscreen;
    if (window_ && window_->hasGLContext()) reshape();
}

void EAGLView::setFrameZoomFactor(float zoom) {
    // Stored even if the window rejects the new size, and no redraw follows.
    frameZoomFactor_ = zoom;
    if (window_ && !isFullScreen_)
        window_->setFrame(pixelsOf(frame_.size.width, zoom), pixelsOf(frame_.size.height, zoom), false);
}

void EAGLView::removeFromSuperview() {
    // The view leaves the window; the context stays (the frame timer has stopped by now).
    if (window_ && window_->contentView() == this) window_->setContentView(nullptr);
}

void EAGLView::sendTouch(int phase, float x, float y) {
    // Kept so that a cancel reports the last known position.
    lastX_ = x;
    lastY_ = y;
    GxEGLViewProtocol* adapter = GxShellDirector::openGLView();
    if (!adapter) return;
    // The press counter is the contact id, so each press reaches the adapter under a new id.
    int id = pressCounter_;
    // Window pixels to frame points: with zoom 2, pixel (200, 100) becomes (100, 50).
    float xs[1] = {x / frameZoomFactor_};
    float ys[1] = {y / frameZoomFactor_};
    switch (phase) {
        case kBegin: adapter->handleTouchesBegin(1, &id, xs, ys); break;
        case kMove: adapter->handleTouchesMove(1, &id, xs, ys); break;
        case kEnd: adapter->handleTouchesEnd(1, &id, xs, ys); break;
        default: adapter->handleTouchesCancel(1, &id, xs, ys); break;
    }
}

void EAGLView::mouseDown(const GxPlatformEvent& event) {
    if (!hitTest()) return;
    if (pressActive_) cancelTouches();  // the release of the last press was never seen
    ++pressCounter_;
    pressActive_ = true;
    sendTouch(kBegin, float(event.button.x), float(event.button.y));
}

void EAGLView::mouseDragged(const GxPlatformEvent& event) {
    // Moves and releases with no live press, including those after a cancel, are ignored.
    if (!pressActive_) return;
    sendTouch(kMove, float(event.motion.x), float(event.motion.y));
}

void EAGLView::mouseUp(const GxPlatformEvent& event) {
    if (!pressActive_) return;
    pressActive_ = false;
    sendTouch(kEnd, float(event.button.x), float(event.button.y));
}

void EAGLView::cancelTouches() {
    if (!pressActive_) return;
    pressActive_ = false;
    sendTouch(kCancel, lastX_, lastY_);
}

void EAGLView::queuePointerEvent(const GxPlatformEvent& event, GxEventSelector selector) {
    if (eventDelegate_) eventDelegate_->queueEvent(event, selector);
}

void EAGLView::sendKey(uint16_t keyCode, bool down) {
    // Codes past the table are still dispatched but not recorded, so releaseHeldKeys never
    // releases them.
    if (keyCode < heldKeys_.size()) heldKeys_[keyCode] = down;
    dispatchKey(keyCode, down);
}

void EAGLView::keyDown(uint16_t keyCode) { sendKey(keyCode, true); }

void EAGLView::keyUp(uint16_t keyCode) { sendKey(keyCode, false); }

void EAGLView::flagsChanged(uint16_t keyCode, uint32_t flags) {
    // Each key of a pair is pressed and released on its own: a Right Shift tapped while Left Shift
    // is held leaves the Shift flag set throughout, so the key's own bit decides.
    const int held = gxModifierKeyHeld(keyCode, flags);
    // Nothing is sent on a negative result, on a code past the table, or when the record already
    // has that state.
    if (held < 0 || keyCode >= heldKeys_.size() || heldKeys_[keyCode] == bool(held)) return;
    sendKey(keyCode, held != 0);
}

void EAGLView::releaseHeldKeys() {
    for (size_t code = 0; code < heldKeys_.size(); ++code)
        if (heldKeys_[code]) sendKey(uint16_t(code), false);
}

}  // namespace g2d
