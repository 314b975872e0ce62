// The transitions that draw through colour layers, snapshots and grids, on an offscreen GL
// context of the window's size (480 x 320), the out-scene painting red and the in-scene green:
// what the window shows while they run, read back frame by frame.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxTransitionCrossFade.h"
#include "engine/renderer/GxGridBase.h"
#include "engine/renderer/GxTiledGrid3D.h"
#include "engine/scene/GxTransitionFade.h"
#include "engine/scene/GxTransitionFadeBL.h"
#include "engine/scene/GxTransitionFadeDown.h"
#include "engine/scene/GxTransitionFadeTR.h"
#include "engine/scene/GxTransitionFadeUp.h"
#include "engine/scene/GxTransitionSplitCols.h"
#include "engine/scene/GxTransitionSplitRows.h"
#include "engine/scene/GxTransitionTurnOffTiles.h"
#include "tests/engine/scene/TransitionTestSupport.h"
#include "tests/support/OffscreenGL.h"

namespace {

using namespace g2d;
using Rgba = std::array<uint8_t, 4>;
using transitiontest::RecordingScene;
using transitiontest::Texts;

vytest::OffscreenGL& context()
{
    // Made on the first call and kept for the whole run, so every test here draws into the same
    // 480 x 320 context.
    static vytest::OffscreenGL* gl = new vytest::OffscreenGL(480, 320);
    return *gl;
}

// A scene that fills the whole target with one colour.
void paint(RecordingScene* scene, const Rgba* colour)
{
    // The lambda keeps the pointer, so a later change to the fixture's colour shows in the next
    // draw. The clear colour goes back to black afterwards.
    scene->onDraw = [colour](vytest::RecordingTree<GxScene>*) {
        glClearColor((*colour)[0] / 255.0f, (*colour)[1] / 255.0f, (*colour)[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
    };
}

class TransitionGLTest : public transitiontest::TransitionTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context().ok()) << context().error();
        // The GL state cache is dropped before the scenes are set up, because the shared context
        // still holds state from earlier tests.
        glStateInvalidate();
        TransitionTest::SetUp();
        paint(a, &outColour);
        paint(b, &inColour);
    }
    void TearDown() override
    {
        TransitionTest::TearDown();
        // Textures and shaders cached in the shared context are purged, so the next test makes its
        // own.
        GxTextureCache::purgeSharedTextureCache();
        GxShaderCache::purgeSharedShaderCache();
        glStateInvalidate();
    }
    Rgba middle() const { return context().pixel(240, 160); }

    Rgba outColour{255, 0, 0, 255};
    Rgba inColour{0, 255, 0, 255};
};

