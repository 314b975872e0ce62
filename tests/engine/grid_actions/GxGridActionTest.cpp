// The grid action base: the reuse rule that decides whether a start installs a new grid or takes
// over the one the node has, the stop and reuse actions, the mesh accessors' limits, copies and
// reverses, and the amplitude wrappers' timing.
#include <typeinfo>
#include <vector>

#include "engine/actions/GxAccelAmplitude.h"
#include "engine/actions/GxAccelDeccelAmplitude.h"
#include "engine/actions/GxDeccelAmplitude.h"
#include "engine/actions/GxGrid3DAction.h"
#include "engine/actions/GxReuseGrid.h"
#include "engine/actions/GxReverseTime.h"
#include "engine/actions/GxStopGrid.h"
#include "engine/renderer/GxGrid3D.h"
#include "tests/engine/grid_actions/GridActionFixture.h"

using namespace gridtest;
using g2d::GxTiledGrid3D;
using g2d::GxTiledGrid3DAction;

namespace {

// Lifts every tile's corners by t above where the reference mesh has them.
class LiftTiles : public GxTiledGrid3DAction {
public:
    static LiftTiles* create(const GxSize& size)
    {
        LiftTiles* action = new LiftTiles();
        action->initWithDuration(1.0f, size);
        action->autorelease();
        return action;
    }
    g2d::GxObject* copyWithZone(g2d::GxZone* zone) override
    {
        LiftTiles* copy = new LiftTiles();
        g2d::GxZone own(copy);
        GxTiledGrid3DAction::copyWithZone(&own);
        return copy;
    }
    void update(float t) override
    {
        for (int i = 0; i < m_sGridSize.width; ++i)
            for (int j = 0; j < m_sGridSize.height; ++j) {
                const GxPoint p{float(i), float(j)};
                _gxQuad3 q = originalTile(p);
                for (g2d::_gxVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr})
                    v->z += t;
                setTile(p, q);
            }
    }
};

