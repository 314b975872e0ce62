// The potentiometer turned by synthetic drags around its progress timer: values from the turned
// angle, the clamp at both ends, the jump below the knob, where a drag may start, what the value
// shows, the range setters, and knobs that cannot be made.
#include <cmath>
#include <string>
#include <vector>

#include "engine/misc_nodes/GxProgressTimer.h"
#include "extensions/GxControlPotentiometer.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using g2d::GxPoint;
using namespace g2d::extension;

// The knob's origin (the progress timer's centre) lies at (200, 150) in the window; its track is
// 100 x 80, so a drag starts closer than 40 units.
class PotentiometerTest : public widgettest::WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        // The track and progress pictures are both 100 x 80. That size is the knob's content width
        // checked below, and half of its smaller side, 40 units, is the radius a drag must start
        // inside.
        writePlain("track.png", 100, 80, {40, 40, 40, 255});
        writePlain("progress.png", 100, 80, {0, 200, 0, 255});
        writePlain("thumb.png", 20, 20, {255, 255, 255, 255});
        // Creation loads the three files by name. The last test shows that a missing one makes
        // create return null, so the pictures are written first.
        knob = GxControlPotentiometer::create("track.png", "progress.png", "thumb.png");
        ASSERT_NE(knob, nullptr);
        knob->setPosition(GxPoint(200, 150));
        stage->holder->addChild(knob);
        recorder.listen(knob, GxControlEventValueChanged);
    }
    // A drag through points relative to the knob's centre.
    void drag(const std::vector<GxPoint>& points)
    {
        // Only the first point begins the touch and the rest are moves; the release repeats the
        // last point.
        stage->began(200 + points[0].x, 150 + points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            stage->moved(200 + points[i].x, 150 + points[i].y);
        const GxPoint& last = points.back();
        stage->ended(200 + last.x, 150 + last.y);
    }

    GxControlPotentiometer* knob = nullptr;
    Log events;
    Recorder recorder{&events, "k"};
};

TEST_F(PotentiometerTest, TurningClockwiseRaisesTheValue)
{
    EXPECT_EQ(knob->getValue(), 0.0f);
    EXPECT_EQ(knob->getContentSize().width, 100.0f);
    // 30 units straight above the centre, inside the 40-unit start radius; the value is still 0
    // here.
    stage->began(200, 180);  // top
    EXPECT_TRUE(knob->isSelected());
    struct Step {
        GxPoint to;
        float value;
    };
    // Each move adds the angle turned from the previous point, divided by 360. Top to right is 90
    // degrees clockwise (0.25), right to bottom adds 0.25, left back to bottom takes 0.25 off.
    // Bottom to (21.2, 21.2), 45 degrees right of the top, counts the short way round: 135 degrees
    // counter-clockwise, so 0.5 - 0.375 = 0.125.
    const Step steps[] = {
        {{30, 0}, 0.25f},   // a quarter turn clockwise
        {{0, -30}, 0.5f},   // bottom
        {{-30, 0}, 0.75f},  // a further half turn in all
        {{0, -30}, 0.5f},   // back counter-clockwise
        {{21.2132f, 21.2132f}, 0.125f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.to.x) + ", " + std::to_string(s.to.y));
        stage->moved(200 + s.to.x, 150 + s.to.y);
        EXPECT_NEAR(knob->getValue(), s.value, 1e-5f);
    }
    stage->ended(221, 171);
    EXPECT_NEAR(knob->getValue(), 0.125f, 1e-5f);
    EXPECT_FALSE(knob->isSelected());
}

TEST_F(PotentiometerTest, TurningPastAnEndStaysThereAndStillReports)
{
    events.clear();
    // Counter-clockwise from the top would go below 0 on both moves. The value stays clamped at 0,
    // yet the log still holds two reports.
    drag({{0, 30}, {-30, 0}, {0, -30}});
    EXPECT_EQ(knob->getValue(), 0.0f);
    EXPECT_EQ(events, (Log{"k:ValueChanged", "k:ValueChanged"}));
    knob->setValue(0.9f);
    // 0.9 plus a quarter turn would be 1.15, so it stops at the maximum 1.
    drag({{0, 30}, {30, 0}});
    EXPECT_EQ(knob->getValue(), 1.0f);
}

