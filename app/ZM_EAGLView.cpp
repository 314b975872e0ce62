/*
 * Sets the view clickable before the platform view's own initialisation, and cancels any touch in
 * progress when clicks are switched off.
 */
#include "app/ZM_EAGLView.h"

g2d::EAGLView* ZM_EAGLView::initWithFrame(const g2d::GxRect& frame) {
    isClickable_ = true;
    return g2d::EAGLView::initWithFrame(frame);
}

void ZM_EAGLView::setIsClickable(bool clickable) {
    isClickable_ = clickable;
    if (!clickable) cancelTouches();
}
