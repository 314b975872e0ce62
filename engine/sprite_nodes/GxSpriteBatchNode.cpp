/*
 * Collects sprites into one texture atlas and draws them with a single call. appendChild gives a
 * joining sprite and its subtree slots at the end of both the atlas and the descendants array.
 * removeSpriteFromAtlas takes them out and moves later slots down. updateQuadFromSprite writes a
 * sprite into a slot the caller picks. On each visit, if the reorder flag is set, the tree is
 * re-sorted and updateAtlasIndex and swap renumber the slots into drawing order; draw then lets
 * every dirty sprite rewrite its quad before the atlas is drawn. Throughout, each descendant's
 * atlas index is kept equal to its position in the descendants array.
 */
#include "engine/sprite_nodes/GxSpriteBatchNode.h"

#include "engine/base/GxArray.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxGridBase.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

namespace {

// Vertex indices are 16 bits: four vertices a quad reach 16,384 quads.
const uint32_t kMaxDrawableQuads = 65536 / 4;

// Every sprite of the array goes on standalone.
void detachAll(GxArray* sprites)
{
    // A batch that never placed a sprite has no placed-sprites array, so null is passed here and
    // ignored.
    if (!sprites)
        return;
    for (uint32_t i = 0; i < sprites->count(); ++i)
        static_cast<GxSprite*>(sprites->objectAtIndex(i))->setBatchNode(nullptr);
}

}  // namespace

// Starts with the premultiplied-alpha blend; the arrays stay null until initWithTexture.
GxSpriteBatchNode::GxSpriteBatchNode()
    : m_pobTextureAtlas(nullptr),
      m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_pobDescendants(nullptr),
      m_pobPlacedSprites(nullptr)
{
}

GxSpriteBatchNode::~GxSpriteBatchNode()
{
    // A sprite that outlives its batch (held by an action, say) must not write into the atlas
    // freed here: it goes on standalone.
    detachAll(m_pobDescendants);
    detachAll(m_pobPlacedSprites);
    // Detaching comes before these releases because releasing an array can free the sprites it
    // held.
    if (m_pobDescendants)
        m_pobDescendants->release();
    if (m_pobPlacedSprites)
        m_pobPlacedSprites->release();
    if (m_pobTextureAtlas)
        m_pobTextureAtlas->release();
}

GxSpriteBatchNode* GxSpriteBatchNode::createWithTexture(GxTexture2D* texture, uint32_t capacity)
{
    GxSpriteBatchNode* batch = new GxSpriteBatchNode();
    batch->initWithTexture(texture, capacity);
    batch->autorelease();
    return batch;
}

