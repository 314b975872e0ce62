// A node that owns an off-screen frame buffer with a texture as its colour target. Other nodes
// are drawn into the texture between begin and end (each pass adds to what it holds; nothing
// clears it), and the node shows the texture through a sprite flipped vertically, since GL
// textures have their origin at the bottom. Main thread only, with the GL context current.
#pragma once

#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/scene/GxNode.h"

namespace g2d {

class GxSprite;

class GxRenderTexture : public GxNode {
public:
    GxRenderTexture();
    ~GxRenderTexture() override;

    // Width and height in points; an RGBA8888 texture. Null when the pixels cannot be allocated
    // or GL cannot draw into the texture.
    static GxRenderTexture* create(int width, int height);
    // The texture holds width x height points at the content scale factor, rounded up to powers
    // of two when GL needs them.
    bool initWithSize(int width, int height, GxTexturePixelFormat format);

    // Draws only the sprite.
    void visit() override;
    // Nothing: the sprite shows the texture.
    void draw() override;

    virtual GxSprite* getSprite() { return m_pSprite; }
    // Retains the new sprite; the children are not changed.
    virtual void setSprite(GxSprite* sprite);

    // Pushes both matrix stacks and binds the frame buffer with a viewport of the texture's size.
    void begin();
    // Binds the frame buffer found by begin, restores the window's viewport and pops both stacks.
    void end();

    GxTexture2D* getTexture() const { return m_pTexture; }
    GxTexturePixelFormat getPixelFormat() const { return m_ePixelFormat; }

protected:
    GxSprite* m_pSprite;  // retained, and a child
    GLuint m_uFBO;
    GLint m_nOldFBO;
    // Retained here as well as by the sprite, so that the frame buffer's target outlives a
    // replaced sprite.
    GxTexture2D* m_pTexture;
    GxTexture2D* m_pTextureCopy;  // owned; only with the GL_QCOM extension
    GxTexturePixelFormat m_ePixelFormat;
};

}  // namespace g2d
