/*
 * Draws one textured quad, either on its own through draw or as one slot of a sprite batch's
 * texture atlas. A texture rect in points becomes pixel texture coordinates, and a frame offset
 * and flip flags place the quad inside the content size. An unbatched sprite keeps node-space
 * vertices in its quad. A batched one is marked dirty by transform, flip and rect changes, and
 * updateTransform later writes batch-space vertices into the atlas at its index, parents before
 * children. Colour and opacity changes rewrite the quad's colours, premultiplied when opacity
 * modifies RGB, and push them straight to the atlas when an index is known.
 */
#include "engine/sprite_nodes/GxSprite.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/base/GxArray.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxAnimationCache.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"
#include "engine/sprite_nodes/GxPixelConversions.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"

namespace g2d {

namespace {
// Runs the init operation on a new sprite; the sprite autoreleased, or null (and deleted).
template <typename Init>
GxSprite* createWith(Init init)
{
    // Deleted rather than released on failure, since the sprite has not yet been handed to the
    // autorelease pool.
    GxSprite* sprite = new GxSprite();
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}
}  // namespace

GxSprite::GxSprite()
    : m_pobTextureAtlas(nullptr),
      m_uAtlasIndex(kGxSpriteIndexNotInitialized),
      m_pobBatchNode(nullptr),
      m_bDirty(false),
      m_bRecursiveDirty(false),
      m_bHasChildren(false),
      m_bShouldBeHidden(false),
      m_transformToBatch(GxAffineTransformMakeIdentity()),
      m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_pobTexture(nullptr),
      m_obRect(),
      m_bRectRotated(false),
      m_obOffsetPosition(),
      m_obUnflippedOffsetPositionFromCenter(),
      m_bOpacityModifyRGB(true),
      m_bFlipX(false),
      m_bFlipY(false)
{
    // Zeroed so vertices, texture coordinates and colours start defined before any init runs.
    std::memset(&m_sQuad, 0, sizeof m_sQuad);
}

GxSprite::~GxSprite()
{
    if (m_pobTexture)
        m_pobTexture->release();
}

GxSprite* GxSprite::createWithTexture(GxTexture2D* texture)
{
    return createWith([texture](GxSprite* s) { return s->initWithTexture(texture); });
}

GxSprite* GxSprite::createWithFile(const char* fileName)
{
    return createWith([fileName](GxSprite* s) { return s->initWithFile(fileName); });
}

GxSprite* GxSprite::createWithSpriteFrame(GxSpriteFrame* frame)
{
    // A null frame returns null before any sprite is constructed.
    if (!frame)
        return nullptr;
    return createWith([frame](GxSprite* s) { return s->initWithSpriteFrame(frame); });
}

GxSprite* GxSprite::createWithSpriteFrameName(const char* frameName)
{
    // A name the frame cache does not hold gives a null frame and so a null sprite.
    return createWithSpriteFrame(GxSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName));
}

bool GxSprite::init()
{
    // With no texture, setTexture returns early (null equals the null held texture), so the blend
    // function stays the premultiplied one set in the initializer. setTextureCoords also returns
    // without a texture, leaving zero coordinates.
    return initWithTextureRect(nullptr, GxRectZero);
}

bool GxSprite::initWithTexture(GxTexture2D* texture)
{
    if (!texture)
        return false;
    const GxSize size = texture->getContentSize();
    return initWithTextureRect(texture, GxRect(0.0f, 0.0f, size.width, size.height));
}

bool GxSprite::initWithTextureRect(GxTexture2D* texture, const GxRect& rect)
{
    return initWithTextureRectRotated(texture, rect, false);
}

bool GxSprite::initWithTextureRectRotated(GxTexture2D* texture, const GxRect& rect, bool rotated)
{
    // A failing base init aborts before any sprite state is touched.
    if (!GxNodeRGBA::init())
        return false;
    m_pobBatchNode = nullptr;
    // Every sprite starts with the position-texture-colour shader; draw does nothing without a
    // shader.
    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTextureColor));
    m_bRecursiveDirty = false;
    setDirty(false);
    m_bOpacityModifyRGB = true;
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_bFlipY = m_bFlipX = false;
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_obOffsetPosition = GxPointZero;
    m_bHasChildren = false;

    // Clears coordinates left by an earlier init before the colours are set.
    std::memset(&m_sQuad, 0, sizeof m_sQuad);
    const _gxColor4B white = {255, 255, 255, 255};
    // Opaque white leaves the texture's own colours unchanged until a colour or opacity change
    // calls updateColor.
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = white;

    // For a texture this sets the blend function and the premultiplying flag from its alpha.
    setTexture(texture);
    // Passing the rect's size as the untrimmed size makes content size equal the rect.
    setTextureRectRotated(rect, rotated, rect.size);
    // Detaching resets the atlas index and dirty flags and writes node-space vertices, which this
    // call relies on.
    setBatchNode(nullptr);
    return true;
}

