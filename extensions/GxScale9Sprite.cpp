/*
 * Cuts a rectangle of a texture into a three-by-three grid of part sprites held in a batch node
 * child, and stretches the edges and centre so the corners keep their size at any content size.
 * Every init path makes a batch node from a file or sprite frame and hands it to
 * updateWithBatchNode. That method drops the old parts, works out the cap insets, cuts nine parts
 * (rotated frames through a quarter turn) and adds them. Size changes only mark the layout dirty,
 * and visit lays the parts out before drawing. Opacity and colour are kept on the sprite, pushed
 * to every part, and applied again after each re-cut.
 */
#include "extensions/GxScale9Sprite.h"

#include "engine/base/GxAffineTransform.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxEngineLog.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

const gxColor3B kWhite = {255, 255, 255};
// Room for the nine parts in each batch node.
const uint32_t kPartCapacity = 9;

// Z order and tag of each part inside the batch node.
enum {
    // Used as the parts' tags; the z orders are given separately when the parts are added.
    kPosCentre = 0,
    kPosTop,
    kPosLeft,
    kPosRight,
    kPosBottom,
    kPosTopRight,
    kPosTopLeft,
    kPosBottomRight,
    kPosBottomLeft,
};

// A part sprite of the texture with one reference, the caller's.
GxSprite* newPart(GxTexture2D* texture, const GxRect& rect, bool rotated)
{
    // Not autoreleased: the field the part is stored in holds this reference until releaseParts.
    GxSprite* part = new GxSprite();
    part->initWithTextureRectRotated(texture, rect, rotated);
    return part;
}

// Sets the value on every part that has the colour interface.
template <typename Apply>
void forEachPart(GxSpriteBatchNode* batch, Apply apply)
{
    if (!batch || !batch->getChildren())
        return;
    GxArray* children = batch->getChildren();
    // The cast skips children that lack the colour interface.
    for (uint32_t i = 0; i < children->count(); ++i)
        if (GxRGBAProtocol* part = dynamic_cast<GxRGBAProtocol*>(children->objectAtIndex(i)))
            apply(part);
}

}  // namespace

GxScale9Sprite::GxScale9Sprite()
    : m_insetLeft(0),
      m_insetTop(0),
      m_insetRight(0),
      m_insetBottom(0),
      m_spritesGenerated(false),
      m_spriteFrameRotated(false),
      m_positionsAreDirty(false),
      m_scale9Image(nullptr),
      m_topLeft(nullptr),
      m_top(nullptr),
      m_topRight(nullptr),
      m_left(nullptr),
      m_centre(nullptr),
      m_right(nullptr),
      m_bottomLeft(nullptr),
      m_bottom(nullptr),
      m_bottomRight(nullptr),
      m_bOpacityModifyRGB(false),
      m_cOpacity(255),
      m_tColorUnmodified(kWhite)
{
}

GxScale9Sprite::~GxScale9Sprite()
{
    // Parts first, then the batch node they were cut from.
    releaseParts();
    if (m_scale9Image)
        m_scale9Image->release();
}

void GxScale9Sprite::releaseParts()
{
    // Each pointer is nulled after its release, so a second call releases nothing twice.
    GxSprite** parts[] = {&m_topLeft, &m_top,        &m_topRight, &m_left,       &m_centre,
                          &m_right,   &m_bottomLeft, &m_bottom,   &m_bottomRight};
    for (GxSprite** part : parts) {
        if (*part)
            (*part)->release();
        *part = nullptr;
    }
}

// Creation.

GxScale9Sprite* GxScale9Sprite::create()
{
    // An empty sprite, with no batch node and no parts until setSpriteFrame gives it some.
    return gxCreateWith<GxScale9Sprite>([](GxScale9Sprite* s) { return s->init(); });
}

GxScale9Sprite* GxScale9Sprite::create(const char* file, const GxRect& rect, const GxRect& capInsets)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

GxScale9Sprite* GxScale9Sprite::create(const char* file, const GxRect& rect)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithFile(file, rect); });
}

