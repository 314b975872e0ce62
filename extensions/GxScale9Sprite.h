// One rectangle of a texture drawn at any size without stretching its corners: four cap insets
// cut it into nine parts; the corners keep their size, the edges stretch along one axis and the
// centre along both. The nine parts are sprites of one batch node (capacity 9), so the whole
// sprite draws as one batch. Size changes are laid out at the next visit. Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxNodeRGBA.h"

namespace g2d {

class GxSprite;
class GxSpriteBatchNode;
class GxSpriteFrame;

namespace extension {

class GxScale9Sprite : public GxNodeRGBA {
public:
    GxScale9Sprite();
    // Releases the nine parts and the batch node.
    ~GxScale9Sprite() override;

    // Each returns the sprite autoreleased, or null (the object deleted) when its init fails.
    static GxScale9Sprite* create();
    static GxScale9Sprite* create(const char* file, const GxRect& rect, const GxRect& capInsets);
    static GxScale9Sprite* create(const char* file, const GxRect& rect);
    static GxScale9Sprite* create(const GxRect& capInsets, const char* file);
    static GxScale9Sprite* create(const char* file);
    static GxScale9Sprite* createWithSpriteFrame(GxSpriteFrame* spriteFrame, const GxRect& capInsets);
    static GxScale9Sprite* createWithSpriteFrame(GxSpriteFrame* spriteFrame);
    static GxScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, const GxRect& capInsets);
    // Logs "Could not allocate GxScale9Sprite()" on failure.
    static GxScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);

    // No batch node and no parts: draws nothing.
    bool init() override;
    // Marks the positions dirty.
    void setContentSize(const GxSize& size) override;
    // Lays the parts out first when their positions are dirty.
    void visit() override;
    // Stored, then set on every part.
    void setOpacity(uint8_t opacity) override;
    void setColor(const gxColor3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual GxSize getSourceSize() { return m_originalSize; }
    virtual GxSize getPreferredSize() { return m_preferredSize; }
    // The content size, then stored.
    virtual void setPreferredSize(GxSize size);
    virtual GxRect getCapInsets() { return m_capInsets; }
    // Re-cuts the parts and keeps the content size.
    virtual void setCapInsets(GxRect capInsets);
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float value);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float value);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float value);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float value);

    // A null batch node gives a sprite without parts; otherwise the parts are cut and the anchor
    // point goes to the centre.
    virtual bool initWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, bool rotated,
                                   const GxRect& capInsets);
    virtual bool initWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, const GxRect& capInsets);
    // False when the file gives no texture.
    virtual bool initWithFile(const char* file, const GxRect& rect, const GxRect& capInsets);
    virtual bool initWithFile(const char* file, const GxRect& rect);
    virtual bool initWithFile(const GxRect& capInsets, const char* file);
    virtual bool initWithFile(const char* file);
    // False for a null frame or a frame without a texture.
    virtual bool initWithSpriteFrame(GxSpriteFrame* spriteFrame, const GxRect& capInsets);
    virtual bool initWithSpriteFrame(GxSpriteFrame* spriteFrame);
    // False when the shared sprite-frame cache has no such frame.
    virtual bool initWithSpriteFrameName(const char* spriteFrameName, const GxRect& capInsets);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);
    // Cuts the nine parts of the rectangle (a zero rectangle is the whole texture).
    virtual bool updateWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, bool rotated,
                                     const GxRect& capInsets);
    // Cuts the frame's rectangle in thirds and zeroes the four inset values.
    virtual void setSpriteFrame(GxSpriteFrame* spriteFrame);

    // A new autoreleased sprite on the same batch node and rectangle with other cap insets.
    GxScale9Sprite* resizableSpriteWithCapInsets(const GxRect& capInsets);

    // The parts, for inspection; null before the first cut.
    GxSpriteBatchNode* getBatchNode() { return m_scale9Image; }
    GxSprite* getTopLeft() { return m_topLeft; }
    GxSprite* getTop() { return m_top; }
    GxSprite* getTopRight() { return m_topRight; }
    GxSprite* getLeft() { return m_left; }
    GxSprite* getCentre() { return m_centre; }
    GxSprite* getRight() { return m_right; }
    GxSprite* getBottomLeft() { return m_bottomLeft; }
    GxSprite* getBottom() { return m_bottom; }
    GxSprite* getBottomRight() { return m_bottomRight; }

protected:
    void updateCapInset();
    void updatePositions();
    void releaseParts();

    GxSize m_originalSize;
    GxSize m_preferredSize;
    GxRect m_capInsets;
    float m_insetLeft;
    float m_insetTop;
    float m_insetRight;
    float m_insetBottom;
    bool m_spritesGenerated;
    GxRect m_spriteRect;
    bool m_spriteFrameRotated;
    GxRect m_capInsetsInternal;
    bool m_positionsAreDirty;
    GxSpriteBatchNode* m_scale9Image;  // retained
    GxSprite* m_topLeft;               // each part retained
    GxSprite* m_top;
    GxSprite* m_topRight;
    GxSprite* m_left;
    GxSprite* m_centre;
    GxSprite* m_right;
    GxSprite* m_bottomLeft;
    GxSprite* m_bottom;
    GxSprite* m_bottomRight;
    bool m_bOpacityModifyRGB;
    uint8_t m_cOpacity;
    gxColor3B m_tColorUnmodified;
};

}  // namespace extension
}  // namespace g2d
