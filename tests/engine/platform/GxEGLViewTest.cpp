// The view adapter without GL: design resolution under each policy, frame size rules, the view
// name, the link to the shell's GL view and frame timer, and the five touch slots.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "tests/engine/platform/ViewAdapterSupport.h"

namespace {

using g2d::GxDirector;
using g2d::GxEGLView;
using g2d::ResolutionPolicy;
using vytest::FakeTouch;
using vytest::TouchDelivery;

// Each test starts and ends without a director and with no shell objects installed.
class ViewAdapterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g2d::GxPlatformGLView::setShared(nullptr);
        g2d::GxPlatformFrameTimer::setShared(nullptr);
        GxDirector::sharedDirector()->release();
    }
};

TEST_F(ViewAdapterTest, DesignResolutionUnderEachPolicy)
{
    const struct {
        float frameW, frameH, designW, designH;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        float vpX, vpY, vpW, vpH;
        float visibleW, visibleH, originX, originY;
        float finalDesignW, finalDesignH;
    } cases[] = {
        {1280, 800, 1280, 800, g2d::kResolutionLargerScale, 1, 1, 0, 0, 1280, 800, 1280, 800, 0, 0, 1280, 800},
        {1440, 900, 1280, 720, g2d::kResolutionLargerScale, 1.25f, 1.25f, -80, 0, 1600, 900, 1152, 720, 64, 0, 1280,
         720},
        {1440, 900, 1280, 720, g2d::kResolutionSmallerScale, 1.125f, 1.125f, 0, 45, 1440, 810, 1280, 720, 0, 0, 1280,
         720},
        {1000, 600, 800, 600, g2d::kResolutionFixedHeight, 1, 1, 0, 0, 1000, 600, 1000, 600, 0, 0, 1000, 600},
        {800, 1000, 800, 600, g2d::kResolutionFixedWidth, 1, 1, 0, 0, 800, 1000, 800, 1000, 0, 0, 800, 1000},
        {1440, 900, 1280, 720, g2d::kResolutionIndependentScales, 1.125f, 1.25f, 0, 0, 1440, 900, 1280, 720, 0, 0,
         1280, 720},
        // Fixed height with a fraction: the design width is rounded up.
        {1001, 600, 800, 300, g2d::kResolutionFixedHeight, 2, 2, -0.5f, 0, 1002, 600, 501, 300, 0, 0, 501, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frameW << "x" << c.frameH << " / " << c.designW << "x" << c.designH
                                          << " policy " << c.policy);
        GxEGLView view;
        view.setFrameSize(c.frameW, c.frameH);
        view.setDesignResolutionSize(c.designW, c.designH, c.policy);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY);
        const g2d::GxRect& vp = view.getViewPortRect();
        EXPECT_FLOAT_EQ(vp.origin.x, c.vpX);
        EXPECT_FLOAT_EQ(vp.origin.y, c.vpY);
        EXPECT_FLOAT_EQ(vp.size.width, c.vpW);
        EXPECT_FLOAT_EQ(vp.size.height, c.vpH);
        EXPECT_FLOAT_EQ(view.getVisibleSize().width, c.visibleW);
        EXPECT_FLOAT_EQ(view.getVisibleSize().height, c.visibleH);
        EXPECT_FLOAT_EQ(view.getVisibleOrigin().x, c.originX);
        EXPECT_FLOAT_EQ(view.getVisibleOrigin().y, c.originY);
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, c.finalDesignW);
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, c.finalDesignH);
        EXPECT_EQ(view.getResolutionPolicy(), c.policy);
        // The director's window is the design space.
        EXPECT_FLOAT_EQ(GxDirector::sharedDirector()->getWinSize().width, c.finalDesignW);
        EXPECT_FLOAT_EQ(GxDirector::sharedDirector()->getWinSize().height, c.finalDesignH);
    }
}