GxScale9Sprite* GxScale9Sprite::create(const GxRect& capInsets, const char* file)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

GxScale9Sprite* GxScale9Sprite::create(const char* file)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithFile(file); });
}

GxScale9Sprite* GxScale9Sprite::createWithSpriteFrame(GxSpriteFrame* spriteFrame, const GxRect& capInsets)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

GxScale9Sprite* GxScale9Sprite::createWithSpriteFrame(GxSpriteFrame* spriteFrame)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

GxScale9Sprite* GxScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName, const GxRect& capInsets)
{
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

GxScale9Sprite* GxScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName)
{
    GxScale9Sprite* sprite = gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
    if (!sprite)
        engineLog("Could not allocate GxScale9Sprite()");
    return sprite;
}

bool GxScale9Sprite::init()
{
    // Always succeeds, leaving the sprite without parts.
    return initWithBatchNode(nullptr, GxRectZero, GxRectZero);
}

bool GxScale9Sprite::initWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, bool rotated,
                                       const GxRect& capInsets)
{
    // A null batch node is accepted: nothing is cut and the anchor stays as it was, yet init still
    // returns true.
    if (batchNode) {
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
        setAnchorPoint(GxPoint(0.5f, 0.5f));
    }
    m_positionsAreDirty = true;
    return true;
}

bool GxScale9Sprite::initWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, const GxRect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool GxScale9Sprite::initWithFile(const char* file, const GxRect& rect, const GxRect& capInsets)
{
    // Without a texture there is nothing to cut: the sprite is refused rather than left without
    // its parts.
    GxSpriteBatchNode* batch = file ? GxSpriteBatchNode::createWithFile(file, kPartCapacity) : nullptr;
    // A null file, or no batch node from the file, refuses the sprite.
    if (!batch)
        return false;
    return initWithBatchNode(batch, rect, capInsets);
}

bool GxScale9Sprite::initWithFile(const char* file, const GxRect& rect)
{
    return initWithFile(file, rect, GxRectZero);
}

bool GxScale9Sprite::initWithFile(const GxRect& capInsets, const char* file)
{
    // Insets first and file second: this overload uses the whole texture with the given insets.
    return initWithFile(file, GxRectZero, capInsets);
}

bool GxScale9Sprite::initWithFile(const char* file)
{
    return initWithFile(file, GxRectZero, GxRectZero);
}

bool GxScale9Sprite::initWithSpriteFrame(GxSpriteFrame* spriteFrame, const GxRect& capInsets)
{
    // A frame without a texture is refused like a missing one.
    if (!spriteFrame || !spriteFrame->getTexture())
        return false;
    GxSpriteBatchNode* batch = GxSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kPartCapacity);
    if (!batch)
        return false;
    // The frame's rectangle and rotation are passed on, so a frame from a packed sheet is cut in
    // place.
    return initWithBatchNode(batch, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool GxScale9Sprite::initWithSpriteFrame(GxSpriteFrame* spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, GxRectZero);
}

bool GxScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName, const GxRect& capInsets)
{
    GxSpriteFrame* frame = GxSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
    // A name not in the sprite-frame cache fails init, and create then returns null.
    if (!frame)
        return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool GxScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName)
{
    return initWithSpriteFrameName(spriteFrameName, GxRectZero);
}

GxScale9Sprite* GxScale9Sprite::resizableSpriteWithCapInsets(const GxRect& capInsets)
{
    // The new sprite is cut from this sprite's batch node and rectangle, treated as unrotated,
    // with the new insets.
    return gxCreateWith<GxScale9Sprite>([&](GxScale9Sprite* s) { return s->initWithBatchNode(m_scale9Image, m_spriteRect, capInsets); });
}

// Cutting.

