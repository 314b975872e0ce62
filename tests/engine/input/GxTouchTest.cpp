// Touch objects (the three points, conversion on every request) and touch handlers (what they
// keep alive and let go).
#include "engine/input/GxStandardTouchHandler.h"
#include "engine/input/GxTargetedTouchHandler.h"
#include "engine/input/GxTouch.h"
#include "tests/engine/input/TouchTestSupport.h"

using namespace g2d;
using touchtest::CountedTouch;
using touchtest::Pad;

namespace {

// Checks both coordinates and tags any failure with `what`, so a failing check inside a loop says
// which of the three points differed.
void expectPoint(const GxPoint& p, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
}

TEST(GxTouch, PointsAfterEachSetTouchInfo) {
    struct Case {
        std::vector<GxPoint> calls;
        GxPoint start, point, previous;
    };
    // Each case is the points passed to setTouchInfo in order and the expected start, point and
    // previous. The first call sets start and point to the same place and leaves previous at zero.
    // Each later call moves point into previous, and start stays put. For example, (5,6), (7,8)
    // and (9,10) give start (5,6), point (9,10) and previous (7,8).
    const Case cases[] = {
        {{}, {0, 0}, {0, 0}, {0, 0}},
        {{{5, 6}}, {5, 6}, {5, 6}, {0, 0}},
        {{{5, 6}, {7, 8}}, {5, 6}, {7, 8}, {5, 6}},
        {{{5, 6}, {7, 8}, {9, 10}}, {5, 6}, {9, 10}, {7, 8}},
    };
    for (const Case& c : cases) {
        GxTouch* t = new GxTouch();
        int id = 0;
        // IDs count up from 1, so getID must equal the last ID passed, or 0 when there were no
        // calls.
        for (const GxPoint& p : c.calls) t->setTouchInfo(++id, p.x, p.y);
        SCOPED_TRACE(c.calls.size());
        EXPECT_EQ(t->getID(), id);
        expectPoint(t->getStartLocationInView(), c.start.x, c.start.y, "start");
        expectPoint(t->getLocationInView(), c.point.x, c.point.y, "point");
        expectPoint(t->getPreviousLocationInView(), c.previous.x, c.previous.y, "previous");
        // Ends the one reference taken by new.
        t->release();
    }
}

// A stand-in for the director's conversion: y flipped in a window of this height, then scaled.
struct View {
    static float height, scale;
    // Flips y inside the window height, then scales both axes. With height 100 and scale 1,
    // (10,20) becomes (10,80).
    static GxPoint toGL(const GxPoint& p) { return GxPoint(p.x * scale, (height - p.y) * scale); }
};
float View::height = 100.0f;
float View::scale = 1.0f;

TEST(GxTouch, LocationsFollowTheConversionAsItIsNow) {
    // The converter is static state shared by all touches, so it is saved here and put back at the
    // end of the test.
    GxTouchLocationConverter saved = GxTouch::getLocationConverter();
    GxTouch* t = new GxTouch();
    t->setTouchInfo(1, 10, 20);
    t->setTouchInfo(1, 30, 50);
    // With no converter, getLocation returns the view coordinates unchanged.
    GxTouch::setLocationConverter(nullptr);
    expectPoint(t->getLocation(), 30, 50, "without a converter");

    GxTouch::setLocationConverter(&View::toGL);
    View::height = 100.0f;
    View::scale = 1.0f;
    expectPoint(t->getLocation(), 30, 50, "point");
    // Previous and start are both (10,20), the first call, and convert to (10, 100-20).
    expectPoint(t->getPreviousLocation(), 10, 80, "previous");
    expectPoint(t->getStartLocation(), 10, 80, "start");
    // The delta is the converted point minus the converted previous: (30,50) minus (10,80) gives
    // (20,-30).
    expectPoint(t->getDelta(), 20, -30, "delta");
    // Another window size and projection: the same touch answers differently.
    View::height = 200.0f;
    View::scale = 2.0f;
    // Conversion runs on each request. (30,50) becomes (30*2, (200-50)*2) = (60,300), and previous
    // becomes (20,360), so the delta is (40,-60).
    expectPoint(t->getLocation(), 60, 300, "point after the change");
    expectPoint(t->getDelta(), 40, -60, "delta after the change");
    t->release();
    GxTouch::setLocationConverter(saved);
}

class TouchHandlerTest : public objtest::PoolTest {};

TEST_F(TouchHandlerTest, ReleasingAHandlerLetsItsDelegateAndClaimedTouchesGoOnce) {
    std::vector<std::string> log;
    int padsGone = 0, touchesGone = 0;
    struct Case {
        bool targeted;
        int claimed;
    };
    // The cases are a standard handler, a targeted handler with no claimed touches, and a targeted
    // handler holding two claimed touches.
    for (const Case& c : {Case{false, 0}, Case{true, 0}, Case{true, 2}}) {
        padsGone = touchesGone = 0;
        Pad* p = new Pad(&log, "p", &padsGone);
        GxTouchHandler* handler;
        if (c.targeted) {
            GxTargetedTouchHandler* targeted = new GxTargetedTouchHandler();
            ASSERT_TRUE(targeted->initWithDelegate(p, 3, false));
            EXPECT_FALSE(targeted->isSwallowsTouches());
            EXPECT_EQ(targeted->getClaimedTouches()->count(), 0);
            for (int i = 0; i < c.claimed; ++i) {
                GxTouch* t = new CountedTouch(&touchesGone);
                targeted->getClaimedTouches()->addObject(t);
                // The claimed-touches set keeps its own hold on the touch. After this release, the
                // set is the only holder, so touchesGone counts only when the handler lets the set
                // go.
                t->release();
            }
            handler = targeted;
        } else {
            handler = new GxStandardTouchHandler();
            ASSERT_TRUE(handler->initWithDelegate(p, 3));
        }
        EXPECT_EQ(handler->getDelegate(), p);
        EXPECT_EQ(handler->getPriority(), 3);
        EXPECT_EQ(handler->getEnabledSelectors(), 0);
        // From here on, the handler's hold is all that keeps the pad alive.
        p->release();
        EXPECT_EQ(padsGone, 0) << "the handler holds its delegate";
        EXPECT_EQ(touchesGone, 0);
        handler->release();
        EXPECT_EQ(padsGone, 1);
        EXPECT_EQ(touchesGone, c.claimed);
    }
}

TEST_F(TouchHandlerTest, SetDelegateTakesTheNewOneBeforeLettingTheOldGo) {
    std::vector<std::string> log;
    int gone = 0;
    Pad* p = new Pad(&log, "p", &gone);
    Pad* q = new Pad(&log, "q", &gone);
    GxTouchHandler* handler = GxStandardTouchHandler::handlerWithDelegate(p, 0);
    ASSERT_NE(handler, nullptr);
    p->release();
    // If setDelegate let the old delegate go before taking the new one, p would reach zero
    // references here and be destroyed.
    handler->setDelegate(p);  // the same one again survives
    EXPECT_EQ(gone, 0);
    // Replacing p with q drops the handler's only hold on p.
    handler->setDelegate(q);
    EXPECT_EQ(gone, 1);
    handler->setDelegate(nullptr);
    q->release();
    EXPECT_EQ(gone, 2);
    // A delegate without an object base cannot be kept alive: no handler.
    struct Bare : GxTouchDelegate {} bare;
    EXPECT_EQ(GxTargetedTouchHandler::handlerWithDelegate(&bare, 0, true), nullptr);
    // A null delegate is accepted and still yields a handler.
    GxTargetedTouchHandler* made = GxTargetedTouchHandler::handlerWithDelegate(nullptr, -1, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isSwallowsTouches());
    endFrame();
}

}  // namespace