TEST_F(TransitionGLTest, AFadeSwapsTheScenesUnderTheFullColour)
{
    struct Case {
        const char* name;
        bool withColour;
        Rgba colour;
    };
    for (const Case& c : {Case{"black", false, {0, 0, 0, 255}}, Case{"blue", true, {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh scenes. The fixture's own TearDown handles the last case.
        TearDown();
        SetUp();
        GxTransitionFade* t = c.withColour ? GxTransitionFade::create(1.0f, b, gxColor3B{0, 0, 255})
                                           : GxTransitionFade::create(1.0f, b);
        // Alpha is 0, and blue is 0 without a colour or 255 with blue.
        EXPECT_EQ(t->getColor().a, 0);
        EXPECT_EQ(t->getColor().b, c.colour[2]);
        int swapFrames = 0;
        const int handOver = run(t, [&](const Frame& f) {
            if (!f.running || f.actionTime >= 1.0f)
                return;
            // Exactly one scene is shown in every running frame before finish.
            EXPECT_NE(a->isVisible(), b->isVisible()) << f.actionTime;
            auto* layer = static_cast<GxLayerColor*>(t->getChildByTag(kSceneFade));
            ASSERT_NE(layer, nullptr);
            if (f.actionTime == 0.5f) {
                // The swap happens under the opaque colour.
                ++swapFrames;
                EXPECT_EQ(layer->getOpacity(), 255);
                EXPECT_TRUE(b->isVisible());
                EXPECT_EQ(middle(), c.colour);
            } else if (f.actionTime == 0.25f) {
                // Half-way into the colour, still over the out-scene.
                EXPECT_FALSE(b->isVisible());
                // At half opacity over red, red is about 255 / 2 = 128, and blue is about 127 for
                // the blue case or 0 for black.
                EXPECT_NEAR(middle()[0], 128, 2);
                EXPECT_NEAR(middle()[2], c.colour[2] / 2, 2);
            } else if (f.actionTime == 0.75f) {
                // Half-way off the colour over the green in-scene. Red is exactly 0 because the
                // out-scene is hidden.
                EXPECT_NEAR(middle()[1], 128, 2);
                EXPECT_EQ(middle()[0], 0);
            }
        });
        ASSERT_GT(handOver, 0);
        EXPECT_EQ(swapFrames, 1);
        EXPECT_EQ(middle(), inColour);
    }
}

TEST_F(TransitionGLTest, ACrossFadeShowsTheSnapshotsTakenAtEnter)
{
    // Changed once the snapshots are taken: the cross-fade must not show it.
    const Rgba later{0, 0, 255, 255};
    int midFrames = 0;
    const int handOver = run(GxTransitionCrossFade::create(1.0f, b), [&](const Frame& f) {
        // The enter frame draws both scenes into their snapshots. A's colour then changes to blue,
        // which no later frame may show.
        if (f.frame == enterFrame) {
            // Each scene drawn once, into its snapshot: the in-scene first.
            Texts draws;
            for (const std::string& s : frameTexts(f.frame))
                if (s == "A.draw" || s == "B.draw")
                    draws.push_back(s);
            EXPECT_EQ(draws, Texts({"B.draw", "A.draw"}));
            outColour = later;
            return;
        }
        if (!f.running || f.actionTime >= 1.0f)
            return;
        EXPECT_TRUE(frameTexts(f.frame, "A.").empty());
        EXPECT_TRUE(frameTexts(f.frame, "B.draw").empty());
        const Rgba p = middle();
        // Any blue here would mean A was drawn again after its colour changed.
        EXPECT_EQ(p[2], 0) << f.actionTime;
        if (f.actionTime == 0.0f) {
            // At time 0 only the out-snapshot shows.
            EXPECT_EQ(p, (Rgba{255, 0, 0, 255}));
        }
        if (f.actionTime == 0.5f) {
            ++midFrames;
            // Each snapshot shows at half strength, giving about 128 red and 128 green.
            EXPECT_NEAR(p[0], 128, 3);
            EXPECT_NEAR(p[1], 128, 3);
        }
    });
    ASSERT_GT(handOver, 0);
    EXPECT_EQ(midFrames, 1);
    EXPECT_EQ(middle(), inColour);
}

// The window's tile grid: 480 / 320 gives 18 x 12 tiles of 26.67 x 26.67 points.
const int kCols = 18;
// kCols times kRows gives 216 tiles.
const int kRows = 12;

// The tiles whose centre shows the in-scene's green, row by row.
std::vector<bool> greenTiles()
{
    std::vector<bool> out;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            // This samples the centre of tile (x, y). For x = 0 that is 0.5 * 480 / 18 = 13.3,
            // truncated to 13. For y = 11 it is 11.5 * 320 / 12 = 306.7, truncated to 306.
            const Rgba p = context().pixel(static_cast<int>((x + 0.5f) * 480 / kCols),
                                           static_cast<int>((y + 0.5f) * 320 / kRows));
            // A tile counts as green only with green above 128 and red below 128, so a
            // half-blended tile counts as neither.
            out.push_back(p[1] > 128 && p[0] < 128);
        }
    // Index y * kCols + x holds the flag for tile (x, y).
    return out;
}

TEST_F(TransitionGLTest, TurnOffTilesUncoversTheInSceneTileByTileInTheSameOrderEveryRun)
{
    std::vector<std::vector<bool>> runs;
    for (int i = 0; i < 2; ++i) {
        TearDown();
        SetUp();
        GxTransitionScene* t = GxTransitionTurnOffTiles::create(1.0f, b);
        // The out-scene is drawn over the in-scene, so each tile switched off in A uncovers B's
        // green.
        EXPECT_FALSE(t->isInSceneOnTop());
        std::vector<bool> order;
        const int handOver = run(t, [&](const Frame& f) {
            // The grid comes with the effect's first step.
            if (!f.running || f.actionTime >= 1.0f || f.frame == enterFrame)
                return;
            ASSERT_NE(a->getGrid(), nullptr);
            // A's grid is active and has the window's 18 x 12 tiles.
            EXPECT_TRUE(a->getGrid()->isActive());
            EXPECT_EQ(a->getGrid()->getGridSize().width, kCols);
            EXPECT_EQ(a->getGrid()->getGridSize().height, kRows);
            const std::vector<bool> green = greenTiles();
            int count = 0;
            for (bool g : green)
                count += g;
            // A share t of the tiles is off at time t.
            EXPECT_EQ(count, static_cast<int>(f.actionTime * kCols * kRows)) << f.actionTime;
            // Each sampled frame's tile map is appended, so the two runs match only if the same
            // tiles are off in the same frames.
            order.insert(order.end(), green.begin(), green.end());
        });
        ASSERT_GT(handOver, 0);
        EXPECT_EQ(middle(), inColour);
        runs.push_back(order);
    }
    // Equal sequences from two fresh runs mean the tile order does not change between runs.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(TransitionGLTest, TheTileFadesShrinkTheOutScenesTilesAndStopTheGridAtTheEnd)
{
    struct Case {
        const char* name;
        GxTransitionScene* (*make)(float, GxScene*);
        int firstX, firstY;  // a tile gone by half time
        int lastX, lastY;    // one still there
    };
    const Case cases[] = {
        {"TR", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionFadeTR::create(d, s); }, 0, 0,
         kCols - 1, kRows - 1},
        {"BL", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionFadeBL::create(d, s); },
         kCols - 1, kRows - 1, 0, 0},
        {"Up", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionFadeUp::create(d, s); }, 5, 0, 5,
         kRows - 1},
        {"Down", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionFadeDown::create(d, s); }, 5,
         kRows - 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A is held so it outlives the replace, letting its grid still be read in the finish
        // frame.
        a->retain();
        GxTransitionScene* t = c.make(1.0f, b);
        // The out-scene's tiles shrink over the in-scene, which is drawn beneath.
        EXPECT_FALSE(t->isInSceneOnTop());
        bool sawHalf = false;
        bool stoppedAtFinish = false;
        const int handOver = run(t, [&](const Frame& f) {
            if (!f.running)
                return;
            if (f.actionTime >= 1.0f) {
                // The grid is switched off in the finish frame, before the hand-over.
                stoppedAtFinish = a->getGrid() && !a->getGrid()->isActive();
                return;
            }
            // A has no grid until the effect's first step.
            if (f.frame == enterFrame)
                return;
            ASSERT_NE(a->getGrid(), nullptr);
            EXPECT_TRUE(a->getGrid()->isActive());
            if (f.actionTime == 0.5f) {
                sawHalf = true;
                const std::vector<bool> green = greenTiles();
                // By half time the first tile shows green and the last does not. For Up, row 0 of
                // column 5 is gone while row 11 of that column remains.
                EXPECT_TRUE(green[c.firstY * kCols + c.firstX]);
                EXPECT_FALSE(green[c.lastY * kCols + c.lastX]);
            }
        });
        ASSERT_GT(handOver, 0);
        // Exactly one check at half time must have been reached.
        EXPECT_TRUE(sawHalf);
        EXPECT_TRUE(stoppedAtFinish);
        EXPECT_EQ(middle(), inColour);
        a->release();
    }
}