// A progress recorder for the wrappers.
class Progress : public g2d::GxActionInterval {
public:
    static Progress* create(float duration)
    {
        Progress* action = new Progress();
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    void update(float t) override { seen.push_back(t); }
    std::vector<float> seen;
};

using GridReuseTest = GridActionTest;

TEST_F(GridReuseTest, EffectsInstallFreshGridsUnlessAReuseRanBetween)
{
    const GxSize size(4, 3);
    run(LiftTiles::create(size), 1.0f);
    GxTiledGrid3D* first = tiles();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(first->getGridSize().width, 4);
    EXPECT_EQ(first->getGridSize().height, 3);
    EXPECT_EQ(first->tile(GxPoint(2, 1)).tr.z, 1.0f);

    // Without a reuse: a new grid, flat; the old one switched off.
    first->retain();
    LiftTiles* second = LiftTiles::create(size);
    second->startWithTarget(target);
    EXPECT_NE(tiles(), first);
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(tiles()->isActive());
    EXPECT_EQ(tiles()->originalTile(GxPoint(2, 1)).tr.z, 0.0f);
    first->release();

    // With a reuse of 1: the same grid, its moved mesh as the reference, the count back to 0.
    second->update(0.5f);
    GxTiledGrid3D* grid = tiles();
    run(g2d::GxReuseGrid::create(1), 1.0f);
    EXPECT_EQ(grid->getReuseGrid(), 1);
    LiftTiles* third = LiftTiles::create(size);
    third->startWithTarget(target);
    EXPECT_EQ(tiles(), grid);
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(grid->originalTile(GxPoint(2, 1)).tr.z, 0.5f);
    third->update(0.25f);
    EXPECT_EQ(grid->tile(GxPoint(3, 2)).bl.z, 0.75f);
}

TEST_F(GridReuseTest, ReuseAndStopActOnlyOnAnActiveGrid)
{
    // No grid: nothing happens.
    run(g2d::GxReuseGrid::create(2), 1.0f);
    run(g2d::GxStopGrid::create(), 1.0f);
    EXPECT_EQ(target->getGrid(), nullptr);

    run(LiftTiles::create(GxSize(2, 2)), 1.0f);
    GxTiledGrid3D* grid = tiles();
    ASSERT_NE(grid, nullptr);
    run(g2d::GxReuseGrid::create(2), 1.0f);
    EXPECT_EQ(grid->getReuseGrid(), 2);

    // Stop: attached, inactive; a reuse then changes nothing.
    grid->setReuseGrid(0);
    run(g2d::GxStopGrid::create(), 1.0f);
    EXPECT_EQ(tiles(), grid);
    EXPECT_FALSE(grid->isActive());
    run(g2d::GxReuseGrid::create(1), 1.0f);
    EXPECT_EQ(grid->getReuseGrid(), 0);
    // The next effect replaces it.
    run(LiftTiles::create(GxSize(2, 2)), 0.0f);
    EXPECT_NE(tiles(), grid);
    EXPECT_TRUE(tiles()->isActive());
}

// A marked grid that the effect cannot work on (switched off, another size, the vertex kind) is
// replaced by a fresh grid of the effect's own, instead of being kept for an effect that would
// index outside it.
TEST_F(GridReuseTest, MarkedGridOfAnotherStateSizeOrKindIsReplaced)
{
    struct Case {
        const char* name;
        bool active;
        GxSize size;
        bool vertexKind;
    } cases[] = {
        {"inactive", false, GxSize(4, 3), false},
        {"smaller", true, GxSize(2, 3), false},
        {"other height", true, GxSize(4, 2), false},
        {"vertex grid", true, GxSize(4, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g2d::GxGridBase* old = c.vertexKind ? static_cast<g2d::GxGridBase*>(g2d::GxGrid3D::create(c.size))
                                            : GxTiledGrid3D::create(c.size);
        ASSERT_NE(old, nullptr);
        target->setGrid(old);
        old->setActive(c.active);
        old->setReuseGrid(1);
        run(LiftTiles::create(GxSize(4, 3)), 1.0f);
        ASSERT_NE(tiles(), nullptr);
        EXPECT_NE(target->getGrid(), old);
        EXPECT_TRUE(tiles()->isActive());
        EXPECT_FALSE(old->isActive());
        EXPECT_EQ(tiles()->getGridSize().width, 4);
        EXPECT_EQ(tiles()->getGridSize().height, 3);
        EXPECT_EQ(tiles()->tile(GxPoint(3, 2)).tr.z, 1.0f);
        drainPool();
    }
}

TEST_F(GridReuseTest, AccessorsReachOnlyAGridOfTheirKindAndSize)
{
    LiftTiles* effect = LiftTiles::create(GxSize(4, 3));
    effect->startWithTarget(target);
    GxTiledGrid3D* grid = tiles();
    // Outside the grid: zeros read, nothing written.
    _gxQuad3 q = effect->tile(GxPoint(3, 2));
    q.bl.z = 9;
    for (GxPoint p : {GxPoint(4, 0), GxPoint(0, 3), GxPoint(-1, 0)}) {
        effect->setTile(p, q);
        EXPECT_TRUE(isOff(effect->tile(p)));
        EXPECT_TRUE(isOff(effect->originalTile(p)));
    }
    // A smaller grid put on the node behind the effect's back: left alone.
    GxTiledGrid3D* small = GxTiledGrid3D::create(GxSize(2, 2));
    target->setGrid(small);
    effect->update(1.0f);
    EXPECT_EQ(small->tile(GxPoint(1, 1)).tr.z, 0.0f);
    EXPECT_TRUE(isOff(effect->tile(GxPoint(1, 1))));
    EXPECT_NE(grid, small);

    // The vertex kind's accessors likewise.
    g2d::GxGrid3DAction* bend = g2d::GxGrid3DAction::create(1.0f, GxSize(2, 2));
    bend->startWithTarget(target);
    ASSERT_NE(dynamic_cast<g2d::GxGrid3D*>(target->getGrid()), nullptr);
    bend->setVertex(GxPoint(2, 2), {1, 2, 3});
    EXPECT_EQ(bend->vertex(GxPoint(2, 2)).z, 3.0f);
    bend->setVertex(GxPoint(3, 0), {1, 2, 3});
    EXPECT_EQ(bend->vertex(GxPoint(3, 0)).z, 0.0f);
    target->setGrid(small);
    EXPECT_EQ(bend->vertex(GxPoint(2, 2)).z, 0.0f);
}

TEST_F(GridReuseTest, CopyAndReverse)
{
    LiftTiles* effect = LiftTiles::create(GxSize(4, 3));
    g2d::GxGridAction* copy = static_cast<g2d::GxGridAction*>(g2d::GxGridAction::create(2.0f, GxSize(5, 6))->copy());
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getGridSize().width, 5);
    EXPECT_EQ(copy->getGridSize().height, 6);
    copy->release();

    // The reverse plays the effect backwards: t = 0.25 lifts by 0.75.
    g2d::GxFiniteTimeAction* reverse = effect->reverse();
    ASSERT_EQ(typeid(*reverse), typeid(g2d::GxReverseTime));
    EXPECT_EQ(reverse->getDuration(), 1.0f);
    run(reverse, 0.25f);
    EXPECT_EQ(tiles()->tile(GxPoint(1, 1)).tl.z, 0.75f);
}

// A wrapper of 3 s drives an action of 1 s over the 3 s; its reverse wraps the reversed action.
TEST_F(GridReuseTest, AmplitudeWrappersRunTheirActionOverTheirOwnDuration)
{
    struct Case {
        const char* name;
        g2d::GxActionInterval* (*wrap)(g2d::GxActionInterval*, float);
        bool (*sameClass)(g2d::GxFiniteTimeAction*);
    } cases[] = {
        {"accel-deccel", [](g2d::GxActionInterval* a, float d) -> g2d::GxActionInterval* {
             return g2d::GxAccelDeccelAmplitude::create(a, d);
         },
         [](g2d::GxFiniteTimeAction* a) { return typeid(*a) == typeid(g2d::GxAccelDeccelAmplitude); }},
        {"accel", [](g2d::GxActionInterval* a, float d) -> g2d::GxActionInterval* {
             return g2d::GxAccelAmplitude::create(a, d);
         },
         [](g2d::GxFiniteTimeAction* a) { return typeid(*a) == typeid(g2d::GxAccelAmplitude); }},
        {"deccel", [](g2d::GxActionInterval* a, float d) -> g2d::GxActionInterval* {
             return g2d::GxDeccelAmplitude::create(a, d);
         },
         [](g2d::GxFiniteTimeAction* a) { return typeid(*a) == typeid(g2d::GxDeccelAmplitude); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Progress* inner = Progress::create(1.0f);
        g2d::GxActionInterval* wrapper = c.wrap(inner, 3.0f);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->getDuration(), 3.0f);
        wrapper->startWithTarget(target);
        for (float dt : {0.0f, 0.75f, 0.75f, 1.5f})
            wrapper->step(dt);
        EXPECT_EQ(inner->seen, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
        EXPECT_TRUE(wrapper->isDone());
        EXPECT_FALSE(inner->isDone());  // its own clock never ran

        // Around a tile effect, the reverse is the same wrapper around the time-reversed effect.
        g2d::GxActionInterval* lift = c.wrap(LiftTiles::create(GxSize(2, 2)), 3.0f);
        g2d::GxFiniteTimeAction* reverse = lift->reverse();
        ASSERT_NE(reverse, nullptr);
        EXPECT_TRUE(c.sameClass(reverse));
        EXPECT_EQ(reverse->getDuration(), 3.0f);
        run(reverse, 0.25f);
        EXPECT_EQ(tiles()->tile(GxPoint(1, 1)).tl.z, 0.75f);
        // A wrapped action without a lasting reverse gives none.
        EXPECT_EQ(wrapper->reverse(), nullptr);

        // A copy holds a copy of the wrapped action and runs the same way.
        g2d::GxActionInterval* copy = static_cast<g2d::GxActionInterval*>(lift->copy());
        EXPECT_TRUE(c.sameClass(copy));
        EXPECT_EQ(copy->getDuration(), 3.0f);
        EXPECT_EQ(copy->retainCount(), 1u);
        run(copy, 0.5f);
        EXPECT_EQ(tiles()->tile(GxPoint(0, 1)).br.z, 0.5f);
        copy->release();
        drainPool();
    }
}

}  // namespace
