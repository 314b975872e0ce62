// The sprite batch node: atlas growth, the slots of a tree in drawing order after a visit,
// removal of subtrees, reordering, hiding, colour changes before a slot exists, one draw call
// for all quads, and sprites that outlive their batch.
#include <cstring>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "tests/engine/renderer/GLCallRecorder.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

using g2d::GxPoint;
using g2d::GxRect;
using g2d::GxSprite;
using g2d::GxSpriteBatchNode;
using namespace spritetest;

namespace {

class BatchTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        tex = plainTexture(16, 16);
        batch = GxSpriteBatchNode::createWithTexture(tex, 0);
    }
    GxSprite* sprite()
    {
        GxSprite* s = GxSprite::createWithTexture(tex);
        s->setAnchorPoint(GxPoint(0, 0));
        return s;
    }
    g2d::GxTextureAtlas* atlas() { return batch->getTextureAtlas(); }
    // Each sprite's quad is the one in its slot.
    void expectSlotsHoldTheQuads(std::initializer_list<GxSprite*> sprites)
    {
        for (GxSprite* s : sprites) {
            ASSERT_LT(s->getAtlasIndex(), atlas()->getTotalQuads());
            const g2d::_gxTexturedQuad inAtlas = atlas()->getQuads()[s->getAtlasIndex()];
            const g2d::_gxTexturedQuad own = s->getQuad();
            EXPECT_EQ(std::memcmp(&inAtlas, &own, sizeof own), 0) << "slot " << s->getAtlasIndex();
        }
    }
    std::vector<uint32_t> indices(std::initializer_list<GxSprite*> sprites)
    {
        std::vector<uint32_t> out;
        for (GxSprite* s : sprites) out.push_back(s->getAtlasIndex());
        return out;
    }

    g2d::GxTexture2D* tex = nullptr;
    GxSpriteBatchNode* batch = nullptr;
};

TEST_F(BatchTest, CapacityZeroGives29AndThe30thSpriteGrowsItTo40)
{
    EXPECT_EQ(atlas()->getCapacity(), 29u);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite());
    EXPECT_EQ(atlas()->getCapacity(), 29u);
    batch->addChild(sprite());
    EXPECT_EQ(atlas()->getCapacity(), 40u);
    EXPECT_EQ(atlas()->getTotalQuads(), 30u);
    EXPECT_EQ(batch->getDescendants()->count(), 30u);
}

TEST_F(BatchTest, EmptyBatchMakesNoGLCall)
{
    gltest::GLCallRecorder recorder(true);
    const uint32_t before = g2d::g_drawCallCount;
    batch->visit();
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(g2d::g_drawCallCount, before);
}

TEST_F(BatchTest, ChildrenTakeTheSlotsAroundTheirParentAfterAVisit)
{
    GxSprite* first = sprite();
    GxSprite* parent = sprite();
    GxSprite* below = sprite();
    GxSprite* above = sprite();
    batch->addChild(first);
    batch->addChild(parent);
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    // Appended in order of addition until the next visit.
    EXPECT_EQ(indices({first, parent, above, below}), (std::vector<uint32_t>{0, 1, 2, 3}));
    batch->visit();
    EXPECT_EQ(indices({first, below, parent, above}), (std::vector<uint32_t>{0, 1, 2, 3}));
    for (GxSprite* s : {first, parent, below, above}) EXPECT_EQ(s->getOrderOfArrival(), 0u);
    expectSlotsHoldTheQuads({first, parent, below, above});
    // Equal z orders keep their order of arrival.
    GxSprite* a = sprite();
    GxSprite* b = sprite();
    GxSprite* c = sprite();
    for (GxSprite* s : {a, b, c}) above->addChild(s, 2);
    batch->visit();
    EXPECT_EQ(indices({above, a, b, c}), (std::vector<uint32_t>{3, 4, 5, 6}));
}

