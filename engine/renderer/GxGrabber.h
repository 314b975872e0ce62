// Redirects drawing into a texture: a frame buffer with the texture as its colour target, bound
// between beforeRender and afterRender, which put back the frame buffer and clear colour they
// found. Main thread only, with the GL context current.
#pragma once

#include "engine/base/GxObject.h"
#include "engine/renderer/GxGL.h"

namespace g2d {

class GxTexture2D;

class GxGrabber : public GxObject {
public:
    // Generates the frame buffer.
    GxGrabber();
    ~GxGrabber() override;

    // Attaches the texture as the colour target, leaving the binding found. False, with a log
    // line, when GL reports the frame buffer incomplete: drawing into it would be lost.
    bool grab(GxTexture2D* texture);
    // Binds the frame buffer and clears it (colour and depth) to transparent black.
    void beforeRender(GxTexture2D* texture);
    // Binds the frame buffer and restores the clear colour found by beforeRender.
    void afterRender(GxTexture2D* texture);

    GLuint getFrameBuffer() const { return m_fbo; }

protected:
    GLuint m_fbo;
    GLint m_oldFBO;
    GLfloat m_oldClearColor[4];
};

}  // namespace g2d
