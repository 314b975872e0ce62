// The scroll view under synthetic touches and fixed frames: the drag threshold, the direction
// lock, the glide and its stop, the bounce limits, relocation, zooming (and a pinch that starts
// with both fingers on one point) and where children go.
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/scene/GxLayer.h"
#include "extensions/GxScrollView.h"
#include "tests/engine/input/TouchTestSupport.h"
#include "tests/engine/scene/SceneTestFixture.h"
#include "tests/extensions/ControlTestSupport.h"

namespace {

using g2d::GxPoint;
using g2d::GxSize;
using namespace g2d::extension;

// Counts the delegate's scroll and zoom callbacks so tests can check how many were sent.
class Listener : public GxScrollViewDelegate {
public:
    void scrollViewDidScroll(GxScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(GxScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

// A 200 x 200 view at the origin of a running scene over a container of 400 x 2000, its bottom
// at y -1000 (well inside the offset range, -1800 to 0).
class ScrollViewTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The stage feeds the touches used by began, moved and ended; the view goes under its
        // holder.
        stage = new controltest::Stage();
        view = GxScrollView::create(GxSize(200, 200));
        ASSERT_NE(view, nullptr);
        stage->holder->addChild(view);
        view->setContentSize(GxSize(400, 2000));
        // The content is sized before the offset is set, so that -1000 falls inside the range the
        // size allows.
        view->setContentOffset(GxPoint(0, -1000));
        view->setDelegate(&listener);
    }
    void TearDown() override
    {
        // The stage goes before the scene is torn down.
        delete stage;
        SceneTest::TearDown();
    }
    GxPoint offset() { return view->getContentOffset(); }
    // Advances n frames of 1/60 s each.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame(1.0f / 60);
    }

    controltest::Stage* stage = nullptr;
    GxScrollView* view = nullptr;
    Listener listener;
};

TEST_F(ScrollViewTest, ADragMovesNothingUntilItHasGoneSevenPointsAndThenMovesStepByStep)
{
    stage->began(100, 100);
    // The distance from (100, 100) is sqrt(9 + 16) = 5, below the threshold.
    stage->moved(103, 104);  // 5 points
    EXPECT_EQ(offset(), GxPoint(0, -1000));
    EXPECT_FALSE(view->isTouchMoved());
    // Reaching the threshold only starts the drag; movement counts from here.
    stage->moved(100, 107);  // 7 points: the drag starts, the content does not jump
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(offset(), GxPoint(0, -1000));
    stage->moved(100, 117);
    // A 10-point step up adds 10 to the offset: -1000 becomes -990.
    EXPECT_EQ(offset(), GxPoint(0, -990));
    stage->moved(94, 120);
    // With no direction lock both axes follow the step (-6, +3).
    EXPECT_EQ(offset(), GxPoint(-6, -987));
    stage->ended(94, 120);
}

TEST_F(ScrollViewTest, AVerticalViewLocksTheDragAndItsThresholdToY)
{
    view->setDirection(GxScrollViewDirectionVertical);
    stage->began(100, 100);
    // Only y counts toward the threshold: 30 points in x and 3 in y do not start the drag.
    stage->moved(130, 103);  // far in x, 3 points in y
    EXPECT_FALSE(view->isTouchMoved());
    // y is now 8 from the start, at least 7, so the drag begins.
    stage->moved(130, 108);
    EXPECT_TRUE(view->isTouchMoved());
    stage->moved(160, 118);
    // The 30 points in x are dropped; only the 10 in y move the offset.
    EXPECT_EQ(offset(), GxPoint(0, -990));
    stage->ended(160, 118);
}

TEST_F(ScrollViewTest, ReleaseGlidesSlowingByFivePercentAFrame)
{
    stage->began(100, 100);
    stage->moved(100, 80);
    stage->moved(100, 60);
    // Every step is -20, so the glide starts from -20 and is then multiplied by 0.95: -19, then
    // -18.05.
    stage->moved(100, 40);  // the last step moved 20 down
    stage->ended(100, 40);
    std::vector<float> ys{offset().y};
    for (int i = 0; i < 5; ++i) {
        frame(1.0f / 60);
        ys.push_back(offset().y);
    }
    // The first frame of a new timer only starts it.
    std::vector<float> steps;
    // Frames that leave the offset unchanged are skipped, since the first one only starts the
    // timer.
    for (size_t i = 1; i < ys.size(); ++i)
        if (ys[i] != ys[i - 1])
            steps.push_back(ys[i] - ys[i - 1]);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], -20.0f);
    EXPECT_NEAR(steps[1], -19.0f, 1e-3f);
    EXPECT_NEAR(steps[2], -18.05f, 1e-3f);
}

TEST_F(ScrollViewTest, ADragThatHadStoppedStopsGlidingAtOnce)
{
    stage->began(100, 100);
    stage->moved(100, 80);
    stage->moved(100, 60);
    // A last step of only 0.5 gives one glide step of 0.5 and no more, though 30 frames pass.
    stage->moved(100, 59.5f);
    stage->ended(100, 59.5f);
    const float released = offset().y;
    frames(30);
    EXPECT_FLOAT_EQ(offset().y, released - 0.5f);
}