TEST_F(TransitionGLTest, TheSplitsRunOnTheTransitionNodeAndSwapTheScenesAtHalfTime)
{
    struct Case {
        const char* name;
        GxTransitionScene* (*make)(float, GxScene*);
    };
    const Case cases[] = {
        {"cols", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSplitCols::create(d, s); }},
        {"rows", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSplitRows::create(d, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        a->retain();
        GxTransitionScene* t = c.make(1.0f, b);
        // The in-scene is drawn on top.
        EXPECT_TRUE(t->isInSceneOnTop());
        bool stoppedAtFinish = false;
        Rgba quarter{}, threeQuarters{};
        const int handOver = run(t, [&](const Frame& f) {
            if (!f.running)
                return;
            // The split effect's grid belongs to the transition node, so neither scene ever has
            // one.
            EXPECT_EQ(a->getGrid(), nullptr);
            EXPECT_EQ(b->getGrid(), nullptr);
            if (f.actionTime >= 1.0f) {
                // In the finish frame the transition's grid still exists but is no longer active.
                stoppedAtFinish = t->getGrid() && !t->getGrid()->isActive();
                return;
            }
            // Frames at time 0 are skipped before the grid checks.
            if (f.actionTime == 0.0f)
                return;
            ASSERT_NE(t->getGrid(), nullptr);
            EXPECT_TRUE(t->getGrid()->isActive());
            // The scenes swap at half time: the in-scene is hidden before 0.5 and shown from 0.5
            // on.
            EXPECT_EQ(b->isVisible(), f.actionTime >= 0.5f) << f.actionTime;
            // The centre is recorded at a quarter and at three quarters, to be compared after the
            // run.
            if (f.actionTime == 0.25f)
                quarter = middle();
            if (f.actionTime == 0.75f)
                threeQuarters = middle();
        });
        ASSERT_GT(handOver, 0);
        EXPECT_TRUE(stoppedAtFinish);
        // The middle strip shows the out-scene on the way out and the in-scene on the way in.
        EXPECT_EQ(quarter, outColour);
        EXPECT_EQ(threeQuarters, inColour);
        EXPECT_EQ(middle(), inColour);
        a->release();
    }
}

}  // namespace