TEST_F(ViewAdapterTest, ZeroDesignSizeAndLaterFrameSizes)
{
    GxEGLView view;
    EXPECT_EQ(view.getResolutionPolicy(), g2d::kResolutionUnset);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.0f);
    view.setFrameSize(1440, 900);
    // Before any design resolution the design size follows the frame.
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1440);
    EXPECT_FLOAT_EQ(view.getVisibleSize().height, 900);
    view.setDesignResolutionSize(1280, 720, g2d::kResolutionLargerScale);

    for (const auto& zero : {std::make_pair(0.0f, 720.0f), std::make_pair(1280.0f, 0.0f)}) {
        view.setDesignResolutionSize(zero.first, zero.second, g2d::kResolutionSmallerScale);
        EXPECT_EQ(view.getResolutionPolicy(), g2d::kResolutionLargerScale);
        EXPECT_FLOAT_EQ(view.getScaleX(), 1.25f);
        EXPECT_FLOAT_EQ(view.getViewPortRect().origin.x, -80);
        EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1280);
        EXPECT_FLOAT_EQ(GxDirector::sharedDirector()->getWinSize().width, 1280);
    }

    // A new frame resets the design size but keeps the scales and the viewport.
    view.setFrameSize(1000, 600);
    EXPECT_FLOAT_EQ(view.getFrameSize().width, 1000);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1000);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 600);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(view.getViewPortRect().size.width, 1600);
    EXPECT_FLOAT_EQ(view.getVisibleSize().width, 800);  // frame / old scale
    // Until the next design resolution.
    view.setDesignResolutionSize(800, 600, g2d::kResolutionLargerScale);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(view.getViewPortRect().origin.y, -75);
}

TEST_F(ViewAdapterTest, ViewNameKeepsFiftyCharactersAndItsEnd)
{
    GxEGLView view;
    EXPECT_STREQ(view.getViewName(), "");
    const std::string fifty(50, 'n');
    view.setViewName(fifty.c_str());
    EXPECT_EQ(std::string(view.getViewName()), fifty);
    view.setViewName((std::string(60, 'x')).c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(50, 'x'));
    view.setViewName("Vyrdan Annals");
    EXPECT_STREQ(view.getViewName(), "Vyrdan Annals");
    view.setViewName(nullptr);
    view.setViewName("");
    EXPECT_STREQ(view.getViewName(), "Vyrdan Annals");
}

TEST_F(ViewAdapterTest, TheShellsGLViewAndFrameTimer)
{
    vytest::FakeGLView glView;
    vytest::FakeFrameTimer timer;
    GxEGLView* view = GxEGLView::sharedOpenGLView();
    EXPECT_EQ(GxEGLView::sharedOpenGLView(), view);
    EXPECT_FALSE(view->isOpenGLReady());
    view->swapBuffers();  // no GL view: nothing to reach
    g2d::GxPlatformGLView::setShared(&glView);
    g2d::GxPlatformFrameTimer::setShared(&timer);
    EXPECT_TRUE(view->isOpenGLReady());
    view->swapBuffers();
    view->setIMEKeyboardState(true);
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(view->reservedQuery());
    EXPECT_TRUE(view->reservedToggle(true));
    view->end();
    EXPECT_EQ(glView.calls, (std::vector<std::string>{"swapBuffers", "becomeFirstResponder", "resignFirstResponder",
                                                      "removeFromSuperview"}));
    EXPECT_EQ(timer.calls, std::vector<std::string>{"end"});
    // The adapter is gone; the next use makes a new one with the defaults.
    GxEGLView* next = GxEGLView::sharedOpenGLView();
    EXPECT_EQ(next->getResolutionPolicy(), g2d::kResolutionUnset);
    delete next;
}