bool GxSprite::initWithSpriteFrame(GxSpriteFrame* frame)
{
    if (!frame)
        return false;
    // The texture and rect set up the sprite; setDisplayFrame then applies the frame's offset,
    // rotation and original size.
    const bool result = initWithTextureRect(frame->getTexture(), frame->getRect());
    setDisplayFrame(frame);
    return result;
}

bool GxSprite::initWithSpriteFrameName(const char* frameName)
{
    return initWithSpriteFrame(GxSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName));
}

bool GxSprite::initWithFile(const char* fileName)
{
    // A file the texture cache cannot load makes init fail without touching the sprite.
    GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(fileName);
    if (!texture)
        return false;
    const GxSize size = texture->getContentSize();
    return initWithTextureRect(texture, GxRect(0.0f, 0.0f, size.width, size.height));
}

bool GxSprite::initWithFileRect(const char* fileName, const GxRect& rect)
{
    GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(fileName);
    if (!texture)
        return false;
    return initWithTextureRect(texture, rect);
}

void GxSprite::setTexture(GxTexture2D* texture)
{
    // A batched sprite draws with the batch's texture.
    if (m_pobBatchNode || texture == m_pobTexture)
        return;
    if (texture)
        texture->retain();
    if (m_pobTexture)
        m_pobTexture->release();
    m_pobTexture = texture;
    // Called only on an actual change, so opacity-modify-RGB and the blend function follow the new
    // texture's alpha format.
    updateBlendFunc();
}

void GxSprite::updateBlendFunc()
{
    // Premultiplied alpha uses ONE as source factor and lets opacity scale RGB; otherwise the
    // source colour is multiplied by its alpha.
    if (m_pobTexture && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = GL_ONE;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc.src = GL_SRC_ALPHA;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    }
}

void GxSprite::setTextureRect(const GxRect& rect)
{
    setTextureRectRotated(rect, false, rect.size);
}

void GxSprite::setTextureRectRotated(const GxRect& rect, bool rotated, const GxSize& untrimmedSize)
{
    // Stored first because setTextureCoords reads it to choose the rotated mapping.
    m_bRectRotated = rotated;
    // Set before the offset below, which reads m_obContentSize.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    GxPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX)
        relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY)
        relativeOffset.y = -relativeOffset.y;
    // The rect is centred in the content size, then shifted by the frame offset, which is mirrored
    // on each flipped axis. For content 100×80, rect 60×40, offset (5, -3) and flipX: (-5 + 20, -3
    // + 20) gives (15, 17).
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // A batched sprite's quad holds batch-space vertices, so node-space vertices are not written
    // here.
    if (m_pobBatchNode) {
        // The batch's next update computes the quad in its space.
        setDirty(true);
        return;
    }
    setLocalVertices();
}

void GxSprite::setLocalVertices()
{
    // Corners span from the offset to offset plus rect size with z 0: offset (15, 17) and rect
    // 60×40 give (15, 17) to (75, 57).
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = {x1, y1, 0.0f};
    m_sQuad.br.vertices = {x2, y1, 0.0f};
    m_sQuad.tl.vertices = {x1, y2, 0.0f};
    m_sQuad.tr.vertices = {x2, y2, 0.0f};
}

void GxSprite::setTextureCoords(const GxRect& pointsRect)
{
    // Texture sizes are in pixels, so the point rect is scaled first.
    const GxRect rect = gxRectPointsToPixels(pointsRect);
    // A batched sprite samples the batch atlas's texture, not its own.
    GxTexture2D* texture = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    // Without a texture the previous coordinates stay in the quad.
    if (!texture)
        return;
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    float left, right, top, bottom;
    // For pixel rect (10, 20, 30, 40) in a 256×256 texture: left 10/256, right 50/256, top 20/256,
    // bottom 50/256. Flips swap the opposite pair from the unrotated case.
    if (m_bRectRotated) {
        // Turned by 90 degrees in the texture: the width runs along v, the height along u.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        if (m_bFlipX)
            std::swap(top, bottom);
        if (m_bFlipY)
            std::swap(left, right);
        m_sQuad.bl.texCoords = {left, top};
        m_sQuad.br.texCoords = {left, bottom};
        m_sQuad.tl.texCoords = {right, top};
        m_sQuad.tr.texCoords = {right, bottom};
    } else {
        // Top is the rect's smaller y in the texture, so the quad's bottom corners take bottom and
        // its top corners take top.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_bFlipX)
            std::swap(left, right);
        if (m_bFlipY)
            std::swap(top, bottom);
        m_sQuad.bl.texCoords = {left, bottom};
        m_sQuad.br.texCoords = {right, bottom};
        m_sQuad.tl.texCoords = {left, top};
        m_sQuad.tr.texCoords = {right, top};
    }
}

