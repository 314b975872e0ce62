// The director's projections and point conversions, its statistics labels (size, place, refresh,
// texts cut to their buffer), what it owns (labels, view adapter) and the order of its purge.
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "engine/input/GxTouchDispatcher.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxDrawingPrimitives.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScheduler.h"
#include "tests/engine/scene/DirectorTestSupport.h"

namespace {

using namespace directortest;
using g2d::GxDirector;
using g2d::GxPoint;

// Reads the current top matrix of the given matrix stack into a local, so a test can compare it
// after the director has set its projection.
mxMat4 topOf(int stack)
{
    mxMat4 m;
    mxGLGetMatrix(stack, &m);
    return m;
}

// Compares all 16 elements with one tolerance and tags each failure with the label and the element
// index, so a failing matrix shows which entry differs.
void expectMatrixNear(const mxMat4& actual, const mxMat4& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.mat[i], expected.mat[i], tolerance) << what << ", element " << i;
}

// The expected camera sits over the window centre at zEye and looks straight down at z = 0, with a
// 60 degree field of view and near plane 0.1.
TEST_F(DirectorTest, ThePerspectiveProjectionSeesTheWindowFromZEye)
{
    attachView(1024, 768);
    EXPECT_NEAR(director->getZEye(), 664.015f, 1e-3f);
    director->setProjection(g2d::kGxDirectorProjection3D);
    mxMat4 expected;
    // The far plane is twice zEye: 2 × 664.015 = 1328.03.
    mxMat4PerspectiveProjection(&expected, 60.0f, 1024.0f / 768.0f, 0.1f, 1328.03f);
    expectMatrixNear(topOf(MX_GL_PROJECTION), expected, 1e-5f, "projection");
    mxVec3 eye = {512.0f, 384.0f, 664.015f}, centre = {512.0f, 384.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f};
    mxMat4LookAt(&expected, &eye, &centre, &up);
    // The looser tolerance here absorbs the rounding of zEye to three decimals in the expected eye
    // position.
    expectMatrixNear(topOf(MX_GL_MODELVIEW), expected, 1e-3f, "model-view");
    EXPECT_EQ(director->getProjection(), g2d::kGxDirectorProjection3D);
}

TEST_F(DirectorTest, TheOrthographicProjectionSpansTheWindowAndDepth1024)
{
    attachView(1024, 768);
    director->setProjection(g2d::kGxDirectorProjection2D);
    mxMat4 expected;
    // Built in place: x and y scale 0..1024 and 0..768 onto -1..1, depth scales by -1/1024, and
    // the -1 translations in elements 12 and 13 move the window origin to the bottom-left clip
    // corner.
    mxMat4Identity(&expected);
    expected.mat[0] = 2.0f / 1024;
    expected.mat[5] = 2.0f / 768;
    expected.mat[10] = -1.0f / 1024;
    expected.mat[12] = -1.0f;
    expected.mat[13] = -1.0f;
    expectMatrixNear(topOf(MX_GL_PROJECTION), expected, 1e-7f, "projection");
    mxMat4Identity(&expected);
    // The model-view must be exactly identity, so the tolerance is zero.
    expectMatrixNear(topOf(MX_GL_MODELVIEW), expected, 0.0f, "model-view");
}

TEST_F(DirectorTest, AnUnknownProjectionIsStoredWithTheMatricesUntouched)
{
    // A known projection is set first so there are definite matrices to compare against after the
    // unknown value.
    director->setProjection(g2d::kGxDirectorProjection2D);
    const mxMat4 projection = topOf(MX_GL_PROJECTION);
    const mxMat4 modelView = topOf(MX_GL_MODELVIEW);
    director->setProjection(static_cast<g2d::GxDirectorProjection>(7));
    EXPECT_EQ(static_cast<int>(director->getProjection()), 7);
    // Bitwise comparison: the unknown value must leave both stacks exactly as they were.
    EXPECT_EQ(std::memcmp(topOf(MX_GL_PROJECTION).mat, projection.mat, sizeof projection.mat), 0);
    EXPECT_EQ(std::memcmp(topOf(MX_GL_MODELVIEW).mat, modelView.mat, sizeof modelView.mat), 0);

    struct Custom : g2d::GxProjectionDelegate {
        int applied = 0;
        void applyProjection() override { ++applied; }
    } custom;
    director->setProjection(g2d::kGxDirectorProjectionCustom);  // no delegate: nothing
    director->setProjectionDelegate(&custom);
    director->setProjection(g2d::kGxDirectorProjectionCustom);
    // Only the second custom call counts; the earlier call without a delegate applied nothing.
    EXPECT_EQ(custom.applied, 1);
    // Cleared because custom lives on this test's stack and the director would otherwise keep a
    // pointer to it.
    director->setProjectionDelegate(nullptr);
}