bool GxScale9Sprite::updateWithBatchNode(GxSpriteBatchNode* batchNode, const GxRect& rect, bool rotated,
                                         const GxRect& capInsets)
{
    // Kept before the old parts go, so a re-cut can hand the same opacity and colour to the new
    // parts.
    const uint8_t opacity = m_cOpacity;
    const gxColor3B color = m_tColorUnmodified;

    // The new batch node is held before the old tree goes, since it may be the same one.
    if (batchNode)
        batchNode->retain();
    // Takes the old batch node off this node.
    removeAllChildrenWithCleanup(true);
    releaseParts();
    if (m_scale9Image)
        m_scale9Image->release();
    m_scale9Image = batchNode;
    // A null batch node leaves the sprite empty, and that still counts as success.
    if (!m_scale9Image)
        return true;
    // When the same batch node is passed again, as in setCapInsets, it still holds the old parts,
    // so they are removed before the new ones go in.
    m_scale9Image->removeAllChildrenWithCleanup(true);

    m_capInsets = capInsets;
    GxTexture2D* texture = m_scale9Image->getTexture();
    GxRect r = rect;
    // A zero rectangle means the whole texture: a 90 by 60 texture gives (0, 0, 90, 60), and no
    // texture gives a zero rectangle.
    if (r.equals(GxRectZero)) {
        const GxSize textureSize = texture ? texture->getContentSize() : GxSizeZero;
        r = GxRect(0, 0, textureSize.width, textureSize.height);
    }
    m_spriteRect = r;
    m_spriteFrameRotated = rotated;
    m_originalSize = r.size;
    m_preferredSize = m_originalSize;

    const float w = r.size.width, h = r.size.height;
    m_capInsetsInternal = capInsets;
    // Zero insets put the centre on the middle third, so 90 by 60 gives (30, 20, 30, 20).
    if (capInsets.equals(GxRectZero))
        m_capInsetsInternal = GxRect(w / 3, h / 3, w / 3, h / 3);

    const float l = m_capInsetsInternal.origin.x;
    const float t = m_capInsetsInternal.origin.y;
    const float cw = m_capInsetsInternal.size.width;
    const float ch = m_capInsetsInternal.size.height;
    // What lies right of and below the centre. Example: 90 by 60 with insets (10, 8, 50, 40) gives
    // rw = 90 - 60 = 30 and bh = 60 - 48 = 12.
    const float rw = w - (l + cw);
    const float bh = h - (t + ch);

    // Bounds in the rectangle's own coordinates, y downwards.
    struct Cut {
        GxSprite** part;
        GxRect bounds;
    };
    // Columns run 0..l, l..l+cw and l+cw..w; rows run 0..t, t..t+ch and t+ch..h. The nine bounds
    // cover the rectangle without overlap.
    Cut cuts[] = {
        {&m_topLeft, GxRect(0, 0, l, t)},          {&m_top, GxRect(l, 0, cw, t)},
        {&m_topRight, GxRect(l + cw, 0, rw, t)},   {&m_left, GxRect(0, t, l, ch)},
        {&m_centre, GxRect(l, t, cw, ch)},         {&m_right, GxRect(l + cw, t, rw, ch)},
        {&m_bottomLeft, GxRect(0, t + ch, l, bh)}, {&m_bottom, GxRect(l, t + ch, cw, bh)},
        {&m_bottomRight, GxRect(l + cw, t + ch, rw, bh)},
    };
    if (!rotated) {
        for (Cut& cut : cuts) {
            GxRect bounds = cut.bounds;
            // Unrotated, the bounds just shift by the rectangle's origin: with origin (100, 200),
            // the top-right bound (60, 0, 30, 8) becomes (160, 200, 30, 8).
            bounds.origin.x += r.origin.x;
            bounds.origin.y += r.origin.y;
            *cut.part = newPart(texture, bounds, false);
        }
    } else {
        // The rectangle lies a quarter turn rotated in the texture: (x, y) of a bound maps to
        // (r.x + r.height - y, r.y + x).
        GxAffineTransform turn = GxAffineTransformMakeIdentity();
        turn = GxAffineTransformTranslate(turn, r.size.height + r.origin.x, r.origin.y);
        turn = GxAffineTransformRotate(turn, 1.57079633f);
        for (Cut& cut : cuts) {
            const GxRect box = GxRectApplyAffineTransform(cut.bounds, turn);
            // Only the rotated box's origin is kept; the size stays the bound's own, and the part
            // is marked rotated. Example: rectangle (100, 200, 90, 60) with top-left bound (0, 0,
            // 10, 8) maps to x 152..160 and y 200..210, giving (152, 200, 10, 8).
            const GxRect bounds(box.origin.x, box.origin.y, cut.bounds.size.width, cut.bounds.size.height);
            *cut.part = newPart(texture, bounds, true);
        }
    }

    // The centre is at z 0, the edges at 1 and the corners at 2, so corners draw over edges and
    // edges over the centre where they meet.
    m_scale9Image->addChild(m_centre, 0, kPosCentre);
    m_scale9Image->addChild(m_top, 1, kPosTop);
    m_scale9Image->addChild(m_bottom, 1, kPosBottom);
    m_scale9Image->addChild(m_left, 1, kPosLeft);
    m_scale9Image->addChild(m_right, 1, kPosRight);
    m_scale9Image->addChild(m_topLeft, 2, kPosTopLeft);
    m_scale9Image->addChild(m_topRight, 2, kPosTopRight);
    m_scale9Image->addChild(m_bottomLeft, 2, kPosBottomLeft);
    m_scale9Image->addChild(m_bottomRight, 2, kPosBottomRight);

    // The content size goes back to the rectangle's size, which marks the layout dirty;
    // setCapInsets restores the earlier size afterwards.
    setContentSize(r.size);
    addChild(m_scale9Image);

    // Only a re-cut passes the saved opacity and colour on; the first cut's parts keep their own
    // defaults.
    if (m_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    m_spritesGenerated = true;
    return true;
}

void GxScale9Sprite::setSpriteFrame(GxSpriteFrame* spriteFrame)
{
    // A null frame, or a frame without a texture, changes nothing.
    if (!spriteFrame || !spriteFrame->getTexture())
        return;
    GxSpriteBatchNode* batch = GxSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kPartCapacity);
    if (!batch)
        return;
    updateWithBatchNode(batch, spriteFrame->getRect(), spriteFrame->isRotated(), GxRectZero);
    // The inset fields go back to zero, matching the default thirds used for this cut.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

// Layout.

void GxScale9Sprite::setContentSize(const GxSize& size)
{
    GxNode::setContentSize(size);
    // Nothing moves yet: visit lays the parts out once before the next draw.
    m_positionsAreDirty = true;
}

void GxScale9Sprite::setPreferredSize(GxSize size)
{
    setContentSize(size);
    m_preferredSize = size;
}

void GxScale9Sprite::setCapInsets(GxRect capInsets)
{
    // A re-cut resets the content size to the rectangle's size, so the current size is saved and
    // put back.
    const GxSize contentSize = m_obContentSize;
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void GxScale9Sprite::updateCapInset()
{
    GxRect insets;
    // All four insets at zero give zero cap insets, so the cut falls back to the middle third.
    if (m_insetLeft == 0 && m_insetTop == 0 && m_insetRight == 0 && m_insetBottom == 0) {
        insets = GxRectZero;
    } else if (m_spriteFrameRotated) {
        insets = GxRect(m_insetBottom, m_insetLeft, m_spriteRect.size.width - m_insetRight - m_insetLeft,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    } else {
        // Example: a 90 by 60 rectangle with left 10, top 8, right 30 and bottom 12 gives (10, 8,
        // 50, 40); when rotated, the origin becomes (12, 10) with the same size.
        insets = GxRect(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

void GxScale9Sprite::setInsetLeft(float value)
{
    m_insetLeft = value;
    updateCapInset();
}

void GxScale9Sprite::setInsetTop(float value)
{
    m_insetTop = value;
    updateCapInset();
}

void GxScale9Sprite::setInsetRight(float value)
{
    m_insetRight = value;
    updateCapInset();
}

void GxScale9Sprite::setInsetBottom(float value)
{
    m_insetBottom = value;
    updateCapInset();
}

void GxScale9Sprite::updatePositions()
{
    // With no parts, as after init with no batch node, there is nothing to place.
    if (!(m_topLeft && m_topRight && m_bottomRight && m_bottomLeft && m_centre))
        return;
    const GxSize size = m_obContentSize;
    // The stretched width is the content width less both top corners' widths; the stretched height
    // is the content height less the top-left and bottom-right heights. Example: content 200 by
    // 100, corners 10 by 8 and 30 by 12, centre 50 by 40 give 160 by 80 and scales of 3.2 and 2.
    const float sizableWidth = size.width - m_topLeft->getContentSize().width - m_topRight->getContentSize().width;
    const float sizableHeight =
        size.height - m_topLeft->getContentSize().height - m_bottomRight->getContentSize().height;
    const float horizontalScale = sizableWidth / m_centre->getContentSize().width;
    const float verticalScale = sizableHeight / m_centre->getContentSize().height;
    m_centre->setScaleX(horizontalScale);
    m_centre->setScaleY(verticalScale);

    const float rescaledWidth = m_centre->getContentSize().width * horizontalScale;
    const float rescaledHeight = m_centre->getContentSize().height * verticalScale;
    const float leftWidth = m_bottomLeft->getContentSize().width;
    const float bottomHeight = m_bottomLeft->getContentSize().height;

    GxSprite* parts[] = {m_bottomLeft, m_bottomRight, m_topLeft, m_topRight, m_left,
                         m_right,      m_bottom,      m_top,     m_centre};
    for (GxSprite* part : parts)
        part->setAnchorPoint(GxPoint(0, 0));

    m_bottomLeft->setPosition(GxPoint(0, 0));
    // Continuing the example: bottom-right at (170, 0), top-left at (0, 92) and top-right at (170,
    // 92), filling 200 by 100.
    m_bottomRight->setPosition(GxPoint(leftWidth + rescaledWidth, 0));
    m_topLeft->setPosition(GxPoint(0, bottomHeight + rescaledHeight));
    m_topRight->setPosition(GxPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    m_left->setPosition(GxPoint(0, bottomHeight));
    m_left->setScaleY(verticalScale);
    m_right->setPosition(GxPoint(leftWidth + rescaledWidth, bottomHeight));
    m_right->setScaleY(verticalScale);
    m_bottom->setPosition(GxPoint(leftWidth, 0));
    m_bottom->setScaleX(horizontalScale);
    m_top->setPosition(GxPoint(leftWidth, bottomHeight + rescaledHeight));
    m_top->setScaleX(horizontalScale);
    m_centre->setPosition(GxPoint(leftWidth, bottomHeight));
}

void GxScale9Sprite::visit()
{
    // The layout runs at most once per change, before the children draw.
    if (m_positionsAreDirty) {
        updatePositions();
        m_positionsAreDirty = false;
    }
    GxNodeRGBA::visit();
}

// Colour.

void GxScale9Sprite::setOpacity(uint8_t opacity)
{
    // Stored for re-cuts, then set on the node and on each part.
    m_cOpacity = opacity;
    GxNodeRGBA::setOpacity(opacity);
    forEachPart(m_scale9Image, [opacity](GxRGBAProtocol* part) { part->setOpacity(opacity); });
}

void GxScale9Sprite::setColor(const gxColor3B& color)
{
    m_tColorUnmodified = color;
    GxNodeRGBA::setColor(color);
    forEachPart(m_scale9Image, [&color](GxRGBAProtocol* part) { part->setColor(color); });
}

void GxScale9Sprite::setOpacityModifyRGB(bool value)
{
    m_bOpacityModifyRGB = value;
    // The base node's flag is not touched; the value is kept here and on the parts.
    forEachPart(m_scale9Image, [value](GxRGBAProtocol* part) { part->setOpacityModifyRGB(value); });
}

bool GxScale9Sprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

}  // namespace extension
}  // namespace g2d
