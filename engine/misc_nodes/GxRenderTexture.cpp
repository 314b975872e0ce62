/*
 * An offscreen GL frame buffer with a zero-filled texture as its colour attachment, shown through
 * a child sprite of that texture drawn upside down. begin pushes both matrix stacks, sets the
 * viewport and projection to the texture and binds the frame buffer. end binds the previous buffer
 * again and pops both stacks, so every begin needs a matching end. visit draws only the sprite.
 * The node owns the sprite, both textures and the frame buffer, and frees them in the destructor,
 * which also cleans up after a failed init.
 */
#include "engine/misc_nodes/GxRenderTexture.h"

#include <memory>
#include <new>

#include "engine/base/GxEngineLog.h"
#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDirector.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGridBase.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

GxRenderTexture::GxRenderTexture()
    : m_pSprite(nullptr),
      m_uFBO(0),
      m_nOldFBO(0),
      m_pTexture(nullptr),
      m_pTextureCopy(nullptr),
      m_ePixelFormat(kGxTexture2DPixelFormat_RGBA8888)
{
}

GxRenderTexture::~GxRenderTexture()
{
    // Releases in turn the sprite, the copy, the texture and the frame buffer.
    if (m_pSprite)
        m_pSprite->release();
    if (m_pTextureCopy)
        m_pTextureCopy->release();
    if (m_pTexture)
        m_pTexture->release();
    // Deleted only when one was generated.
    if (m_uFBO)
        glDeleteFramebuffers(1, &m_uFBO);
}

GxRenderTexture* GxRenderTexture::create(int width, int height)
{
    GxRenderTexture* texture = new GxRenderTexture();
    // create always uses RGBA8888.
    if (!texture->initWithSize(width, height, kGxTexture2DPixelFormat_RGBA8888)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

namespace {
// A texture of the given size in pixels holding content pixels, all zero; null when the pixels
// cannot be allocated or GL refuses the size.
GxTexture2D* zeroTexture(GxTexturePixelFormat format, uint64_t w, uint64_t h, const GxSize& content)
{
    // Four bytes per pixel, zero-filled. uint64_t keeps the product from wrapping at 32 bits;
    // 65536 by 65536 needs 2^34 bytes. The allocation returns null rather than throwing.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[w * h * 4]());
    if (!data)
        return nullptr;
    GxTexture2D* texture = new GxTexture2D();
    if (!texture->initWithData(data.get(), format, static_cast<unsigned int>(w), static_cast<unsigned int>(h),
                               content)) {
        // A texture that fails to initialise is released at once.
        texture->release();
        return nullptr;
    }
    return texture;
}
}  // namespace

bool GxRenderTexture::initWithSize(int width, int height, GxTexturePixelFormat format)
{
    // Points become pixels; width 100 at factor 2 gives 200 pixels.
    const float f = GxDirector::sharedDirector()->getContentScaleFactor();
    const int w = static_cast<int>(width * f);
    const int h = static_cast<int>(height * f);
    // A negative size fails, but zero passes on to the texture.
    if (w < 0 || h < 0)
        return false;

    // The previous binding is saved so it can be restored.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);

    GxConfiguration* configuration = GxConfiguration::sharedConfiguration();
    uint64_t powW = static_cast<uint64_t>(w);
    uint64_t powH = static_cast<uint64_t>(h);
    // Without NPOT support, the size rounds up; for example, 200 becomes 256. The content size
    // stays at 200.
    if (!configuration->supportsNPOT()) {
        powW = gxNextPowerOfTwo(powW);
        powH = gxNextPowerOfTwo(powH);
    }

    m_ePixelFormat = format;
    const GxSize content(static_cast<float>(w), static_cast<float>(h));
    // Returning false here, or later, leaves cleanup to the destructor, which create reaches
    // through delete.
    m_pTexture = zeroTexture(format, powW, powH, content);
    if (!m_pTexture)
        return false;

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    // With this extension present, a second texture of the same size is made for begin to clear.
    if (configuration->checkForGLExtension("GL_QCOM")) {
        m_pTextureCopy = zeroTexture(format, powW, powH, content);
        if (!m_pTextureCopy)
            return false;
    }

    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    // Drawing into an incomplete frame buffer is lost; the caller takes its failure path instead.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        engineLog("GxRenderTexture: the frame buffer is incomplete (status 0x%04x)", status);
        // Restores both bindings before failing, so the caller's GL state is left as found.
        glBindRenderbuffer(GL_RENDERBUFFER, oldRBO);
        glBindFramebuffer(GL_FRAMEBUFFER, m_nOldFBO);
        return false;
    }

    m_pTexture->setAliasTexParameters();

    // setSprite retains the sprite.
    setSprite(GxSprite::createWithTexture(m_pTexture));
    // The sprite is drawn mirrored top to bottom.
    m_pSprite->setScaleY(-1.0f);
    // Premultiplied-alpha blending.
    m_pSprite->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});

    glBindRenderbuffer(GL_RENDERBUFFER, oldRBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nOldFBO);

    // The sprite becomes a child as well as being retained.
    addChild(m_pSprite);
    return true;
}

void GxRenderTexture::setSprite(GxSprite* sprite)
{
    // Retain before release.
    if (sprite)
        sprite->retain();
    if (m_pSprite)
        m_pSprite->release();
    m_pSprite = sprite;
}

void GxRenderTexture::begin()
{
    // Both stacks are pushed here and popped in end.
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLPushMatrix();
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLPushMatrix();

    GxDirector* director = GxDirector::sharedDirector();
    // Applies the director's projection again as the base for the multiplication below.
    director->setProjection(director->getProjection());

    const GxSize texSize = m_pTexture->getContentSizeInPixels();
    const GxSize winSize = director->getWinSizeInPixels();
    // For example, a 960-pixel window and a 480-pixel texture give a ratio of 2 and x bounds of
    // -0.5 to 0.5.
    const float widthRatio = winSize.width / texSize.width;
    const float heightRatio = winSize.height / texSize.height;

    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    // Points keep their window scale in the smaller (or larger) target.
    mxMat4 orthoMatrix;
    mxMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    mxGLMultMatrix(&orthoMatrix);

    // The binding is saved again here because it can differ from the one saved at init.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);

    // Where the extension is present, the clear is absorbed by the copy and the texture keeps
    // what it holds.
    if (m_pTextureCopy) {
        // The clear goes to the copy, then the main texture is attached again.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(),
                               0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
}

void GxRenderTexture::end()
{
    // Uses the binding saved by begin.
    glBindFramebuffer(GL_FRAMEBUFFER, m_nOldFBO);
    // The director sets the window viewport again.
    GxDirector::sharedDirector()->setViewport();
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLPopMatrix();
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLPopMatrix();
}

void GxRenderTexture::visit()
{
    // An invisible node skips itself and its sprite.
    if (!m_bVisible)
        return;
    mxGLPushMatrix();
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        // With an active grid, the ancestors' transforms are applied too.
        transformAncestors();
    }
    transform();
    // The sprite is drawn before the node's own draw.
    if (m_pSprite)
        m_pSprite->visit();
    draw();
    if (gridActive)
        m_pGrid->afterDraw(this);
    mxGLPopMatrix();
    // The order of arrival is reset after each visit.
    m_uOrderOfArrival = 0;
}

// Draws nothing; the sprite does the drawing.
void GxRenderTexture::draw()
{
}

}  // namespace g2d