TEST_F(BatchTest, QuadsAreInTheBatchSpace)
{
    GxSprite* parent = sprite();
    parent->setPosition(GxPoint(10, 10));
    GxSprite* child = sprite();
    child->setPosition(GxPoint(2, 3));
    batch->addChild(parent);
    parent->addChild(child);
    batch->visit();
    EXPECT_FLOAT_EQ(child->getQuad().bl.vertices.x, 12);
    EXPECT_FLOAT_EQ(child->getQuad().bl.vertices.y, 13);
    EXPECT_FLOAT_EQ(child->getQuad().tr.vertices.x, 28);
    // Moving the parent moves the child's quad at the next update.
    parent->setPosition(GxPoint(20, 10));
    batch->visit();
    EXPECT_FLOAT_EQ(child->getQuad().bl.vertices.x, 22);
    expectSlotsHoldTheQuads({parent, child});
}

TEST_F(BatchTest, RemovingASpriteWithTwoChildrenRemovesThreeQuads)
{
    GxSprite* before = sprite();
    GxSprite* parent = sprite();
    GxSprite* after1 = sprite();
    GxSprite* after2 = sprite();
    batch->addChild(before);
    batch->addChild(parent);
    GxSprite* c1 = sprite();
    GxSprite* c2 = sprite();
    parent->addChild(c1);
    parent->addChild(c2);
    batch->addChild(after1);
    batch->addChild(after2);
    batch->visit();
    EXPECT_EQ(indices({before, parent, c1, c2, after1, after2}), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));

    parent->retain();
    batch->removeChild(parent, true);
    EXPECT_EQ(atlas()->getTotalQuads(), 3u);
    EXPECT_EQ(indices({before, after1, after2}), (std::vector<uint32_t>{0, 1, 2}));
    for (GxSprite* s : {parent, c1, c2}) {
        EXPECT_EQ(s->getAtlasIndex(), g2d::kGxSpriteIndexNotInitialized);
        EXPECT_EQ(s->getBatchNode(), nullptr);
    }
    // Back in local space: the quad starts at the offset position.
    EXPECT_FLOAT_EQ(c1->getQuad().bl.vertices.x, 0);
    parent->release();
    batch->visit();
    expectSlotsHoldTheQuads({before, after1, after2});
}

