// The stepper under synthetic taps and holds stepped through fixed frames: single steps, the
// clamp and the wrap at both ends, auto-repeat with and without events, the end labels and the
// pressed halves.
#include <string>

#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlStepper.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using g2d::GxPoint;
using g2d::gxColor3B;
using namespace g2d::extension;

// Lets a test switch the events of auto-repeat steps off, which the stepper offers no setter for.
class TestStepper : public GxControlStepper {
public:
    void setContinuous(bool continuous) { m_continuous = continuous; }
};

bool sameColour(const gxColor3B& c, int grey)
{
    return c.r == grey && c.g == grey && c.b == grey;
}

// Two halves of 40 x 30 side by side, centred on (200, 150): minus from x 160 to 200, plus from
// 200 to 240.
class StepperTest : public widgettest::WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        stepper = new TestStepper();
        ASSERT_TRUE(stepper->initWithMinusSpriteAndPlusSprite(sprite(40, 30), sprite(40, 30)));
        stepper->autorelease();
        stepper->setPosition(GxPoint(200, 150));
        stage->holder->addChild(stepper);
        recorder.listen(stepper, GxControlEventValueChanged);
    }
    Log valueChanges(int n) { return Log(size_t(n), "s:ValueChanged"); }

    static constexpr float kMinus = 180, kPlus = 220;
    TestStepper* stepper = nullptr;
    Log events;
    Recorder recorder{&events, "s"};
};

TEST_F(StepperTest, ATapStepsOnceAndMinusAtTheMinimumClampsOrWraps)
{
    EXPECT_EQ(stepper->getContentSize().width, 80.0f);
    EXPECT_TRUE(stage->tap(kPlus, 150));
    EXPECT_EQ(stepper->getValue(), 1.0);
    EXPECT_EQ(events, valueChanges(1));

    struct Case {
        bool wraps;
        double value;
    };
    for (const Case& c : {Case{false, 0.0}, Case{true, 100.0}}) {
        SCOPED_TRACE(c.wraps ? "wrapping" : "clamped");
        stepper->setWraps(c.wraps);
        stepper->setValue(0);
        events.clear();
        EXPECT_TRUE(stage->tap(kMinus, 150));
        EXPECT_EQ(stepper->getValue(), c.value);
        EXPECT_EQ(events, valueChanges(1));
    }
}

TEST_F(StepperTest, HoldingRepeatsAfterTheDelayAndStepsOnceMoreOnRelease)
{
    stage->began(kPlus, 150);
    EXPECT_TRUE(sameColour(stepper->getPlusSprite()->getColor(), 166));
    EXPECT_TRUE(sameColour(stepper->getMinusSprite()->getColor(), 255));
    run(0.4f);
    EXPECT_EQ(stepper->getValue(), 0.0);
    run(0.1f);
    EXPECT_EQ(stepper->getValue(), 1.0);
    run(0.5f);
    EXPECT_EQ(stepper->getValue(), 2.0);
    stage->ended(kPlus, 150);
    EXPECT_EQ(stepper->getValue(), 3.0);
    EXPECT_EQ(events, valueChanges(3));
    EXPECT_TRUE(sameColour(stepper->getPlusSprite()->getColor(), 255));
    // Steps at 0.45, 0.9, 1.35 and 1.8 s, then from 2.25 s on every 0.15 s (a frame or so
    // later each, as the timer counts whole frames).
    stepper->setValue(0);
    stage->began(kPlus, 150);
    run(2.0f);
    EXPECT_EQ(stepper->getValue(), 4.0);
    run(0.3f);
    const double slow = stepper->getValue();
    run(0.7f);
    EXPECT_GE(stepper->getValue() - slow, 4.0);
    stage->ended(kPlus, 150);
}

TEST_F(StepperTest, RepeatsAreSilentWhenNotContinuousButTheReleaseStepReports)
{
    stepper->setContinuous(false);
    stage->began(kPlus, 150);
    run(1.0f);
    EXPECT_EQ(stepper->getValue(), 2.0);
    EXPECT_TRUE(events.empty());
    stage->ended(kPlus, 150);
    EXPECT_EQ(stepper->getValue(), 3.0);
    EXPECT_EQ(events, valueChanges(1));
}

