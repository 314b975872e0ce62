// The slider under synthetic touches: values along the track, the clamp to the range and to the
// allowed range, the range setters, where the thumb and the progress bar go, and a disabled
// slider.
#include <string>

#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlSlider.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using g2d::GxPoint;
using namespace g2d::extension;

// A track of 100 x 20 and a thumb of 20 x 30: the slider is 100 x 30, centred on (200, 150), so
// the track runs from x 150 to 250 and a touch may start from 140 to 260.
class SliderTest : public widgettest::WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        // Background and progress are both 100 x 20 and the thumb is 20 x 30. The slider's size is
        // the track's width by the thumb's height, as the first test checks.
        slider = GxControlSlider::create(sprite(100, 20), sprite(100, 20), sprite(20, 30));
        ASSERT_NE(slider, nullptr);
        slider->setPosition(GxPoint(200, 150));
        stage->holder->addChild(slider);
        recorder.listen(slider, GxControlEventValueChanged);
    }
    // A drag stays on y = 150, the slider's centre line; only the start and end x vary.
    void drag(float fromX, float toX)
    {
        stage->began(fromX, 150);
        stage->moved(toX, 150);
        stage->ended(toX, 150);
    }

    GxControlSlider* slider = nullptr;
    Log events;
    Recorder recorder{&events, "s"};
};

TEST_F(SliderTest, ANewSliderTakesTouchesAlongItsTrack)
{
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(slider->getMinimumValue(), 0.0f);
    EXPECT_EQ(slider->getMaximumValue(), 1.0f);
    EXPECT_EQ(slider->getContentSize().width, 100.0f);
    EXPECT_EQ(slider->getContentSize().height, 30.0f);
    struct Case {
        float x;
        float value;
    };
    // A tap sets (x - 150) / 100 over the 100-unit track: 200 gives 0.5 and 175 gives 0.25. 145
    // and 255 lie in the touchable margins and clamp to 0 and 1. Each case first sets 0.7, so a
    // tap that changed nothing would show.
    const Case cases[] = {{200, 0.5f}, {175, 0.25f}, {145, 0.0f}, {255, 1.0f}, {150, 0.0f}, {250, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x));
        slider->setValue(0.7f);
        EXPECT_TRUE(stage->tap(c.x, 150));
        EXPECT_NEAR(slider->getValue(), c.value, 1e-5f);
    }
    // Half a thumb beyond either end is still the slider's; further out is not.
    EXPECT_TRUE(stage->tap(140, 150));
    EXPECT_TRUE(stage->tap(260, 150));
    // One unit past the 10-unit margin on either side is refused. So is y 166, one past the
    // thumb's half height of 15 above 150.
    EXPECT_FALSE(stage->tap(139, 150));
    EXPECT_FALSE(stage->tap(261, 150));
    EXPECT_FALSE(stage->tap(200, 166));
}

TEST_F(SliderTest, SettingTheValueClampsItAndReportsEveryCall)
{
    // setValue reports on every call, even when it clamps or repeats the value, so the log is
    // cleared before the calls it counts.
    events.clear();
    slider->setValue(5);
    EXPECT_EQ(slider->getValue(), 1.0f);
    EXPECT_EQ(events, (Log{"s:ValueChanged"}));
    slider->setValue(-2);
    EXPECT_EQ(slider->getValue(), 0.0f);
    events.clear();
    slider->setValue(1);
    slider->setValue(1);
    EXPECT_EQ(events, (Log{"s:ValueChanged", "s:ValueChanged"}));
}

