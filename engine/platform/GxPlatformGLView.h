// What the view adapter asks of the shell's GL view: present, take or give up the keyboard focus,
// leave the window, and its frame zoom factor. The shell installs its view here when it makes it
// and removes it when the view goes; tests install a recording fake. Main thread only.
#pragma once

namespace g2d {

class GxPlatformGLView {
public:
    virtual ~GxPlatformGLView() {}
    virtual void swapBuffers() = 0;
    virtual bool becomeFirstResponder() = 0;
    virtual bool resignFirstResponder() = 0;
    virtual void removeFromSuperview() = 0;
    // Device units per point of the view's frame; 1 unless changed.
    virtual float getFrameZoomFactor() const = 0;

    // Not owned; null while no GL view exists.
    static GxPlatformGLView* shared() { return s_shared; }
    static void setShared(GxPlatformGLView* view) { s_shared = view; }

private:
    static inline GxPlatformGLView* s_shared = nullptr;
};

}  // namespace g2d