// Touches on a 1440 x 900 frame showing 1280 x 720 under policy 1: viewport (-80, 0), scale 1.25.
class TouchSlotTest : public ViewAdapterTest {
protected:
    void SetUp() override
    {
        FakeTouch::install();
        view.setFrameSize(1440, 900);
        view.setDesignResolutionSize(1280, 720, g2d::kResolutionLargerScale);
        view.setTouchDelegate(&delegate);
    }
    void TearDown() override
    {
        // Contacts outlive adapters: end whatever a test left live.
        int ids[] = {101, 102, 103, 104, 105, 106, 107};
        float xs[7] = {}, ys[7] = {};
        view.handleTouchesCancel(7, ids, xs, ys);
        ViewAdapterTest::TearDown();
    }
    void begin(std::vector<int> ids, float x = 100, float y = 50)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void move(std::vector<int> ids, float x, float y)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesMove(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void end(std::vector<int> ids, float x = 0, float y = 0)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    GxEGLView view;
    vytest::RecordingTouchDelegate delegate;
};

TEST_F(TouchSlotTest, FiveSlotsAreTakenFreedAndReused)
{
    begin({101, 102, 103, 104, 105});
    ASSERT_EQ(delegate.deliveries.size(), 1u);
    const TouchDelivery& began = delegate.deliveries[0];
    EXPECT_EQ(began.kind, "began");
    EXPECT_EQ(began.slots, (std::vector<int>{0, 1, 2, 3, 4}));
    // View point ((100 + 80) / 1.25, 50 / 1.25), in design points from the top left.
    EXPECT_FLOAT_EQ(began.xs[0], 144);
    EXPECT_FLOAT_EQ(began.ys[0], 40);
    // The set and the slot table hold each touch.
    EXPECT_EQ(began.retainCounts[0], 2u);

    // A sixth contact gets no slot and no touch; its later events find nothing.
    begin({106});
    move({106}, 10, 10);
    EXPECT_EQ(delegate.deliveries.size(), 1u);

    const int destroyedBefore = FakeTouch::destroyed;
    end({103}, 180, 90);
    ASSERT_EQ(delegate.deliveries.size(), 2u);
    EXPECT_EQ(delegate.deliveries[1].kind, "ended");
    EXPECT_EQ(delegate.deliveries[1].slots, std::vector<int>{2});
    EXPECT_FLOAT_EQ(delegate.deliveries[1].xs[0], 208);
    EXPECT_FLOAT_EQ(delegate.deliveries[1].ys[0], 72);
    // Only the set held it during delivery; it is gone afterwards.
    EXPECT_EQ(delegate.deliveries[1].retainCounts[0], 1u);
    EXPECT_EQ(FakeTouch::destroyed, destroyedBefore + 1);

    // The freed slot 2 is the first free one.
    begin({107});
    ASSERT_EQ(delegate.deliveries.size(), 3u);
    EXPECT_EQ(delegate.deliveries[2].slots, std::vector<int>{2});
    EXPECT_TRUE(delegate.eventWasAlwaysNull);
}

TEST_F(TouchSlotTest, EmptyDeliveriesAndLiveIds)
{
    // An end whose ids are all unknown still reports once, with an empty set.
    end({201, 202});
    ASSERT_EQ(delegate.deliveries.size(), 1u);
    EXPECT_EQ(delegate.deliveries[0].kind, "ended");
    EXPECT_TRUE(delegate.deliveries[0].slots.empty());
    // A begin or move with nothing to report calls nothing.
    begin({});
    move({201}, 1, 1);
    EXPECT_EQ(delegate.deliveries.size(), 1u);

    begin({101}, 100, 50);
    ASSERT_EQ(delegate.deliveries.size(), 2u);
    // A begin for a live id changes nothing: no delivery, the touch keeps its position.
    begin({101}, 500, 500);
    EXPECT_EQ(delegate.deliveries.size(), 2u);
    move({101, 999}, 180, 90);
    ASSERT_EQ(delegate.deliveries.size(), 3u);
    EXPECT_EQ(delegate.deliveries[2].kind, "moved");
    EXPECT_EQ(delegate.deliveries[2].slots, std::vector<int>{0});
    EXPECT_FLOAT_EQ(delegate.deliveries[2].xs[0], 208);

    int ids[] = {101};
    float xs[] = {0}, ys[] = {0};
    view.handleTouchesCancel(1, ids, xs, ys);
    ASSERT_EQ(delegate.deliveries.size(), 4u);
    EXPECT_EQ(delegate.deliveries[3].kind, "cancelled");
    EXPECT_EQ(delegate.deliveries[3].slots, std::vector<int>{0});
    // The id is forgotten: a new begin takes slot 0 again.
    begin({101});
    EXPECT_EQ(delegate.deliveries.back().slots, std::vector<int>{0});
}

}  // namespace