// convertToGL flips y against the 768 height. In 2D it matches the window point closely, in 3D
// within one unit, and convertToUI must bring both back within 1e-3.
TEST_F(DirectorTest, ViewAndGLPointsRoundTripInBothProjections)
{
    attachView(1024, 768);
    const GxPoint points[] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}, {512, 384}};
    struct {
        g2d::GxDirectorProjection kind;
        float toWindow;  // how close a GL point is to the window point (y up)
    } kinds[] = {{g2d::kGxDirectorProjection2D, 1e-3f}, {g2d::kGxDirectorProjection3D, 1.0f}};
    for (const auto& k : kinds) {
        director->setProjection(k.kind);
        for (const GxPoint& p : points) {
            const GxPoint gl = director->convertToGL(p);
            EXPECT_NEAR(gl.x, p.x, k.toWindow) << k.kind << " at " << p.x << "," << p.y;
            EXPECT_NEAR(gl.y, 768 - p.y, k.toWindow) << k.kind << " at " << p.x << "," << p.y;
            const GxPoint ui = director->convertToUI(gl);
            EXPECT_NEAR(ui.x, p.x, 1e-3f) << k.kind << " at " << p.x << "," << p.y;
            EXPECT_NEAR(ui.y, p.y, 1e-3f) << k.kind << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(DirectorTest, ANodePointInWindowSpace)
{
    // Worked case: (5, 5) in the child plus the child's (10, 20) plus the parent's (100, 50) is
    // (115, 75). The expected y flips 75 against a height of 320.
    director->setProjection(g2d::kGxDirectorProjection2D);
    g2d::GxNode* parent = new g2d::GxNode();
    g2d::GxNode* child = new g2d::GxNode();
    parent->setPosition(GxPoint(100, 50));
    child->setPosition(GxPoint(10, 20));
    parent->addChild(child);
    const GxPoint w = child->convertToWindowSpace(GxPoint(5, 5));
    EXPECT_NEAR(w.x, 115.0f, 1e-3f);
    EXPECT_NEAR(w.y, 320.0f - 75.0f, 1e-3f);
    child->release();
    parent->release();
}

// --- Statistics -----------------------------------------------------------------------------

TEST_F(DirectorTest, StatisticsLabelsAreSizedByTheShorterSideAndStackedAtTheVisibleOrigin)
{
    // The expected sizes fit the shorter side × 24 / 320, cut to an integer. For example, 768
    // gives 57.6, so 57, and 800 gives 60.
    FakeLabel::install(&log);
    const struct {
        float w, h, fontSize;
    } cases[] = {{320, 480, 24}, {1024, 768, 57}, {480, 320, 24}, {1280, 800, 60}};
    for (const auto& c : cases) {
        attachView(c.w, c.h);
        for (const char* which : {"label.fps", "label.spf", "label.draws"}) {
            ASSERT_NE(FakeLabel::last[which], nullptr);
            EXPECT_EQ(FakeLabel::last[which]->fontSize, c.fontSize) << c.w << "x" << c.h;
            EXPECT_EQ(FakeLabel::last[which]->font, "Arial");
        }
    }
    // Policy 1 cutting 1280 x 720 to 1152 x 720 in a 1440 x 900 frame: visible origin (64, 0).
    g2d::GxEGLView* view = new g2d::GxEGLView();
    view->setFrameSize(1440, 900);
    director->setOpenGLView(view);
    view->setDesignResolutionSize(1280, 720, g2d::kResolutionLargerScale);
    const struct {
        const char* which;
        GxPoint position;
        const char* text;
    } column[] = {{"label.draws", {84, 50}, "000"}, {"label.spf", {84, 30}, "0.000"}, {"label.fps", {84, 10}, "00.0"}};
    for (const auto& row : column) {
        FakeLabel* label = FakeLabel::last[row.which];
        EXPECT_EQ(label->getPosition().x, row.position.x) << row.which;
        EXPECT_EQ(label->getPosition().y, row.position.y) << row.which;
        EXPECT_EQ(label->text, row.text);
        // 54 = 720 × 24 / 320, the shorter side of the 1280 x 720 design size.
        EXPECT_EQ(label->fontSize, 54.0f);
    }
}

TEST_F(DirectorTest, StatisticsRefreshAfterMoreThanHalfASecond)
{
    FakeLabel::install(&log);
    attachView(480, 320);
    director->setDisplayStats(true);
    RecordingScene* a = scene("A");
    // Each frame takes 4 ms to draw and makes 7 draw calls.
    a->onDraw = [](vytest::RecordingTree<g2d::GxScene>*) {
        // The 4 ms spent in each draw, added to each 0.121 tick, makes every frame 0.125 s long.
        FakeClock::advance(0.004);
        g2d::g_drawCallCount += 7;
    };
    director->runWithScene(a);
    a->release();
    FakeClock::advance(0.004);
    for (int i = 0; i < 4; ++i)
        tick(0.121);  // frames of 0.125 s: exactly 0.5 s after four
    EXPECT_EQ(frameTexts(4), Texts({"A.draw", "label.draws.draw", "label.fps.draw", "label.spf.draw",
                                    "glview.swapBuffers"}));
    EXPECT_EQ(FakeLabel::last["label.fps"]->text, "00.0");
    // While statistics are shown, the draw count is back to zero after every frame.
    EXPECT_EQ(g2d::g_drawCallCount, 0u);
    tick(0.121);
    EXPECT_EQ(FakeLabel::last["label.fps"]->text, "8.0");  // five frames in 0.625 s
    // The seconds-per-frame label shows the 0.004 s spent drawing, not the 0.125 s frame.
    EXPECT_EQ(FakeLabel::last["label.spf"]->text, "0.004");
    // The draw count is padded on the left to four characters.
    EXPECT_EQ(FakeLabel::last["label.draws"]->text, "   7");
    // Without statistics nothing resets the draw count.
    director->setDisplayStats(false);
    tick(0.121);
    tick(0.121);
    // Two frames of 7 draw calls each: 2 × 7 = 14.
    EXPECT_EQ(g2d::g_drawCallCount, 14u);
    // Reset by hand because the counter is a global that later tests read.
    g2d::g_drawCallCount = 0;
}

TEST_F(DirectorTest, StatisticsTextsAreCutToTheirBuffer)
{
    FakeLabel::install(&log);
    attachView(480, 320);
    director->setDisplayStats(true);
    RecordingScene* a = scene("A");
    // A frame that takes 10^9 s and makes 2^32 - 1 draw calls: ten digits each.
    a->onDraw = [](vytest::RecordingTree<g2d::GxScene>*) {
        FakeClock::advance(1e9);
        g2d::g_drawCallCount = 4294967295u;
    };
    director->runWithScene(a);
    a->release();
    tick();
    tick();
    // Both texts keep only their first nine characters: 1000000000 for the seconds and 4294967295
    // for the draws each lose their last digit.
    EXPECT_EQ(FakeLabel::last["label.spf"]->text, "100000000");
    EXPECT_EQ(FakeLabel::last["label.draws"]->text, "429496729");
    // One frame in about 10^9 s prints as 0.0 frames per second.
    EXPECT_EQ(FakeLabel::last["label.fps"]->text, "0.0");
}

TEST_F(DirectorTest, LabelsAndViewsAreRemadeOnlyForANewValue)
{
    FakeLabel::install(&log);
    attachView(480, 320);
    // Draining the pool first settles the labels left over from attaching the view, so the counts
    // below see only what the setters do.
    g2d::GxPoolManager::sharedPoolManager()->pop();
    const int made = FakeLabel::created;
    const int gone = log.count("label.fps.destroyed");
    director->setContentScaleFactor(1.0f);  // the stored value
    EXPECT_EQ(FakeLabel::created, made);
    // A new factor remakes all three labels, and the old fps label is destroyed once.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(FakeLabel::created, made + 3);
    EXPECT_EQ(log.count("label.fps.destroyed"), gone + 1);

    auto* first = new LoggingView(&log, "view1");
    first->setFrameSize(800, 600);
    director->setOpenGLView(first);
    const int withFirst = FakeLabel::created;
    director->setOpenGLView(first);  // the same view: nothing
    EXPECT_EQ(FakeLabel::created, withFirst);
    EXPECT_EQ(log.count("view1.destroyed"), 0);
    auto* second = new LoggingView(&log, "view2");
    second->setFrameSize(640, 480);
    // A different view destroys the previous one. The window size and the design resolution then
    // follow the new view's 640 x 480 frame.
    director->setOpenGLView(second);
    EXPECT_EQ(log.count("view1.destroyed"), 1);
    EXPECT_EQ(director->getWinSize().width, 640.0f);
    EXPECT_EQ(director->getOpenGLView(), second);
    EXPECT_EQ(second->getDesignResolutionSize().height, 480.0f);
}

// --- Purge ----------------------------------------------------------------------------------

vytest::EventLog* s_purgeLog = nullptr;
// A copy of the engine's purge table, so each wrapper can call the real step and the test can put
// the table back afterwards.
g2d::GxPurgeStep s_realSteps[g2d::kGxPurgeStepCount];

// One instantiation per index gives each step its own plain function to store in the table. It
// logs the step's name, then calls the real purge if there is one.
template <int I>
void loggedStep()
{
    s_purgeLog->add(std::string("purge.") + s_realSteps[I].name);
    if (s_realSteps[I].purge)
        s_realSteps[I].purge();
}

// The fold expression replaces every step's purge with its logging wrapper, index by index.
template <int... I>
void wrapSteps(std::integer_sequence<int, I...>)
{
    ((g2d::g_directorPurgeSteps[I].purge = &loggedStep<I>), ...);
}

TEST_F(DirectorTest, ThePurgeGoesInItsOrderWithTheGLStateLastThenTheView)
{
    // The shared state behind each step, as the engine has it so far.
    using g2d::g_directorPurgeSteps;
    EXPECT_EQ(g_directorPurgeSteps[g2d::kGxPurgeDrawPrimitives].purge, &g2d::drawPrimitivesFree);
    EXPECT_EQ(g_directorPurgeSteps[g2d::kGxPurgeTextureCache].purge, &g2d::GxTextureCache::purgeSharedTextureCache);
    EXPECT_EQ(g_directorPurgeSteps[g2d::kGxPurgeShaderCache].purge, &g2d::GxShaderCache::purgeSharedShaderCache);
    EXPECT_EQ(g_directorPurgeSteps[g2d::kGxPurgeGLState].purge, &g2d::glStateInvalidate);
    // The GL state step must be the last entry of the table.
    EXPECT_EQ(g2d::kGxPurgeGLState, g2d::kGxPurgeStepCount - 1);

    FakeLabel::install(&log);
    attachView(480, 320);
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    auto* cb = new vytest::Recording<g2d::GxObject>(&log, "cb");
    // A scheduled target whose release should appear in the end sequence before the scene's exit.
    director->getScheduler()->scheduleUpdateForTarget(cb, 0, false);
    cb->release();
    tick();

    // The real steps are saved before wrapping and copied back once the end has run.
    std::copy(std::begin(g_directorPurgeSteps), std::end(g_directorPurgeSteps), s_realSteps);
    s_purgeLog = &log;
    wrapSteps(std::make_integer_sequence<int, g2d::kGxPurgeStepCount>());
    // The animation is stopped before the caches go.
    g_directorPurgeSteps[0].purge = [] {
        loggedStep<0>();
        s_purgeLog->add(static_cast<g2d::GxDisplayLinkDirector*>(GxDirector::sharedDirector())->isInvalid()
                            ? "stopped"
                            : "running");
    };

    // The same cache step serves the low-memory purge.
    director->purgeCachedData();
    // The low-memory purge runs only the bitmap-font step, not the full table.
    EXPECT_EQ(frameTexts(1, "purge."), Texts({"purge.GxLabelBMFont::purgeCachedData"}));

    // A known blend function is set so the invalidation shows as a changed blend source when the
    // timer ends.
    g2d::glStateBlendFunc(GL_ONE, GL_ZERO);
    uint32_t blendAtEnd = 0;
    timer.onEnd = [&] { blendAtEnd = g2d::glStateCache.blendSource; };
    director->end();
    // end() only takes effect during the next tick.
    tick();
    std::copy(std::begin(s_realSteps), std::end(s_realSteps), g_directorPurgeSteps);

    // Expected order: the target is released, the scene exits, cleans up and is destroyed, and the
    // three labels go. Then every purge step runs in table order, with "stopped" after the first,
    // before the timer ends and the view is removed.
    Texts expected = {"cb.destroyed",        "A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed",
                      "label.fps.destroyed", "label.spf.destroyed",        "label.draws.destroyed"};
    for (const g2d::GxPurgeStep& step : s_realSteps) {
        expected.push_back(std::string("purge.") + step.name);
        if (&step == &s_realSteps[0])
            expected.push_back("stopped");
    }
    expected.push_back("timer.end");
    expected.push_back("glview.removeFromSuperview");
    EXPECT_EQ(frameTexts(2), expected);
    EXPECT_EQ(blendAtEnd, 0xFFFFFFFFu);  // the GL state cache was invalidated before the view ended
}

}  // namespace
