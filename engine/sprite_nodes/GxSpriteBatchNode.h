// Draws every sprite below it in the node tree with one draw call. The sprites use the batch's
// one texture and keep their quads in the batch's texture atlas; the descendants array lists
// them in atlas-slot order (descendant i has atlas index i and its quad in slot i). Appending
// only adds a quad at the end; the next visit sorts the tree once and moves the quads into
// drawing order (a sprite's negative-z children before it, the others after it). The children
// are never visited: the batch draws them. Children and descendants must be sprites using the
// batch's texture. Main thread only.
#pragma once

#include <cstdint>

#include "engine/renderer/GxTypes.h"
#include "engine/scene/GxNode.h"
#include "engine/sprite_nodes/GxTextureProtocol.h"

namespace g2d {

class GxArray;
class GxSprite;
class GxTexture2D;
class GxTextureAtlas;

// Capacity of a batch asked for 0 quads.
const uint32_t kGxDefaultSpriteBatchCapacity = 29;

class GxSpriteBatchNode : public GxNode, public GxTextureProtocol {
public:
    GxSpriteBatchNode();
    ~GxSpriteBatchNode() override;

    // Capacity 0 means 29. Never null.
    static GxSpriteBatchNode* createWithTexture(GxTexture2D* texture, uint32_t capacity);
    // Null when the texture cache cannot load the image.
    static GxSpriteBatchNode* createWithFile(const char* fileName, uint32_t capacity);
    bool initWithTexture(GxTexture2D* texture, uint32_t capacity);
    // False when the texture cache cannot load the image.
    bool initWithFile(const char* fileName, uint32_t capacity);
    // An empty texture.
    bool init() override;

    GxTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    GxArray* getDescendants() { return m_pobDescendants; }

    // Joins the sprite and its subtree: quads appended in pre-order.
    void appendChild(GxSprite* sprite);
    // Takes the sprite and its subtree out: each becomes standalone, later slots move down.
    void removeSpriteFromAtlas(GxSprite* sprite);
    // To (capacity + 1) × 4 / 3 quads.
    void increaseAtlasCapacity();
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }
    // Writes the sprite's quad into the slot the caller chose, growing the atlas as needed; the
    // sprite is batched there but joins neither the children nor the descendants. The batch
    // holds such a sprite until it is taken out or the batch goes, so it never writes into a
    // freed atlas. An index past the 16,384 quads that 16-bit vertex indices reach is refused.
    void updateQuadFromSprite(GxSprite* sprite, uint32_t index);

    void addChild(GxNode* child) override;
    void addChild(GxNode* child, int zOrder) override;
    void addChild(GxNode* child, int zOrder, int tag) override;
    using GxNode::removeChild;
    void removeChild(GxNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GxNode* child, int zOrder) override;
    // Sorts the tree and re-numbers the atlas into drawing order.
    void sortAllChildren() override;
    void visit() override;
    // Updates the dirty quads and draws every quad with one call; nothing for an empty atlas.
    void draw() override;

    GxTexture2D* getTexture() override;
    void setTexture(GxTexture2D* texture) override;
    void setBlendFunc(_gxBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    _gxBlendFunc getBlendFunc() override { return m_blendFunc; }

protected:
    // Without premultiplied alpha the blend becomes (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    void updateBlendFunc();
    // Gives the sprite (and its subtree, in drawing order) the next slots. A descendant whose
    // atlas index names another position (updateQuadFromSprite moved it) moves from where it is.
    void updateAtlasIndex(GxSprite* sprite, uint32_t* currentIndex);
    void swap(uint32_t oldIndex, uint32_t newIndex);

    GxTextureAtlas* m_pobTextureAtlas;  // owned
    _gxBlendFunc m_blendFunc;
    GxArray* m_pobDescendants;  // owned
    GxArray* m_pobPlacedSprites;  // owned, made on first use: sprites of updateQuadFromSprite
};

}  // namespace g2d