TEST_F(PotentiometerTest, CrossingBelowTheKnobCountsTheShortTurn)
{
    // Each point lies atan(10/30) from straight down, so the short turn between them is twice
    // that. As a fraction of a full turn, about 0.1024 is added to or taken from 0.5.
    const float turn = std::atan2(10.0f, 30.0f) * 2 * 180 / float(M_PI);  // about 36.87 degrees
    struct Case {
        const char* what;
        GxPoint from, to;
        float change;
    };
    const Case cases[] = {
        {"clockwise, right to left", {10, -30}, {-10, -30}, turn / 360},
        {"counter-clockwise, left to right", {-10, -30}, {10, -30}, -turn / 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        knob->setValue(0.5f);
        drag({c.from, c.to});
        EXPECT_NEAR(knob->getValue(), 0.5f + c.change, 1e-5f);
    }
}

TEST_F(PotentiometerTest, ADragStartsStrictlyInsideHalfTheSmallerSide)
{
    struct Case {
        GxPoint at;
        bool claimed;
    };
    // 40 on either axis equals half the smaller side and is refused, while 39.9 is claimed. (45,
    // 0) lies within the 50-unit half width yet is refused, so the wider side does not widen the
    // area.
    const Case cases[] = {{{40, 0}, false}, {{0, -40}, false}, {{39.9f, 0}, true}, {{0, 39.9f}, true}, {{45, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        EXPECT_EQ(stage->tap(200 + c.at.x, 150 + c.at.y), c.claimed);
    }
}

TEST_F(PotentiometerTest, TheValueShowsAsArcAndThumb)
{
    struct Case {
        float set, value, percentage, rotation;
    };
    // Over the default range 0..1 the arc's percentage is value times 100 and the thumb's rotation
    // value times 360. For example, 0.25 gives 25 and 90. 2 and -1 are clamped to 1 and 0 first,
    // and every call reports, clamped or not.
    const Case cases[] = {{0.5f, 0.5f, 50, 180}, {0.25f, 0.25f, 25, 90}, {2, 1, 100, 360}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        events.clear();
        knob->setValue(c.set);
        EXPECT_EQ(knob->getValue(), c.value);
        EXPECT_EQ(knob->getProgressTimer()->getPercentage(), c.percentage);
        EXPECT_EQ(knob->getThumbSprite()->getRotation(), c.rotation);
        EXPECT_EQ(events, Log{"k:ValueChanged"});
    }
    // While dragged the thumb is grey.
    stage->began(200, 170);
    // The thumb's red channel drops to 166 while selected and returns to 255 on release.
    EXPECT_EQ(knob->getThumbSprite()->getColor().r, 166);
    stage->ended(200, 170);
    EXPECT_EQ(knob->getThumbSprite()->getColor().r, 255);
}

TEST_F(PotentiometerTest, ADisabledKnobDimsItsThumbAndTakesNoDrag)
{
    knob->setEnabled(false);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 128);
    EXPECT_FALSE(stage->tap(200, 170));
    drag({{0, 30}, {30, 0}});
    EXPECT_EQ(knob->getValue(), 0.0f);
    knob->setEnabled(true);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 255);
    EXPECT_TRUE(stage->tap(200, 170));
}

TEST_F(PotentiometerTest, RangeSettersKeepTheRangeOpenAndApplyTheOtherEnd)
{
    knob->setMinimumValue(2);
    // Raising the minimum to 2, above the maximum 1, pushes the maximum to 3, one above it, and
    // the value ends at that new maximum.
    EXPECT_EQ(knob->getMaximumValue(), 3.0f);
    EXPECT_EQ(knob->getValue(), 3.0f);
    // Lowering the maximum to 1, below the minimum 2, pulls the minimum to 0, one below it, and
    // the value ends at that new minimum.
    knob->setMaximumValue(1);
    EXPECT_EQ(knob->getMinimumValue(), 0.0f);
    EXPECT_EQ(knob->getValue(), 0.0f);
    knob->setMaximumValue(4);
    knob->setValue(3);
    // In the range 0..4 the value 3 is three quarters of the span, so 75 percent of the arc.
    EXPECT_EQ(knob->getProgressTimer()->getPercentage(), 75.0f);
}

TEST_F(PotentiometerTest, KnobsWithoutTheirPicturesAreRefused)
{
    // Each of the three pictures is required; a missing file in any position makes create return
    // null.
    EXPECT_EQ(GxControlPotentiometer::create("missing.png", "progress.png", "thumb.png"), nullptr);
    EXPECT_EQ(GxControlPotentiometer::create("track.png", "missing.png", "thumb.png"), nullptr);
    EXPECT_EQ(GxControlPotentiometer::create("track.png", "progress.png", "missing.png"), nullptr);
}

}  // namespace