TEST_F(ScrollViewTest, BouncingFollowsTheDragPastTheEdgeAndSpringsBack)
{
    struct Case {
        bool bounceable;
        float whileDragged;
    };
    for (const Case& c : {Case{false, 0.0f}, Case{true, 50.0f}}) {
        SCOPED_TRACE(c.bounceable ? "bounceable" : "not bounceable");
        view->setBounceable(c.bounceable);
        // An offset of -10 sits 10 below the upper limit 0.
        view->setContentOffset(GxPoint(0, -10));
        stage->began(100, 50);
        stage->moved(100, 60);  // starts the drag
        // The 60-point step would take -10 to 50; a bounceable view follows past the edge, and one
        // that is not stops at 0.
        stage->moved(100, 120);
        EXPECT_EQ(offset().y, c.whileDragged);
        // Repeating the point makes the last step zero before release; the 30 frames then bring
        // the offset back to 0 in both cases.
        stage->moved(100, 120);
        stage->ended(100, 120);
        frames(30);
        EXPECT_EQ(offset().y, 0.0f);
    }
}

TEST_F(ScrollViewTest, ASmallContainerSettlesAtTheLeftAndTheTop)
{
    view->setContentSize(GxSize(100, 100));
    view->setContentOffset(GxPoint(-30, -30));
    // A 100 x 100 container in a 200 x 200 view: x goes to 0 and y to 200 - 100 = 100, which puts
    // the content's top at the view's top.
    view->relocateContainer(false);
    EXPECT_EQ(offset(), GxPoint(0, 100));
    view->setBounceable(false);
    stage->began(100, 100);
    stage->moved(90, 100);
    stage->moved(60, 100);
    // Without bouncing, a drag leftward still leaves x at 100, the view width less the
    // container's.
    EXPECT_EQ(offset(), GxPoint(100, 100));
    stage->ended(60, 100);
}

TEST_F(ScrollViewTest, ZoomStaysInsideItsLimitsAndStillTellsTheDelegate)
{
    // The default limit caps the scale at 1, yet the delegate is told once; setting the scale it
    // already has is not reported.
    view->setZoomScale(2);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(listener.zooms, 1);
    view->setZoomScale(1);
    EXPECT_EQ(listener.zooms, 1);
    view->setMaxScale(3);
    view->setZoomScale(2);
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    // The view's centre stays on the same point of the content.
    EXPECT_EQ(offset(), GxPoint(-100, -2100));
}

TEST_F(ScrollViewTest, APinchZoomsByTheFingersRatioAndOneFromASinglePointIsIgnored)
{
    view->setMinScale(0.5f);
    view->setMaxScale(4);
    touchtest::Touches fingers(2);
    // Both fingers touch down, then each is placed at its new point; only finger 2's move is
    // reported, after which both lift.
    auto pinch = [&](GxPoint a, GxPoint b, GxPoint a2, GxPoint b2) {
        fingers[1]->setTouchInfo(1, a.x, a.y);
        fingers[2]->setTouchInfo(2, b.x, b.y);
        EXPECT_TRUE(view->gxTouchBegan(fingers[1], nullptr));
        EXPECT_TRUE(view->gxTouchBegan(fingers[2], nullptr));
        fingers[1]->setTouchInfo(1, a2.x, a2.y);
        fingers[2]->setTouchInfo(2, b2.x, b2.y);
        view->gxTouchMoved(fingers[2], nullptr);
        view->gxTouchEnded(fingers[1], nullptr);
        view->gxTouchEnded(fingers[2], nullptr);
    };
    // Both fingers start on one point, so the starting distance is zero; the pinch changes nothing
    // and leaves no drag running.
    pinch({100, 100}, {100, 100}, {100, 100}, {150, 100});
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(listener.zooms, 0);
    EXPECT_FALSE(view->isDragging());

    // The fingers' distance goes from 40 to 80, a ratio of 2, which is within 0.5..4.
    pinch({80, 100}, {120, 100}, {80, 100}, {160, 100});
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    EXPECT_EQ(listener.zooms, 1);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndANewContainerReplacesAll)
{
    g2d::GxNode* child = g2d::GxNode::create();
    // The view's addChild puts the child into the container, with anchor (0, 0) and the given tag.
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(child->getAnchorPoint(), GxPoint(0, 0));
    EXPECT_EQ(child->getTag(), 7);

    g2d::GxNode* stray = g2d::GxNode::create();
    // Calls the base addChild, which bypasses the redirect and puts stray directly on the view.
    view->g2d::GxNode::addChild(stray, 0, 0);
    g2d::GxNode* old = view->getContainer();
    g2d::GxLayer* container = g2d::GxLayer::create();
    // The new container replaces every child of the view, stray included.
    view->setContainer(container);
    EXPECT_EQ(view->getContainer(), container);
    ASSERT_EQ(view->getChildren()->count(), 1u);
    EXPECT_EQ(view->getChildren()->objectAtIndex(0), container);
    EXPECT_EQ(stray->getParent(), nullptr);
    EXPECT_NE(old, container);
    // A null container is ignored, and the current one stays.
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), container);
}

}  // namespace