GxSpriteBatchNode* GxSpriteBatchNode::createWithFile(const char* fileName, uint32_t capacity)
{
    GxSpriteBatchNode* batch = new GxSpriteBatchNode();
    // A failed load deletes the object outright instead of autoreleasing it.
    if (!batch->initWithFile(fileName, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool GxSpriteBatchNode::initWithTexture(GxTexture2D* texture, uint32_t capacity)
{
    // Each init starts again from the premultiplied blend. A texture without premultiplied alpha
    // then switches it in updateBlendFunc, and one with it keeps this pair.
    m_blendFunc.src = GL_ONE;
    m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    if (capacity == 0)
        capacity = kGxDefaultSpriteBatchCapacity;
    m_pobTextureAtlas = new GxTextureAtlas();
    m_pobTextureAtlas->initWithTexture(texture, capacity);
    updateBlendFunc();
    // The children and descendants arrays start with the same capacity as the atlas.
    m_pChildren = GxArray::createWithCapacity(capacity);
    m_pChildren->retain();
    m_pobDescendants = GxArray::createWithCapacity(capacity);
    m_pobDescendants->retain();
    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTextureColor));
    return true;
}

bool GxSpriteBatchNode::initWithFile(const char* fileName, uint32_t capacity)
{
    GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(fileName);
    if (!texture)
        return false;
    return initWithTexture(texture, capacity);
}

bool GxSpriteBatchNode::init()
{
    GxTexture2D* texture = new GxTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

GxTexture2D* GxSpriteBatchNode::getTexture()
{
    return m_pobTextureAtlas->getTexture();
}

void GxSpriteBatchNode::setTexture(GxTexture2D* texture)
{
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

void GxSpriteBatchNode::updateBlendFunc()
{
    GxTexture2D* texture = m_pobTextureAtlas->getTexture();
    // A premultiplied texture leaves the pair untouched, including a pair set through
    // setBlendFunc.
    if (!texture || !texture->hasPremultipliedAlpha()) {
        m_blendFunc.src = GL_SRC_ALPHA;
        m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void GxSpriteBatchNode::increaseAtlasCapacity()
{
    // Grows by about a third: capacity 29 gives (30 × 4) / 3 = 40, and capacity 0 gives 1 because
    // the + 1 keeps the growth above zero.
    const uint32_t quantity = (m_pobTextureAtlas->getCapacity() + 1) * 4 / 3;
    m_pobTextureAtlas->resizeCapacity(quantity);
}

void GxSpriteBatchNode::appendChild(GxSprite* sprite)
{
    // Marks the batch for sorting and renumbering on the next visit; until then the sprite sits in
    // the last slot whatever its z.
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // The atlas is grown before the insert whenever every slot is in use.
    if (m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity())
        increaseAtlasCapacity();

    m_pobDescendants->addObject(sprite);
    // The sprite's atlas index is its new last position in descendants, so index and position stay
    // equal; with 5 descendants before the add, the sprite gets index 5.
    const uint32_t index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    // The quad copied now may be out of date; the dirty flag set above makes draw recompute it.
    const _gxTexturedQuad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    // Children follow recursively, so a subtree lands in pre-order: the parent, then each child's
    // whole subtree.
    if (GxArray* children = sprite->getChildren()) {
        for (uint32_t i = 0; i < children->count(); ++i)
            appendChild(static_cast<GxSprite*>(children->objectAtIndex(i)));
    }
}

void GxSpriteBatchNode::updateQuadFromSprite(GxSprite* sprite, uint32_t index)
{
    // A null sprite, or an index at or past 16,384, returns without any change.
    if (!sprite || index >= kMaxDrawableQuads)
        return;
    // Loops until the slot lies inside the capacity and a free slot remains; index 50 with
    // capacity 29 grows 29 to 40, then to 54.
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity()) {
        const uint32_t before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() <= before)
            return;  // the atlas could not grow
    }
    // Only a sprite that is not among the descendants is recorded, and only once, so the batch can
    // detach it later.
    if (m_pobDescendants->indexOfObject(sprite) == GX_INVALID_INDEX) {
        if (!m_pobPlacedSprites) {
            m_pobPlacedSprites = GxArray::create();
            m_pobPlacedSprites->retain();
        }
        if (m_pobPlacedSprites->indexOfObject(sprite) == GX_INVALID_INDEX)
            m_pobPlacedSprites->addObject(sprite);
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    // Called straight away so the quad reaches its slot now rather than at the next draw.
    sprite->updateTransform();
}

void GxSpriteBatchNode::removeSpriteFromAtlas(GxSprite* sprite)
{
    // Held until its subtree is out as well: the descendants may hold the last reference.
    sprite->retain();
    // The sprite's quad is removed from the slot its atlas index records.
    m_pobTextureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);
    if (m_pobPlacedSprites)
        m_pobPlacedSprites->removeObject(sprite);

    const uint32_t index = m_pobDescendants->indexOfObject(sprite);
    if (index != GX_INVALID_INDEX) {
        m_pobDescendants->removeObjectAtIndex(index);
        // Every later descendant's index drops by one to match its new position; removing position
        // 3 of 6 turns indices 4 and 5 into 3 and 4.
        for (uint32_t i = index; i < m_pobDescendants->count(); ++i) {
            GxSprite* later = static_cast<GxSprite*>(m_pobDescendants->objectAtIndex(i));
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
    }

    // Children are removed after the parent, each using the index the loop above already lowered.
    if (GxArray* children = sprite->getChildren()) {
        for (uint32_t i = 0; i < children->count(); ++i)
            removeSpriteFromAtlas(static_cast<GxSprite*>(children->objectAtIndex(i)));
    }
    sprite->release();
}

void GxSpriteBatchNode::addChild(GxNode* child)
{
    // The child's own z and tag are kept.
    addChild(child, child->getZOrder(), child->getTag());
}

void GxSpriteBatchNode::addChild(GxNode* child, int zOrder)
{
    addChild(child, zOrder, child->getTag());
}

void GxSpriteBatchNode::addChild(GxNode* child, int zOrder, int tag)
{
    // The base class takes the node into the tree before the sprite and its subtree join the
    // atlas.
    GxNode::addChild(child, zOrder, tag);
    appendChild(static_cast<GxSprite*>(child));
}

void GxSpriteBatchNode::removeChild(GxNode* child, bool cleanup)
{
    if (!child)
        return;
    // Leaves the atlas while the tree still holds it, before the base class may release it.
    removeSpriteFromAtlas(static_cast<GxSprite*>(child));
    GxNode::removeChild(child, cleanup);
}

void GxSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every sprite goes standalone before the tree drops its references; then the arrays and all
    // quads are emptied.
    detachAll(m_pobDescendants);
    detachAll(m_pobPlacedSprites);
    GxNode::removeAllChildrenWithCleanup(cleanup);
    m_pobDescendants->removeAllObjects();
    if (m_pobPlacedSprites)
        m_pobPlacedSprites->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void GxSpriteBatchNode::reorderChild(GxNode* child, int zOrder)
{
    // An unchanged z returns before the base reorder.
    if (zOrder == child->getZOrder())
        return;
    GxNode::reorderChild(child, zOrder);
}

void GxSpriteBatchNode::sortAllChildren()
{
    // Nothing is done unless the reorder flag is set.
    if (!m_bReorderChildDirty)
        return;
    if (m_pChildren && m_pChildren->count() > 0) {
        GxNode::sortAllChildren();
        const uint32_t count = m_pChildren->count();
        // Each child's subtree is sorted before numbering, because updateAtlasIndex walks children
        // in their sorted order.
        for (uint32_t i = 0; i < count; ++i)
            static_cast<GxNode*>(m_pChildren->objectAtIndex(i))->sortAllChildren();
        // Numbering restarts at slot 0 and runs through the children in order, each child taking
        // its whole subtree.
        uint32_t index = 0;
        for (uint32_t i = 0; i < count; ++i)
            updateAtlasIndex(static_cast<GxSprite*>(m_pChildren->objectAtIndex(i)), &index);
    }
    m_bReorderChildDirty = false;
}

void GxSpriteBatchNode::updateAtlasIndex(GxSprite* sprite, uint32_t* currentIndex)
{
    // Moves one sprite into the next slot. Its index is set first, then swap sends whatever
    // occupied that slot, quad included, back to where the sprite was.
    auto assign = [this, currentIndex](GxSprite* s) {
        uint32_t oldIndex = s->getAtlasIndex();
        // The swap moves descendants by position: one placed elsewhere moves from its position.
        if (oldIndex >= m_pobDescendants->count() || m_pobDescendants->objectAtIndex(oldIndex) != s)
            oldIndex = m_pobDescendants->indexOfObject(s);
        s->setAtlasIndex(*currentIndex);
        s->setOrderOfArrival(0);
        if (oldIndex != *currentIndex)
            swap(oldIndex, *currentIndex);
        ++*currentIndex;
    };

    GxArray* children = sprite->getChildren();
    const uint32_t count = children ? children->count() : 0;
    // A sprite without children simply takes the next slot.
    if (count == 0) {
        assign(sprite);
        return;
    }
    bool assigned = false;
    // Children are sorted by z, so a non-negative first child means all of them are, and the
    // sprite goes before them.
    if (static_cast<GxNode*>(children->objectAtIndex(0))->getZOrder() >= 0) {
        assign(sprite);
        assigned = true;
    }
    // Otherwise the sprite goes just before its first child with z 0 or more. With children at z
    // -1 and 2, child -1 gets slot n, the sprite n + 1 and child 2 n + 2.
    for (uint32_t i = 0; i < count; ++i) {
        GxSprite* child = static_cast<GxSprite*>(children->objectAtIndex(i));
        if (!assigned && child->getZOrder() >= 0) {
            assign(sprite);
            assigned = true;
        }
        updateAtlasIndex(child, currentIndex);
    }
    // If every child has a negative z, the sprite comes after all of them.
    if (!assigned)
        assign(sprite);
}

void GxSpriteBatchNode::swap(uint32_t oldIndex, uint32_t newIndex)
{
    // Indices come from the sprites; one that names no descendant (or no quad) is not followed.
    const uint32_t count = m_pobDescendants->count();
    if (oldIndex >= count || newIndex >= count)
        return;
    GxSprite* atNew = static_cast<GxSprite*>(m_pobDescendants->objectAtIndex(newIndex));
    // The sprite displaced from newIndex is given its new slot; the caller has already set the
    // moving sprite's index.
    atNew->setAtlasIndex(oldIndex);
    m_pobDescendants->exchangeObjectAtIndex(oldIndex, newIndex);
    const uint32_t quads = m_pobTextureAtlas->getTotalQuads();
    // Quads are exchanged only when both slots hold one.
    if (oldIndex < quads && newIndex < quads) {
        _gxTexturedQuad* q = m_pobTextureAtlas->getQuads();
        const _gxTexturedQuad kept = q[oldIndex];
        q[oldIndex] = q[newIndex];
        q[newIndex] = kept;
    }
}

void GxSpriteBatchNode::visit()
{
    if (!m_bVisible)
        return;
    mxGLPushMatrix();
    // With an active grid, drawing runs between the grid's before and after hooks, with the
    // ancestors' transforms applied.
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    // Sorting comes before draw so the atlas is in drawing order; the children are never visited,
    // because their quads are drawn from the atlas.
    sortAllChildren();
    transform();
    draw();
    if (gridActive)
        m_pGrid->afterDraw(this);
    mxGLPopMatrix();
    setOrderOfArrival(0);
}

void GxSpriteBatchNode::draw()
{
    // Also nothing is drawn without a shader program.
    if (m_pobTextureAtlas->getTotalQuads() == 0 || !m_pShaderProgram)
        return;
    glStateEnable(m_glServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    // Every dirty quad is recomputed and written to its slot; children after their parent.
    GxNode::updateTransform();
    // The blend is set after the quads are updated, right before the single draw call.
    glStateBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

}  // namespace g2d