TEST_F(SliderTest, TheRangeSettersKeepTheRangeOpenAndReclampTheValue)
{
    struct Case {
        const char* what;
        bool minimum;
        float bound;
        float min, max, minAllowed, maxAllowed, value;
    };
    // A minimum of 3, above the maximum 1, moves the maximum to 4 and the minimum allowed to 3,
    // but the maximum allowed stays 1. A maximum of -2 moves the minimum to -3 and the maximum
    // allowed to -2, while the minimum allowed stays 0. In both cases the value lands on the end
    // that was set.
    const Case cases[] = {
        {"minimum 3", true, 3, 3, 4, 3, 1, 3},
        {"maximum -2", false, -2, -3, -2, 0, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxControlSlider* s = GxControlSlider::create(sprite(100, 20), sprite(100, 20), sprite(20, 30));
        ASSERT_NE(s, nullptr);
        if (c.minimum)
            s->setMinimumValue(c.bound);
        else
            s->setMaximumValue(c.bound);
        EXPECT_EQ(s->getMinimumValue(), c.min);
        EXPECT_EQ(s->getMaximumValue(), c.max);
        EXPECT_EQ(s->getMinimumAllowedValue(), c.minAllowed);
        EXPECT_EQ(s->getMaximumAllowedValue(), c.maxAllowed);
        EXPECT_EQ(s->getValue(), c.value);
    }
    // With the allowed bounds crossed (3 and 1) the minimum allowed value wins for every touch.
    slider->setMinimumValue(3);
    // In the range 3..4, drags to the left end, the centre and the right end would give 3, 3.5 and
    // 4, yet each ends at 3.
    for (float x : {150.0f, 200.0f, 250.0f}) {
        drag(200, x);
        EXPECT_EQ(slider->getValue(), 3.0f) << x;
    }
}

TEST_F(SliderTest, TheAllowedRangeStopsTouchesButNotTheSetter)
{
    slider->setMinimumAllowedValue(0.2f);
    slider->setMaximumAllowedValue(0.8f);
    // A drag to 140 would reach -0.1 and one to 260 would reach 1.1. Touches stop at the allowed
    // 0.2 and 0.8 instead.
    drag(200, 140);
    EXPECT_NEAR(slider->getValue(), 0.2f, 1e-6f);
    drag(200, 260);
    EXPECT_NEAR(slider->getValue(), 0.8f, 1e-6f);
    // The setter clamps only to the range 0..1, so 0 is kept though it lies below the allowed
    // minimum.
    slider->setValue(0);
    EXPECT_EQ(slider->getValue(), 0.0f);
}

TEST_F(SliderTest, TheThumbAndTheProgressBarFollowTheValue)
{
    for (float value : {0.0f, 0.25f, 0.6f, 1.0f}) {
        SCOPED_TRACE(std::to_string(value));
        slider->setValue(value);
        // Over the range 0..1, the thumb's x within the slider and the progress bar's width are
        // both value times the 100-unit track. The bar stays anchored at x 0.
        const float x = value * 100;
        EXPECT_NEAR(slider->getThumbSprite()->getPositionX(), x, 1e-4f);
        EXPECT_NEAR(slider->getProgressSprite()->getContentSize().width, x, 1e-4f);
        EXPECT_EQ(slider->getProgressSprite()->getPositionX(), 0.0f);
    }
}

TEST_F(SliderTest, ADragShowsItselfOnTheThumbAndSnapsToItOnRelease)
{
    stage->began(175, 150);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_EQ(slider->getThumbSprite()->getColor().r, 166);
    stage->moved(230, 150);
    EXPECT_NEAR(slider->getValue(), 0.8f, 1e-5f);
    // The release at x 100, outside the touch area, leaves the value where the last move put it:
    // (230 - 150) / 100 = 0.8.
    stage->ended(100, 150);
    EXPECT_NEAR(slider->getValue(), 0.8f, 1e-5f);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_EQ(slider->getThumbSprite()->getColor().r, 255);
}

TEST_F(SliderTest, ADisabledSliderIgnoresNewTouchesAndFinishesADragInProgress)
{
    stage->began(175, 150);
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    // The drag begun before disabling keeps working. The move to 200 still sets 0.5, and the
    // release deselects the slider and restores the thumb's colour.
    stage->moved(200, 150);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5f);
    stage->ended(200, 150);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_EQ(slider->getThumbSprite()->getColor().r, 255);

    // A new touch is not taken while disabled and leaves 0.5. Once re-enabled, the same tap at 225
    // gives (225 - 150) / 100 = 0.75.
    EXPECT_FALSE(stage->tap(225, 150));
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5f);
    slider->setEnabled(true);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
    EXPECT_TRUE(stage->tap(225, 150));
    EXPECT_NEAR(slider->getValue(), 0.75f, 1e-5f);
}

TEST_F(SliderTest, ASliderWithoutAllItsImagesIsNotMade)
{
    writePlain("track.png", 100, 20, {40, 40, 40, 255});
    writePlain("thumb.png", 20, 30, {255, 255, 255, 255});
    EXPECT_NE(GxControlSlider::create("track.png", "track.png", "thumb.png"), nullptr);
    // A missing file for any image, or a null sprite passed directly, makes create return null.
    // The same file may serve as both background and progress.
    EXPECT_EQ(GxControlSlider::create("track.png", "missing.png", "thumb.png"), nullptr);
    EXPECT_EQ(GxControlSlider::create(sprite(100, 20), nullptr, sprite(20, 30)), nullptr);
}

}  // namespace