TEST_F(BatchTest, ReorderWithTheSameZChangesNothing)
{
    GxSprite* a = sprite();
    GxSprite* b = sprite();
    batch->addChild(a, 1);
    batch->addChild(b, 2);
    batch->visit();
    batch->reorderChild(a, 1);
    EXPECT_EQ(a->getOrderOfArrival(), 0u);
    batch->visit();
    EXPECT_EQ(indices({a, b}), (std::vector<uint32_t>{0, 1}));
    batch->reorderChild(a, 3);
    batch->visit();
    EXPECT_EQ(indices({b, a}), (std::vector<uint32_t>{0, 1}));
    expectSlotsHoldTheQuads({a, b});
    // A batched sprite reorders its children the same way.
    GxSprite* c1 = sprite();
    GxSprite* c2 = sprite();
    a->addChild(c1, 1);
    a->addChild(c2, 2);
    batch->visit();
    a->reorderChild(c1, 1);
    EXPECT_EQ(c1->getOrderOfArrival(), 0u);
    a->reorderChild(c1, -1);
    batch->visit();
    EXPECT_EQ(indices({b, c1, a, c2}), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(BatchTest, RemoveAllChildrenLeavesEveryDescendantStandalone)
{
    GxSprite* a = sprite();
    GxSprite* child = sprite();
    batch->addChild(a);
    a->addChild(child);
    a->retain();
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(atlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    for (GxSprite* s : {a, child}) {
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getAtlasIndex(), g2d::kGxSpriteIndexNotInitialized);
    }
    a->release();
}

TEST_F(BatchTest, HiddenSpritesCollapseAndComeBackWhenShown)
{
    GxSprite* parent = sprite();
    GxSprite* child = sprite();
    batch->addChild(parent);
    parent->addChild(child);
    batch->visit();
    const g2d::_gxTexturedQuad shown = child->getQuad();
    auto collapsed = [](const g2d::_gxTexturedQuad& q) {
        for (const g2d::_gxTexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br})
            if (v->vertices.x != 0 || v->vertices.y != 0 || v->vertices.z != 0) return false;
        return true;
    };
    parent->setVisible(false);
    batch->visit();
    EXPECT_TRUE(collapsed(atlas()->getQuads()[parent->getAtlasIndex()]));
    EXPECT_TRUE(collapsed(atlas()->getQuads()[child->getAtlasIndex()]));
    parent->setVisible(true);
    batch->visit();
    EXPECT_EQ(std::memcmp(&atlas()->getQuads()[child->getAtlasIndex()], &shown, sizeof shown), 0);
    child->setVisible(false);
    batch->visit();
    EXPECT_TRUE(collapsed(atlas()->getQuads()[child->getAtlasIndex()]));
    EXPECT_FALSE(collapsed(atlas()->getQuads()[parent->getAtlasIndex()]));
}

TEST_F(BatchTest, ColourChangeWithoutASlotOnlyMarksDirty)
{
    GxSprite* s = sprite();
    s->setBatchNode(batch);
    ASSERT_EQ(s->getAtlasIndex(), g2d::kGxSpriteIndexNotInitialized);
    s->setDirty(false);
    s->setColor({1, 2, 3});
    EXPECT_TRUE(s->isDirty());
    EXPECT_EQ(atlas()->getTotalQuads(), 0u);
    s->setBatchNode(nullptr);
    // With a slot the colour reaches the atlas at once.
    GxSprite* slotted = sprite();
    batch->addChild(slotted);
    slotted->setOpacity(7);
    EXPECT_EQ(atlas()->getQuads()[0].tl.colors.a, 7);
}

TEST_F(BatchTest, BlendFollowsTheTexturesAlpha)
{
    EXPECT_EQ(batch->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    GxSpriteBatchNode* premultiplied = GxSpriteBatchNode::createWithTexture(plainTexture(4, 4, true), 4);
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(premultiplied->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(GxSpriteBatchNode::createWithFile(dir.file("missing.png").c_str(), 0), nullptr);
}

TEST_F(BatchTest, AllSpritesDrawInOneCall)
{
    tex = texture(4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
    batch = GxSpriteBatchNode::createWithTexture(tex, 0);
    const GxPoint places[] = {GxPoint(4, 4), GxPoint(40, 8), GxPoint(20, 44)};
    for (const GxPoint& p : places) {
        GxSprite* s = sprite();
        s->setPosition(p);
        s->setScale(4);
        batch->addChild(s);
    }
    const uint32_t before = g2d::g_drawCallCount;
    batch->visit();
    EXPECT_EQ(g2d::g_drawCallCount - before, 1u);
    for (const GxPoint& p : places) EXPECT_EQ(pixel(int(p.x) + 8, int(p.y) + 8), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(60, 60)[3], 0);
}

TEST_F(BatchTest, ReindexingStaysWithinTheDescendants)
{
    GxSprite* a = sprite();
    GxSprite* b = sprite();
    batch->addChild(a);
    batch->addChild(b);
    // Indices that name no descendant are not followed.
    a->setAtlasIndex(1000);
    b->setAtlasIndex(g2d::kGxSpriteIndexNotInitialized - 1);
    batch->reorderChild(a, 5);
    batch->visit();
    EXPECT_EQ(batch->getDescendants()->count(), 2u);
    // Removing a sprite that was never in the batch touches no slot.
    GxSprite* stranger = sprite();
    batch->removeSpriteFromAtlas(stranger);
    EXPECT_EQ(atlas()->getTotalQuads(), 2u);
}

// A sprite's quad placed at a slot its caller chose: the atlas grows to reach it, the sprite is
// batched there without joining the children or the descendants, and the batch lets it go
// standalone when the batch goes. Slots that 16-bit vertex indices cannot draw are refused.
TEST_F(BatchTest, UpdateQuadFromSpritePlacesTheQuadAtTheChosenSlot)
{
    GxSprite* a = sprite();
    GxSprite* b = sprite();
    batch->addChild(a);
    batch->addChild(b);
    batch->visit();
    GxSprite* placed = sprite();
    placed->setPosition(GxPoint(5, 7));
    placed->retain();
    batch->updateQuadFromSprite(placed, 40);
    EXPECT_EQ(atlas()->getCapacity(), 54u);  // 29, 40, then 54 to hold slot 40
    EXPECT_EQ(atlas()->getTotalQuads(), 41u);
    EXPECT_EQ(placed->getBatchNode(), batch);
    EXPECT_EQ(placed->getAtlasIndex(), 40u);
    EXPECT_FALSE(placed->isDirty());
    expectSlotsHoldTheQuads({a, b, placed});
    // In the batch's space: the anchor is the bottom left corner.
    EXPECT_FLOAT_EQ(placed->getQuad().bl.vertices.x, 5);
    EXPECT_FLOAT_EQ(placed->getQuad().bl.vertices.y, 7);
    EXPECT_EQ(batch->getDescendants()->count(), 2u);
    EXPECT_EQ(batch->getChildrenCount(), 2u);
    // A visit re-indexes only the descendants.
    batch->reorderBatch(true);
    batch->visit();
    EXPECT_EQ(indices({a, b, placed}), (std::vector<uint32_t>{0, 1, 40}));

    GxSprite* far = sprite();
    batch->updateQuadFromSprite(far, 65536 / 4);
    EXPECT_EQ(far->getBatchNode(), nullptr);
    EXPECT_EQ(atlas()->getCapacity(), 54u);

    // The batch goes (it is autoreleased): the placed sprite must not write into its atlas.
    drainPool();
    EXPECT_EQ(placed->getBatchNode(), nullptr);
    placed->setOpacity(10);
    EXPECT_EQ(placed->getQuad().tl.colors.a, 10);
    placed->release();
}

// A descendant that updateQuadFromSprite gave another slot is re-numbered from the position it
// holds among the descendants, so every descendant's index is its position again.
TEST_F(BatchTest, DescendantPlacedInAnotherSlotIsReindexedFromItsPosition)
{
    GxSprite* a = sprite();
    GxSprite* b = sprite();
    GxSprite* c = sprite();
    for (GxSprite* s : {a, b, c})
        batch->addChild(s);
    batch->visit();
    batch->updateQuadFromSprite(a, 2);
    EXPECT_EQ(atlas()->getTotalQuads(), 3u);
    EXPECT_EQ(batch->getDescendants()->count(), 3u);
    batch->reorderBatch(true);
    batch->visit();
    EXPECT_EQ(indices({a, b, c}), (std::vector<uint32_t>{0, 1, 2}));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<GxSprite*>(batch->getDescendants()->objectAtIndex(i))->getAtlasIndex(), i);
    expectSlotsHoldTheQuads({a, b});
}

TEST_F(BatchTest, SpriteOutlivingItsBatchGoesOnStandalone)
{
    GxSprite* s = sprite();
    s->retain();
    {
        GxSpriteBatchNode* own = GxSpriteBatchNode::createWithTexture(tex, 0);
        own->addChild(s);
        drainPool();  // the batch goes
    }
    EXPECT_EQ(s->getBatchNode(), nullptr);
    s->setOpacity(10);  // would write into the freed atlas
    EXPECT_EQ(s->getQuad().tl.colors.a, 10);
    s->release();
}

}  // namespace