void GxSprite::setDisplayFrame(GxSpriteFrame* frame)
{
    // The frame must not be null; it is read without a check.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
    GxTexture2D* texture = frame->getTexture();
    // Skipping setTexture when unchanged avoids a needless blend update; a batched sprite ignores
    // the texture anyway.
    if (texture != m_pobTexture)
        setTexture(texture);
    m_bRectRotated = frame->isRotated();
    // The frame's original size becomes the content size, so a trimmed frame keeps its untrimmed
    // footprint.
    setTextureRectRotated(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
}

bool GxSprite::isFrameDisplayed(GxSpriteFrame* frame)
{
    GxTexture2D* frameTexture = frame->getTexture();
    // A missing texture counts as name 0 on either side, so two untextured states compare equal.
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = m_pobTexture ? m_pobTexture->getName() : 0;
    // Only rect, texture name and unflipped offset are compared; rotation and original size are
    // not.
    return frame->getRect().equals(m_obRect) && frameName == ownName &&
           frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

GxSpriteFrame* GxSprite::displayFrame()
{
    // A new frame built from the current state, with rect, offset and content size converted back
    // to pixels.
    return GxSpriteFrame::createWithTexture(m_pobTexture, gxRectPointsToPixels(m_obRect), m_bRectRotated,
                                            gxPointPointsToPixels(m_obUnflippedOffsetPositionFromCenter),
                                            gxSizePointsToPixels(m_obContentSize));
}

void GxSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex)
{
    GxAnimation* animation = GxAnimationCache::sharedAnimationCache()->animationByName(animationName);
    // Unknown names and negative indexes leave the display unchanged.
    if (!animation || frameIndex < 0)
        return;
    GxArray* frames = animation->getFrames();
    // An index at or past the frame count is ignored as well.
    if (!frames || static_cast<uint32_t>(frameIndex) >= frames->count())
        return;
    GxAnimationFrame* frame =
        static_cast<GxAnimationFrame*>(frames->objectAtIndex(static_cast<uint32_t>(frameIndex)));
    // A frame without a sprite frame is skipped.
    if (GxSpriteFrame* spriteFrame = frame->getSpriteFrame())
        setDisplayFrame(spriteFrame);
}

void GxSprite::setFlipX(bool flipX)
{
    if (m_bFlipX == flipX)
        return;
    m_bFlipX = flipX;
    // Recomputing with the current rect and size applies the mirrored offset and swapped texture
    // coordinates.
    setTextureRectRotated(m_obRect, m_bRectRotated, m_obContentSize);
}

void GxSprite::setFlipY(bool flipY)
{
    if (m_bFlipY == flipY)
        return;
    m_bFlipY = flipY;
    setTextureRectRotated(m_obRect, m_bRectRotated, m_obContentSize);
}

void GxSprite::setBatchNode(GxSpriteBatchNode* batchNode)
{
    // Set before anything else so the texture setter and rect code below see the batched state.
    m_pobBatchNode = batchNode;
    if (batchNode) {
        // The batch sets the atlas index and the dirty flag.
        m_transformToBatch = GxAffineTransformMakeIdentity();
        // The identity transform is a start value; updateTransform replaces it.
        m_pobTextureAtlas = batchNode->getTextureAtlas();
        return;
    }
    // Unbatched sprites draw from their own quad, so the stale index and dirty flags are cleared
    // and node-space vertices rewritten.
    m_uAtlasIndex = kGxSpriteIndexNotInitialized;
    m_pobTextureAtlas = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    setLocalVertices();
}

// Transform setters.

void GxSprite::markTransformDirty()
{
    // Only batched sprites need this, since draw on its own sprite uses the node transform
    // directly. The recursive flag stops repeated walks until updateTransform clears it.
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        // Children's batch-space vertices are built on this sprite's transform, so they are marked
        // too.
        if (m_bHasChildren)
            setDirtyRecursively(true);
    }
}

void GxSprite::setVertexZ(float vertexZ)
{
    GxNodeRGBA::setVertexZ(vertexZ);
    markTransformDirty();
}

void GxSprite::setScaleX(float scaleX)
{
    GxNodeRGBA::setScaleX(scaleX);
    markTransformDirty();
}