TEST_F(StepperTest, AtTheMaximumPlusIsGreyedNeverPressedAndReleaseClampsOrWraps)
{
    struct Case {
        bool wraps;
        double value;
    };
    for (const Case& c : {Case{false, 100.0}, Case{true, 0.0}}) {
        SCOPED_TRACE(c.wraps ? "wrapping" : "clamped");
        stepper->setWraps(c.wraps);
        stepper->setValue(100);
        EXPECT_TRUE(sameColour(stepper->getPlusLabel()->getColor(), c.wraps ? 55 : 147));
        events.clear();
        stage->began(kPlus, 150);
        EXPECT_TRUE(sameColour(stepper->getPlusSprite()->getColor(), 255));
        EXPECT_TRUE(sameColour(stepper->getMinusSprite()->getColor(), 255));
        run(1.0f);
        EXPECT_EQ(stepper->getValue(), 100.0);
        EXPECT_TRUE(events.empty());
        stage->ended(kPlus, 150);
        EXPECT_EQ(stepper->getValue(), c.value);
        EXPECT_EQ(events, valueChanges(1));
    }
}

TEST_F(StepperTest, TheLabelsShowWhichEndIsReachedUnlessWrapping)
{
    struct Case {
        double value;
        int minus, plus;
    };
    const Case clamped[] = {{0, 147, 55}, {50, 55, 55}, {100, 55, 147}};
    for (const Case& c : clamped) {
        SCOPED_TRACE(std::to_string(c.value));
        stepper->setValue(c.value);
        EXPECT_TRUE(sameColour(stepper->getMinusLabel()->getColor(), c.minus));
        EXPECT_TRUE(sameColour(stepper->getPlusLabel()->getColor(), c.plus));
    }
    stepper->setWraps(true);
    for (double value : {0.0, 100.0, 50.0}) {
        stepper->setValue(value);
        EXPECT_TRUE(sameColour(stepper->getMinusLabel()->getColor(), 55)) << value;
        EXPECT_TRUE(sameColour(stepper->getPlusLabel()->getColor(), 55)) << value;
    }
}

TEST_F(StepperTest, HalfAStepAboveTheMinimumSteppedDownClampsOrWraps)
{
    struct Case {
        bool wraps;
        double value;
    };
    for (const Case& c : {Case{false, 0.0}, Case{true, 100.0}}) {
        SCOPED_TRACE(c.wraps ? "wrapping" : "clamped");
        stepper->setWraps(c.wraps);
        stepper->setValue(0.5);
        EXPECT_TRUE(stage->tap(kMinus, 150));
        EXPECT_EQ(stepper->getValue(), c.value);
    }
}

TEST_F(StepperTest, LeavingDuringAHoldStopsTheRepeatAndComingBackRestartsIt)
{
    stage->began(kPlus, 150);
    stage->moved(300, 150);
    EXPECT_TRUE(sameColour(stepper->getPlusSprite()->getColor(), 255));
    run(1.0f);
    EXPECT_EQ(stepper->getValue(), 0.0);
    stage->moved(kPlus, 150);
    run(0.4f);
    EXPECT_EQ(stepper->getValue(), 0.0);
    run(0.1f);
    EXPECT_EQ(stepper->getValue(), 1.0);
    stage->moved(300, 150);
    stage->ended(300, 150);
    EXPECT_EQ(stepper->getValue(), 1.0);
    run(1.0f);
    EXPECT_EQ(stepper->getValue(), 1.0);
}

// A touch taken away (the window lost, the pointer grabbed) ends the hold: the repeat stops and
// the halves come up, but no step is made, since the player did not let go on a half.
TEST_F(StepperTest, ACancelledHoldStopsTheRepeatWithoutAStep)
{
    for (float x : {kPlus, kMinus}) {
        SCOPED_TRACE(x == kPlus ? "plus" : "minus");
        stepper->setValue(50);
        stage->began(x, 150);
        run(0.5f);
        const double held = stepper->getValue();
        EXPECT_EQ(held, x == kPlus ? 51.0 : 49.0);
        events.clear();
        stage->cancelled(x, 150);
        EXPECT_TRUE(sameColour(stepper->getPlusSprite()->getColor(), 255));
        EXPECT_TRUE(sameColour(stepper->getMinusSprite()->getColor(), 255));
        run(3.0f);
        EXPECT_EQ(stepper->getValue(), held);
        EXPECT_TRUE(events.empty());
        // The next touch works as usual.
        EXPECT_TRUE(stage->tap(kPlus, 150));
        EXPECT_EQ(stepper->getValue(), held + 1);
    }
}

}  // namespace
