// The view adapter of this platform: the design-resolution mapping of GxEGLViewProtocol linked to
// the shell's GL view (presenting, keyboard focus, frame zoom) and its frame timer. One exists at
// a time. Main thread only.
#pragma once

#include "engine/platform/GxEGLViewProtocol.h"

namespace g2d {

class GxEGLView : public GxEGLViewProtocol {
public:
    GxEGLView();
    ~GxEGLView() override;

    // The one adapter, made with every default on first use; the shell's GL view is not made here.
    static GxEGLView* sharedOpenGLView();

    // Stops the frame timer, takes the GL view off its window, then deletes this adapter.
    void end() override;
    // Whether the shell's GL view exists.
    bool isOpenGLReady() override;
    // The frame timer presents the frame; the GL view's own swap does nothing.
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;

    // As the protocol's, with every term scaled by the GL view's frame zoom factor.
    void setViewPortInPoints(float x, float y, float w, float h) override;
    void setScissorInPoints(float x, float y, float w, float h) override;

    virtual bool reservedQuery() { return false; }
    virtual bool reservedToggle(bool value) { return value; }

private:
    float frameZoomFactor() const;
};

}  // namespace g2d
