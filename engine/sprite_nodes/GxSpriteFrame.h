// One rectangle of a texture and what a sprite needs to show it: the rectangle, whether it lies
// turned by 90 degrees in the texture, the trim offset and the untrimmed size. Each value is kept
// in pixels and in points (pixels over the content scale factor at the time it was set).
#pragma once

#include <string>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxTexture2D;

class GxSpriteFrame : public GxObject {
public:
    GxSpriteFrame();
    ~GxSpriteFrame() override;

    // All geometry in pixels. Never null.
    static GxSpriteFrame* createWithTexture(GxTexture2D* texture, const GxRect& rectInPixels, bool rotated,
                                            const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels);
    // The texture may be null. True.
    bool initWithTexture(GxTexture2D* texture, const GxRect& rectInPixels, bool rotated,
                         const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels);
    // No texture object: getTexture loads the file through the texture cache. True.
    bool initWithTextureFilename(const char* fileName, const GxRect& rectInPixels, bool rotated,
                                 const GxPoint& offsetInPixels, const GxSize& originalSizeInPixels);

    // The texture, else the cache's texture of the file name (not kept), else null.
    GxTexture2D* getTexture();
    void setTexture(GxTexture2D* texture);

    // Points.
    const GxRect& getRect() const { return m_obRect; }
    const GxPoint& getOffset() const { return m_obOffset; }
    const GxSize& getOriginalSize() const { return m_obOriginalSize; }
    bool isRotated() const { return m_bRotated; }
    // Pixels.
    const GxRect& getRectInPixels() const { return m_obRectInPixels; }
    const GxSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }

    // A new frame (not autoreleased) of the same file name, pixel geometry and texture; the points
    // follow the content scale factor current now.
    GxObject* copyWithZone(GxZone* zone) override;

private:
    void setGeometry(const GxRect& rectInPixels, bool rotated, const GxPoint& offsetInPixels,
                     const GxSize& originalSizeInPixels);

    GxPoint m_obOffset;
    GxSize m_obOriginalSize;
    GxRect m_obRectInPixels;
    bool m_bRotated;
    GxRect m_obRect;
    GxPoint m_obOffsetInPixels;
    GxSize m_obOriginalSizeInPixels;
    GxTexture2D* m_pobTexture;  // retained
    std::string m_strTextureFilename;
};

}  // namespace g2d
