/*
 * Sends drawing into a texture through a frame buffer it owns. grab attaches the texture and
 * checks the frame buffer is complete. beforeRender and afterRender bracket the drawing, saving
 * and restoring the frame buffer binding and the clear colour in m_oldFBO and m_oldClearColor, so
 * the two calls must come in pairs.
 */
#include "engine/renderer/GxGrabber.h"

#include "engine/base/GxEngineLog.h"
#include "engine/renderer/GxTexture2D.h"

namespace g2d {

GxGrabber::GxGrabber() : m_fbo(0), m_oldFBO(0), m_oldClearColor{0.0f, 0.0f, 0.0f, 0.0f}
{
    glGenFramebuffers(1, &m_fbo);
}

GxGrabber::~GxGrabber()
{
    glDeleteFramebuffers(1, &m_fbo);
}

bool GxGrabber::grab(GxTexture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The previous binding is put back before the status check, so a failure leaves GL bound as it
    // was.
    glBindFramebuffer(GL_FRAMEBUFFER, m_oldFBO);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        engineLog("GxGrabber: the capture frame buffer is incomplete (status 0x%04x)", status);
        return false;
    }
    return true;
}

void GxGrabber::beforeRender(GxTexture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GxGrabber::afterRender(GxTexture2D* texture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_oldFBO);
    glClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

}  // namespace g2d
