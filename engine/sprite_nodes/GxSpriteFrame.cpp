/*
 * Holds a texture rectangle with its rotation flag, trim offset and untrimmed size in both pixels
 * and points, plus either a retained texture or a file name that getTexture resolves through the
 * texture cache. Both init methods pass the geometry through setGeometry, which converts it to
 * points once, at that moment.
 */
#include "engine/sprite_nodes/GxSpriteFrame.h"

#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxPixelConversions.h"

namespace g2d {

GxSpriteFrame::GxSpriteFrame() : m_bRotated(false), m_pobTexture(nullptr) {}

GxSpriteFrame::~GxSpriteFrame()
{
    if (m_pobTexture)
        m_pobTexture->release();
}

GxSpriteFrame* GxSpriteFrame::createWithTexture(GxTexture2D* texture, const GxRect& rectInPixels, bool rotated,
                                                const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels)
{
    GxSpriteFrame* frame = new GxSpriteFrame();
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

bool GxSpriteFrame::initWithTexture(GxTexture2D* texture, const GxRect& rectInPixels, bool rotated,
                                    const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels)
{
    // The new texture is retained before the old one is released, so re-initialising with the same
    // texture cannot free it.
    if (texture)
        texture->retain();
    if (m_pobTexture)
        m_pobTexture->release();
    m_pobTexture = texture;
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

bool GxSpriteFrame::initWithTextureFilename(const char* fileName, const GxRect& rectInPixels, bool rotated,
                                            const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels)
{
    if (m_pobTexture)
        m_pobTexture->release();
    m_pobTexture = nullptr;
    // A null name becomes empty, which makes getTexture return null.
    m_strTextureFilename = fileName ? fileName : "";
    setGeometry(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    return true;
}

void GxSpriteFrame::setGeometry(const GxRect& rectInPixels, bool rotated, const GxPoint& offsetInPixels,
                                const GxSize& originalSizeInPixels)
{
    m_obRectInPixels = rectInPixels;
    m_obRect = gxRectPixelsToPoints(rectInPixels);
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = gxPointPixelsToPoints(offsetInPixels);
    m_obOriginalSizeInPixels = originalSizeInPixels;
    m_obOriginalSize = gxSizePixelsToPoints(originalSizeInPixels);
    m_bRotated = rotated;
}

GxTexture2D* GxSpriteFrame::getTexture()
{
    if (m_pobTexture)
        return m_pobTexture;
    // The cache's texture is not stored here, so each call asks the cache again.
    if (!m_strTextureFilename.empty())
        return GxTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    return nullptr;
}

void GxSpriteFrame::setTexture(GxTexture2D* texture)
{
    // The same texture returns early, since releasing it first could free it.
    if (texture == m_pobTexture)
        return;
    if (m_pobTexture)
        m_pobTexture->release();
    if (texture)
        texture->retain();
    m_pobTexture = texture;
}

GxObject* GxSpriteFrame::copyWithZone(GxZone*)
{
    GxSpriteFrame* copy = new GxSpriteFrame();
    // The copy gets the file name through initWithTextureFilename and then the texture, so both
    // ways of finding a texture carry over.
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    copy->setTexture(m_pobTexture);
    return copy;
}

}  // namespace g2d