void GxSprite::setScaleY(float scaleY)
{
    GxNodeRGBA::setScaleY(scaleY);
    markTransformDirty();
}

void GxSprite::setScale(float scale)
{
    GxNodeRGBA::setScale(scale);
    markTransformDirty();
}

void GxSprite::setPosition(const GxPoint& position)
{
    GxNodeRGBA::setPosition(position);
    markTransformDirty();
}

void GxSprite::setSkewX(float skewX)
{
    GxNodeRGBA::setSkewX(skewX);
    markTransformDirty();
}

void GxSprite::setSkewY(float skewY)
{
    GxNodeRGBA::setSkewY(skewY);
    markTransformDirty();
}

void GxSprite::setAnchorPoint(const GxPoint& point)
{
    GxNodeRGBA::setAnchorPoint(point);
    markTransformDirty();
}

void GxSprite::setVisible(bool visible)
{
    // Marked dirty so updateTransform can write the zero-size quad or restore the real one.
    GxNodeRGBA::setVisible(visible);
    markTransformDirty();
}

void GxSprite::setRotation(float rotation)
{
    GxNodeRGBA::setRotation(rotation);
    markTransformDirty();
}

void GxSprite::setRotationX(float rotationX)
{
    GxNodeRGBA::setRotationX(rotationX);
    markTransformDirty();
}

void GxSprite::setRotationY(float rotationY)
{
    GxNodeRGBA::setRotationY(rotationY);
    markTransformDirty();
}

// Children.

void GxSprite::addChild(GxNode* child)
{
    // Uses the child's own z-order and tag.
    addChild(child, child->getZOrder(), child->getTag());
}

void GxSprite::addChild(GxNode* child, int zOrder)
{
    addChild(child, zOrder, child->getTag());
}

void GxSprite::addChild(GxNode* child, int zOrder, int tag)
{
    // Children of a batched sprite must be GxSprite objects; they are cast without a check.
    if (m_pobBatchNode) {
        // Children of a batched sprite are sprites of the same batch.
        m_pobBatchNode->appendChild(static_cast<GxSprite*>(child));
        // Ancestors up to the batch are marked for sorting, unless this sprite already is.
        if (!m_bReorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    GxNodeRGBA::addChild(child, zOrder, tag);
    // Lets markTransformDirty and setDirtyRecursively know they have children to reach.
    m_bHasChildren = true;
}

void GxSprite::removeChild(GxNode* child, bool cleanup)
{
    // The batch's atlas slot is removed before the base class detaches the child.
    if (m_pobBatchNode)
        m_pobBatchNode->removeSpriteFromAtlas(static_cast<GxSprite*>(child));
    GxNodeRGBA::removeChild(child, cleanup);
}

void GxSprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_pobBatchNode && m_pChildren) {
        // Only sprite children are removed from the atlas; other node types are left to the base
        // class.
        for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
            if (GxSprite* sprite = dynamic_cast<GxSprite*>(m_pChildren->objectAtIndex(i)))
                m_pobBatchNode->removeSpriteFromAtlas(sprite);
        }
    }
    GxNodeRGBA::removeAllChildrenWithCleanup(cleanup);
    m_bHasChildren = false;
}

void GxSprite::reorderChild(GxNode* child, int zOrder)
{
    // An unchanged z-order returns before any dirty marking.
    if (zOrder == child->getZOrder())
        return;
    if (m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        // Tells the batch that its atlas order must be redone.
        m_pobBatchNode->reorderBatch(true);
    }
    GxNodeRGBA::reorderChild(child, zOrder);
}

void GxSprite::sortAllChildren()
{
    if (!m_bReorderChildDirty)
        return;
    // With no children there is nothing to sort, so only the flag is cleared.
    if (!m_pChildren) {
        m_bReorderChildDirty = false;
        return;
    }
    GxNodeRGBA::sortAllChildren();
    // The batch re-indexes its atlas after the whole tree is sorted.
    if (m_pobBatchNode) {
        // Batched sprites sort the whole subtree here.
        for (uint32_t i = 0; i < m_pChildren->count(); ++i)
            static_cast<GxNode*>(m_pChildren->objectAtIndex(i))->sortAllChildren();
    }
}

void GxSprite::setReorderChildDirtyRecursively()
{
    // Stops the walk at the first ancestor already marked, since the rest above it were marked
    // with it.
    if (m_bReorderChildDirty)
        return;
    m_bReorderChildDirty = true;
    // Each ancestor up to the batch node is treated as a sprite.
    for (GxNode* node = m_pParent; node && node != m_pobBatchNode; node = node->getParent())
        static_cast<GxSprite*>(node)->setReorderChildDirtyRecursively();
}

