// The fade and the cross-fade drawn on an offscreen GL context of the window's size, the
// out-scene painting red and the in-scene green: what a pixel in the middle shows while they
// run, read back frame by frame.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxTransitionCrossFade.h"
#include "engine/scene/GxTransitionFade.h"
#include "tests/engine/scene/TransitionTestSupport.h"
#include "tests/support/OffscreenGL.h"

namespace {

using namespace g2d;
using Rgba = std::array<uint8_t, 4>;
using transitiontest::RecordingScene;
using transitiontest::Texts;

vytest::OffscreenGL& context()
{
    // Made on the first call and kept for the whole run, so every test here draws into the one 480
    // x 320 context and reads its pixels back from it.
    static vytest::OffscreenGL* gl = new vytest::OffscreenGL(480, 320);
    return *gl;
}

// A scene that fills the whole target with one colour.
void paint(RecordingScene* scene, const Rgba* colour)
{
    // The lambda keeps the pointer, not the colour, so a later change to the fixture's colour
    // shows in the next draw. The clear colour is set back to black so later clears are not
    // tinted.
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
        // Cached textures and shaders are purged after each test, so the next test builds its own
        // in the shared context.
        GxTextureCache::purgeSharedTextureCache();
        GxShaderCache::purgeSharedShaderCache();
        glStateInvalidate();
    }
    // The centre pixel of the 480 x 320 context.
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
        // The fixture is already set up before the body runs. Tearing it down and setting it up
        // again gives each case fresh scenes, and the fixture's own TearDown handles the last
        // case.
        TearDown();
        SetUp();
        GxTransitionFade* t = c.withColour ? GxTransitionFade::create(1.0f, b, gxColor3B{0, 0, 255})
                                           : GxTransitionFade::create(1.0f, b);
        // The stored colour has alpha 0. Its blue is 0 when no colour is given and 255 for the
        // blue case.
        EXPECT_EQ(t->getColor().a, 0);
        EXPECT_EQ(t->getColor().b, c.colour[2]);
        int swapFrames = 0;
        const int handOver = run(t, [&](const Frame& f) {
            if (!f.running || f.actionTime >= 1.0f)
                return;
            // In every running frame before finish, exactly one of the two scenes is shown.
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
                // The layer at half opacity over red gives 255 / 2, about 128 red, and about 127
                // blue for the blue case or 0 for black.
                EXPECT_NEAR(middle()[0], 128, 2);
                EXPECT_NEAR(middle()[2], c.colour[2] / 2, 2);
            } else if (f.actionTime == 0.75f) {
                // Half-way off the colour, now over the green in-scene. Red is exactly 0 because
                // the out-scene is hidden.
                EXPECT_NEAR(middle()[1], 128, 2);
                EXPECT_EQ(middle()[0], 0);
            }
        });
        ASSERT_GT(handOver, 0);
        // Exactly one frame must land on half time.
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
        // In the enter frame both scenes are drawn into their snapshots. Afterwards A's colour
        // changes, so any later draw of A would show blue.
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
        // After enter there is no event from A and no draw of B, so the running frames show only
        // the snapshots.
        EXPECT_TRUE(frameTexts(f.frame, "A.").empty());
        EXPECT_TRUE(frameTexts(f.frame, "B.draw").empty());
        const Rgba p = middle();
        EXPECT_EQ(p[2], 0) << f.actionTime;
        if (f.actionTime == 0.0f) {
            // At time 0 only the out-snapshot shows, pure red.
            EXPECT_EQ(p, (Rgba{255, 0, 0, 255}));
        }
        if (f.actionTime == 0.5f) {
            ++midFrames;
            // Each snapshot shows at half, giving about 128 red and 128 green, within 3.
            EXPECT_NEAR(p[0], 128, 3);
            EXPECT_NEAR(p[1], 128, 3);
        }
    });
    ASSERT_GT(handOver, 0);
    EXPECT_EQ(midFrames, 1);
    EXPECT_EQ(middle(), inColour);
}

}  // namespace
