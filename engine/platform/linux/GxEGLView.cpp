/*
 * Links the view-protocol adapter to whichever platform GL view is shared. Presenting, focus and
 * zoom each look that view up on every call, and do nothing or use zoom 1 when there is none. The
 * adapter is a singleton made on first use and deleted by end.
 */
#include "engine/platform/linux/GxEGLView.h"

#include "engine/platform/GxPlatformFrameTimer.h"
#include "engine/platform/GxPlatformGLView.h"
#include "engine/renderer/GxGL.h"

namespace g2d {

namespace {
GxEGLView* s_pEglView = nullptr;
}

GxEGLView::GxEGLView() {}

// Clearing the pointer lets the next sharedOpenGLView make a fresh adapter after end.
GxEGLView::~GxEGLView() {
    if (s_pEglView == this) s_pEglView = nullptr;
}

GxEGLView* GxEGLView::sharedOpenGLView() {
    if (!s_pEglView) s_pEglView = new GxEGLView();
    return s_pEglView;
}

// Ends the timer before detaching the view; after the delete the caller must not use this adapter
// again.
void GxEGLView::end() {
    if (GxPlatformFrameTimer* timer = GxPlatformFrameTimer::shared()) timer->end();
    if (GxPlatformGLView* view = GxPlatformGLView::shared()) view->removeFromSuperview();
    delete this;
}

bool GxEGLView::isOpenGLReady() { return GxPlatformGLView::shared() != nullptr; }

void GxEGLView::swapBuffers() {
    if (GxPlatformGLView* view = GxPlatformGLView::shared()) view->swapBuffers();
}

// Without a shared GL view the request is ignored.
void GxEGLView::setIMEKeyboardState(bool open) {
    GxPlatformGLView* view = GxPlatformGLView::shared();
    if (!view) return;
    if (open)
        view->becomeFirstResponder();
    else
        view->resignFirstResponder();
}

float GxEGLView::frameZoomFactor() const {
    GxPlatformGLView* view = GxPlatformGLView::shared();
    return view ? view->getFrameZoomFactor() : 1.0f;
}

// Both the design scale and the viewport origin are multiplied by the zoom: x=10, scaleX=2, zoom
// 1.5, origin.x=4 gives 10*2*1.5 + 4*1.5 = 36; the casts truncate toward zero.
void GxEGLView::setViewPortInPoints(float x, float y, float w, float h) {
    const float z = frameZoomFactor();
    glViewport(static_cast<GLint>(x * m_fScaleX * z + m_obViewPortRect.origin.x * z),
               static_cast<GLint>(y * m_fScaleY * z + m_obViewPortRect.origin.y * z),
               static_cast<GLsizei>(w * m_fScaleX * z), static_cast<GLsizei>(h * m_fScaleY * z));
}

// The same point-to-pixel mapping as the viewport, applied to the scissor box.
void GxEGLView::setScissorInPoints(float x, float y, float w, float h) {
    const float z = frameZoomFactor();
    glScissor(static_cast<GLint>(x * m_fScaleX * z + m_obViewPortRect.origin.x * z),
              static_cast<GLint>(y * m_fScaleY * z + m_obViewPortRect.origin.y * z),
              static_cast<GLsizei>(w * m_fScaleX * z), static_cast<GLsizei>(h * m_fScaleY * z));
}

}  // namespace g2d
