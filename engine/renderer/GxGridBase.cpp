/*
 * Holds the shared state of a grid effect and runs its frame. initWithSize makes or takes the
 * capture texture, a grabber bound to it, the position-and-texture program and the mesh.
 * beforeDraw saves the director's projection and sends drawing into the texture. afterDraw stops
 * that, restores the projection and has the subclass's blit draw the texture through its mesh. The
 * two calls must run in that order each frame, around the node's own draw.
 */
#include "engine/renderer/GxGridBase.h"

#include <memory>
#include <new>

#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxGrabber.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/scene/GxCamera.h"
#include "engine/scene/GxNode.h"

namespace g2d {

// Inactive, with no texture or grabber, until initWithSize runs.
GxGridBase::GxGridBase()
    : m_bActive(false),
      m_nReuseGrid(0),
      m_sGridSize(0.0f, 0.0f),
      m_pTexture(nullptr),
      m_obStep(0.0f, 0.0f),
      m_pGrabber(nullptr),
      m_bIsTextureFlipped(false),
      m_pShaderProgram(nullptr),
      m_directorProjection(kGxDirectorProjection2D)
{
}

GxGridBase::~GxGridBase()
{
    if (m_pTexture)
        m_pTexture->release();
    if (m_pGrabber)
        m_pGrabber->release();
}

bool GxGridBase::initWithSize(const GxSize& gridSize)
{
    const GxSize s = GxDirector::sharedDirector()->getWinSizeInPixels();
    // Example: a 960 x 640 window gives a 1024 x 1024 texture and a zeroed 4 MB buffer, while the
    // content size stays 960 x 640.
    const uint64_t w = gxNextPowerOfTwo(static_cast<uint64_t>(s.width));
    const uint64_t h = gxNextPowerOfTwo(static_cast<uint64_t>(s.height));
    // The nothrow allocation lets the method return false instead of throwing when the buffer
    // cannot be had; the trailing brackets zero it.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[w * h * 4]());
    if (!data)
        return false;
    GxTexture2D* texture = new GxTexture2D();
    const bool made = texture->initWithData(data.get(), kGxTexture2DPixelFormat_RGBA8888,
                                            static_cast<unsigned int>(w), static_cast<unsigned int>(h), s);
    // The zeroed pixels are only the texture's starting contents, so the buffer goes as soon as
    // initWithData returns.
    data.reset();
    const bool ok = made && initWithSize(gridSize, texture, false);
    // The inner initWithSize retained the texture, so this drops the creation reference and leaves
    // the grid as its holder. When made is false, nothing else holds it.
    texture->release();
    return ok;
}

bool GxGridBase::initWithSize(const GxSize& gridSize, GxTexture2D* texture, bool flipped)
{
    bool ok = true;
    m_bActive = false;
    m_nReuseGrid = 0;
    m_sGridSize = gridSize;
    // Retaining before releasing the old texture keeps a texture alive when the same one is passed
    // in again.
    texture->retain();
    if (m_pTexture)
        m_pTexture->release();
    m_pTexture = texture;
    m_bIsTextureFlipped = flipped;
    const GxSize contentSize = texture->getContentSize();
    // Example: content of 480 x 320 on a 10 x 8 grid gives cells of 48 x 40.
    m_obStep = GxPoint(contentSize.width / gridSize.width, contentSize.height / gridSize.height);
    if (m_pGrabber)
        m_pGrabber->release();
    // Any previous grabber is released first, so calling initWithSize again leaves a single
    // grabber.
    m_pGrabber = new (std::nothrow) GxGrabber();
    if (m_pGrabber)
        ok = m_pGrabber->grab(texture);
    else
        ok = false;
    // The program and the mesh are set up even when the grabber failed, so the returned flag is
    // the only sign of that failure. The mesh build uses the texture and step set above.
    m_pShaderProgram = GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTexture);
    calculateVertexPoints();
    return ok;
}

void GxGridBase::setActive(bool active)
{
    m_bActive = active;
    // Re-applying the director's projection undoes the viewport and matrices that set2DProjection
    // left in place.
    if (!active) {
        GxDirector* director = GxDirector::sharedDirector();
        director->setProjection(director->getProjection());
    }
}

void GxGridBase::set2DProjection()
{
    GxDirector* director = GxDirector::sharedDirector();
    const GxSize size = director->getWinSizeInPixels();
    const float f = director->getContentScaleFactor();
    // The viewport and the orthographic box both span the window's pixel size times the scale
    // factor, with the origin at the bottom left and depth from -1 to 1.
    glViewport(0, 0, static_cast<GLsizei>(size.width * f), static_cast<GLsizei>(size.height * f));
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLLoadIdentity();
    mxMat4 ortho;
    mxMat4OrthographicProjection(&ortho, 0, size.width * f, 0, size.height * f, -1, 1);
    mxGLMultMatrix(&ortho);
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLLoadIdentity();
    // Tells the GL state cache that the projection changed, since the matrices were set directly.
    glStateMarkProjectionChanged();
}

void GxGridBase::beforeDraw()
{
    // Saved first, because set2DProjection replaces the projection and afterDraw puts this one
    // back.
    m_directorProjection = GxDirector::sharedDirector()->getProjection();
    set2DProjection();
    m_pGrabber->beforeRender(m_pTexture);
}

void GxGridBase::afterDraw(GxNode* target)
{
    m_pGrabber->afterRender(m_pTexture);
    GxDirector::sharedDirector()->setProjection(m_directorProjection);
    // The two translations move the origin to the anchor point for the camera and back again, so
    // the camera's transform pivots about the anchor.
    if (target->getCamera()->isDirty()) {
        const GxPoint offset = target->getAnchorPointInPoints();
        mxGLTranslatef(offset.x, offset.y, 0);
        target->getCamera()->locate();
        mxGLTranslatef(-offset.x, -offset.y, 0);
    }
    // blit samples whatever texture is bound, so the capture texture must be bound first.
    glStateBindTexture2D(m_pTexture->getName());
    blit();
}

}  // namespace g2d
