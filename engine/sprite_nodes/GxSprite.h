// A node that shows one rectangle of a texture as one textured, vertex-coloured quad.
// Standalone, it draws its own quad in local space. Batched, it belongs to a GxSpriteBatchNode,
// never draws itself and keeps its quad, already in the batch's space, in one slot of the batch's
// texture atlas; the dirty flags decide when the batch recomputes it. The rectangle may come from
// a sprite frame: trimmed (an offset inside a larger untrimmed box) and turned by 90 degrees in
// the sheet. Flips mirror the texture coordinates and the trim offset. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxAffineTransform.h"
#include "engine/base/GxGeometry.h"
#include "engine/renderer/GxTypes.h"
#include "engine/scene/GxNodeRGBA.h"
#include "engine/sprite_nodes/GxTextureProtocol.h"

namespace g2d {

class GxSpriteBatchNode;
class GxSpriteFrame;
class GxTexture2D;
class GxTextureAtlas;

// Atlas index of a sprite without a slot.
const uint32_t kGxSpriteIndexNotInitialized = 0xffffffffu;

class GxSprite : public GxNodeRGBA, public GxTextureProtocol {
public:
    GxSprite();
    ~GxSprite() override;

    // Null for a null texture, an image the texture cache cannot load, a null frame or a frame
    // name the shared sprite-frame cache does not hold.
    static GxSprite* createWithTexture(GxTexture2D* texture);
    static GxSprite* createWithFile(const char* fileName);
    static GxSprite* createWithSpriteFrame(GxSpriteFrame* frame);
    static GxSprite* createWithSpriteFrameName(const char* frameName);

    // No texture: a white, zero-sized quad.
    bool init() override;

    // Batched, these mark the sprite and its sprite children dirty, once per subtree.
    void setVertexZ(float vertexZ) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    using GxNode::setPosition;
    void setPosition(const GxPoint& position) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const GxPoint& point) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;

    // Batched, a child joins the batch (it must be a sprite) and leaves it on removal.
    void addChild(GxNode* child) override;
    void addChild(GxNode* child, int zOrder) override;
    void addChild(GxNode* child, int zOrder, int tag) override;
    using GxNode::removeChild;
    void removeChild(GxNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GxNode* child, int zOrder) override;
    void sortAllChildren() override;

    void draw() override;
    // Batched and dirty: recomputes the quad in the batch's space and writes it to its slot.
    void updateTransform() override;

    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const gxColor3B& color) override;
    void updateDisplayedColor(const gxColor3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // False for a null texture (initWithTexture), a null frame or an unknown frame name.
    virtual bool initWithTexture(GxTexture2D* texture);
    virtual bool initWithTextureRect(GxTexture2D* texture, const GxRect& rect);
    // The designated initialiser; rect in points.
    virtual bool initWithTextureRectRotated(GxTexture2D* texture, const GxRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(GxSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* frameName);
    virtual bool initWithFile(const char* fileName);
    virtual bool initWithFileRect(const char* fileName, const GxRect& rect);

    // Ignored while batched and for the current texture.
    void setTexture(GxTexture2D* texture) override;
    GxTexture2D* getTexture() override { return m_pobTexture; }
    void setBlendFunc(_gxBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    _gxBlendFunc getBlendFunc() override { return m_sBlendFunc; }
    virtual GxSpriteBatchNode* getBatchNode() { return m_pobBatchNode; }
    virtual void setBatchNode(GxSpriteBatchNode* batchNode);
    virtual void setTextureRect(const GxRect& rect);
    virtual void setTextureRectRotated(const GxRect& rect, bool rotated, const GxSize& untrimmedSize);
    virtual void setVertexRect(const GxRect& rect) { m_obRect = rect; }
    virtual void setDisplayFrame(GxSpriteFrame* frame);
    virtual bool isFrameDisplayed(GxSpriteFrame* frame);
    // A new autoreleased frame of what the sprite shows.
    virtual GxSpriteFrame* displayFrame();
    // Nothing for an animation the shared cache does not hold or an index beyond its frames.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);
    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool dirty) { m_bDirty = dirty; }
    virtual void setTextureCoords(const GxRect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlipX(bool flipX);
    void setFlipY(bool flipY);
    _gxTexturedQuad getQuad() const { return m_sQuad; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    uint32_t getAtlasIndex() const { return m_uAtlasIndex; }
    void setAtlasIndex(uint32_t atlasIndex) { m_uAtlasIndex = atlasIndex; }
    void setTextureAtlas(GxTextureAtlas* atlas) { m_pobTextureAtlas = atlas; }

protected:
    void updateColor();
    // After a transform setter: a batched sprite not yet marked gets itself and its subtree dirty.
    void markTransformDirty();
    // Local-space corners from the offset position and the rect size.
    void setLocalVertices();

    GxTextureAtlas* m_pobTextureAtlas;  // the batch's, not owned
    uint32_t m_uAtlasIndex;
    GxSpriteBatchNode* m_pobBatchNode;  // not owned
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    GxAffineTransform m_transformToBatch;
    _gxBlendFunc m_sBlendFunc;
    GxTexture2D* m_pobTexture;  // retained
    GxRect m_obRect;
    bool m_bRectRotated;
    GxPoint m_obOffsetPosition;
    GxPoint m_obUnflippedOffsetPositionFromCenter;
    _gxTexturedQuad m_sQuad;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;
};

}  // namespace g2d