void GxSprite::setDirtyRecursively(bool value)
{
    m_bRecursiveDirty = value;
    setDirty(value);
    if (m_bHasChildren && m_pChildren) {
        for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
            if (GxSprite* sprite = dynamic_cast<GxSprite*>(m_pChildren->objectAtIndex(i)))
                sprite->setDirtyRecursively(true);
        }
    }
}

// Drawing.

void GxSprite::updateTransform()
{
    if (isDirty()) {
        // A parent sprite in the same batch hides its subtree; this works because parents update
        // before their children.
        const bool parentHidden = m_pParent && m_pParent != static_cast<GxNode*>(m_pobBatchNode) &&
                                  static_cast<GxSprite*>(m_pParent)->m_bShouldBeHidden;
        if (!m_bVisible || parentHidden) {
            // A zero-size quad keeps the atlas slot but draws nothing.
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices = {0, 0, 0};
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            if (!m_pParent || m_pParent == static_cast<GxNode*>(m_pobBatchNode)) {
                // A sprite directly under the batch, or without a parent, uses its own
                // node-to-parent transform.
                m_transformToBatch = nodeToParentTransform();
            } else {
                // The parent is a sprite of the same batch, updated just before its children.
                const GxAffineTransform& parentToBatch = static_cast<GxSprite*>(m_pParent)->m_transformToBatch;
                // Concatenated with the parent's batch transform, built just before, so chained
                // sprites end in batch space.
                m_transformToBatch = GxAffineTransformConcat(nodeToParentTransform(), parentToBatch);
            }

            const GxAffineTransform& t = m_transformToBatch;
            const float x1 = m_obOffsetPosition.x;
            const float y1 = m_obOffsetPosition.y;
            const float x2 = x1 + m_obRect.size.width;
            const float y2 = y1 + m_obRect.size.height;
            const float z = m_fVertexZ;
            // Each corner maps as x' = a·x + c·y + tx, y' = b·x + d·y + ty. An identity transform
            // with tx 50, ty 10 moves corner (15, 17) to (65, 27).
            m_sQuad.bl.vertices = {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z};
            m_sQuad.br.vertices = {t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z};
            m_sQuad.tr.vertices = {t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z};
            m_sQuad.tl.vertices = {t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z};
        }
        // Unbatched sprites have no atlas, so their quad stays local.
        if (m_pobTextureAtlas)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    // Runs whether or not this sprite was dirty, so dirty children below are still updated.
    GxNodeRGBA::updateTransform();
}

void GxSprite::draw()
{
    // Without a shader nothing is drawn and the draw counter stays unchanged.
    if (!m_pShaderProgram)
        return;
    glStateEnable(m_glServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    glStateBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    glStateBindTexture2D(m_pobTexture ? m_pobTexture->getName() : 0);
    glStateEnableVertexAttribs(kGxVertexAttribFlag_PosColorTex);

    // All three attributes read from the one interleaved quad, each one vertex apart at its
    // member's offset.
    const GLsizei stride = sizeof(_gxTexturedVertex);
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kGxVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex, vertices));
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex, texCoords));
    glVertexAttribPointer(kGxVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(_gxTexturedVertex, colors));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Counts one draw call per standalone sprite.
    ++g_drawCallCount;
}

// Colour.

void GxSprite::updateColor()
{
    _gxColor4B color = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};
    // Premultiplies RGB by opacity. Colour (200, 100, 50) at opacity 128 uses factor 128/255 ≈
    // 0.502 and gives (100, 50, 25) with alpha 128.
    if (m_bOpacityModifyRGB) {
        const float factor = m_displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color;
    if (m_pobBatchNode) {
        // With a known atlas slot the colours are pushed at once; otherwise the dirty flag lets
        // the next transform update carry them.
        if (m_uAtlasIndex != kGxSpriteIndexNotInitialized)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        else
            setDirty(true);
    }
}

void GxSprite::setOpacity(uint8_t opacity)
{
    GxNodeRGBA::setOpacity(opacity);
    updateColor();
}

void GxSprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    GxNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void GxSprite::setColor(const gxColor3B& color)
{
    GxNodeRGBA::setColor(color);
    updateColor();
}

void GxSprite::updateDisplayedColor(const gxColor3B& parentColor)
{
    GxNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void GxSprite::setOpacityModifyRGB(bool value)
{
    // An unchanged value skips recolouring.
    if (m_bOpacityModifyRGB == value)
        return;
    m_bOpacityModifyRGB = value;
    updateColor();
}

bool GxSprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

}  // namespace g2d
