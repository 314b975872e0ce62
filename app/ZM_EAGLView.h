// The game's GL view: the platform GL view with a clickable switch. While clicks are off (a Game
// Center view covers the game) a press over the view reaches no engine touch. Main thread only.
#pragma once

#include "engine/platform/linux/EAGLView.h"

class ZM_EAGLView : public g2d::EAGLView {
public:
    // Clickable, then the platform view's own initialisation.
    g2d::EAGLView* initWithFrame(const g2d::GxRect& frame) override;

    bool isClickable() const { return isClickable_; }
    // Switching clicks off also cancels a press in progress: its release would not arrive.
    void setIsClickable(bool clickable);

protected:
    bool hitTest() const override { return isClickable_; }

private:
    bool isClickable_ = true;
};
