// The switch: the strip's travel, taps and drags through the touch dispatcher with the slide
// stepped by frames, value-changed on every set, the disabled look, the masked picture read
// back from the window, and switches whose look cannot be built.
#include <string>
#include <vector>

#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlSwitch.h"
#include "extensions/GxControlSwitchSprite.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using g2d::GxPoint;
using namespace g2d::extension;
using widgettest::Rgba;

const Rgba kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kNothing = {0, 0, 0, 0};

// A 60 x 30 switch centred at (30, 32): it spans x 0..60 and y 17..47 in the window. The mask
// is opaque left of x 50 and clear from there; the on image is green, the off image blue, both
// 40 wide, and the thumb 20 x 6, so the strip travels from -30 (off) to 0 (on).
class SwitchTest : public widgettest::WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        g2d::GxTexture2D* mask = texture(60, 30, [](int x, int) { return x < 50 ? Rgba{255, 255, 255, 255} : kNothing; });
        widget = GxControlSwitch::create(g2d::GxSprite::createWithTexture(mask), sprite(40, 30, kGreen),
                                         sprite(40, 30, kBlue), sprite(20, 6));
        ASSERT_NE(widget, nullptr);
        widget->setPosition(GxPoint(30, 32));
        stage->holder->addChild(widget);
        recorder.listen(widget, 0x1ff);
    }
    float slider() { return widget->getSwitchSprite()->getSliderXPosition(); }

    GxControlSwitch* widget = nullptr;
    Log events;
    Recorder recorder{&events, "s"};
};

TEST_F(SwitchTest, TheStripTravelsBetweenItsEnds)
{
    // The thumb's and the on image's widths set the off end: thumb 40, on image 80 give -60.
    GxControlSwitch* wide = GxControlSwitch::create(sprite(100, 40), sprite(80, 40), sprite(80, 40), sprite(40, 40));
    ASSERT_NE(wide, nullptr);
    GxControlSwitchSprite* strip = wide->getSwitchSprite();
    EXPECT_TRUE(wide->isOn());
    EXPECT_EQ(strip->getOnPosition(), 0.0f);
    EXPECT_EQ(strip->getOffPosition(), -60.0f);
    EXPECT_EQ(wide->getContentSize().width, 100.0f);
    struct Case {
        float set, held;
    };
    const Case cases[] = {{-30, -30}, {-100, -60}, {50, 0}, {-60, -60}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        strip->setSliderXPosition(c.set);
        EXPECT_EQ(strip->getSliderXPosition(), c.held);
        EXPECT_EQ(strip->getOnSprite()->getPosition().x, 40 + c.held);
        EXPECT_EQ(strip->getOffSprite()->getPosition().x, 120 + c.held);
        EXPECT_EQ(strip->getThumbSprite()->getPosition().x, 80 + c.held);
    }
    // A drag beyond either end leaves the strip there.
    stage->holder->addChild(wide);
    wide->setPosition(GxPoint(300, 200));
    stage->began(300, 200);
    stage->moved(400, 200);
    EXPECT_EQ(strip->getSliderXPosition(), 0.0f);
    stage->moved(100, 200);
    EXPECT_EQ(strip->getSliderXPosition(), -60.0f);
    stage->ended(100, 200);
}

TEST_F(SwitchTest, TapsToggleAndDragsEndOnTheirHalf)
{
    struct Step {
        controltest::Stage::Phase phase;
        float x;
    };
    struct Case {
        const char* what;
        bool startOn;
        std::vector<Step> path;
        bool on;
    };
    using S = controltest::Stage;
    const Case cases[] = {
        {"tap on", true, {{S::Began, 20}, {S::Ended, 20}}, false},
        {"tap off", false, {{S::Began, 20}, {S::Ended, 20}}, true},
        {"drag ending at half the width", false, {{S::Began, 5}, {S::Moved, 15}, {S::Ended, 30}}, true},
        {"drag ending just left of half", true, {{S::Began, 40}, {S::Moved, 35}, {S::Ended, 29.9f}}, false},
        {"cancelled drag", false, {{S::Began, 5}, {S::Moved, 50}, {S::Cancelled, 50}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        widget->setOn(c.startOn);
        events.clear();
        for (const Step& s : c.path) {
            stage->send(s.phase, s.x, 32);
            if (s.phase == S::Began) {
                EXPECT_EQ(widget->getSwitchSprite()->getThumbSprite()->getColor().r, 166);
            }
        }
        EXPECT_EQ(widget->isOn(), c.on);
        EXPECT_EQ(widget->getSwitchSprite()->getThumbSprite()->getColor().r, 255);
        EXPECT_EQ(events, Log{"s:ValueChanged"});
        // The strip slides to its end in 0.2 s.
        run(0.25f);
        EXPECT_EQ(slider(), c.on ? 0.0f : -30.0f);
    }
}

TEST_F(SwitchTest, SettingTheCurrentValueStillReports)
{
    widget->setOn(true);
    widget->setOn(true, true);
    widget->setOn(false);
    EXPECT_EQ(events, (Log{"s:ValueChanged", "s:ValueChanged", "s:ValueChanged"}));
    EXPECT_EQ(slider(), -30.0f);
}

TEST_F(SwitchTest, ADisabledSwitchIsDimmedAndTakesNoTouch)
{
    widget->setEnabled(false);
    EXPECT_EQ(widget->getSwitchSprite()->getOpacity(), 128);
    EXPECT_EQ(widget->getState(), GxControlStateNormal);
    EXPECT_FALSE(stage->tap(20, 32));
    EXPECT_TRUE(widget->isOn());
    EXPECT_EQ(events, Log{});
    widget->setEnabled(true);
    EXPECT_EQ(widget->getSwitchSprite()->getOpacity(), 255);
    EXPECT_TRUE(stage->tap(20, 32));
}

TEST_F(SwitchTest, ThePictureIsCutToTheMask)
{
    struct Probe {
        int x;
        Rgba colour;
    };
    struct Case {
        const char* what;
        bool on;
        std::vector<Probe> probes;
    };
    // Below the thumb, at y 22.
    const Case cases[] = {
        {"on", true, {{20, kGreen}, {45, kBlue}, {55, kNothing}}},
        {"off", false, {{5, kGreen}, {20, kBlue}, {45, kBlue}, {55, kNothing}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        widget->setOn(c.on);
        draw(stage->scene);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.x);
            const Rgba got = pixel(p.x, 22);
            EXPECT_TRUE(widgettest::near(got, p.colour)) << nodetest::str(got);
        }
        // The thumb is drawn over the strip, unmasked.
        EXPECT_TRUE(widgettest::near(pixel(c.on ? 40 : 10, 32), Rgba{255, 255, 255, 255}));
    }
    // Half transparent while disabled.
    widget->setEnabled(false);
    draw(stage->scene);
    EXPECT_NEAR(pixel(5, 22)[1], 128, 3);
}

TEST_F(SwitchTest, SwitchesWhoseLookCannotBeBuiltAreRefused)
{
    g2d::GxSprite* noTexture = new g2d::GxSprite();
    noTexture->init();
    noTexture->autorelease();
    EXPECT_EQ(GxControlSwitch::create(noTexture, sprite(40, 30), sprite(40, 30), sprite(20, 6)), nullptr);
    EXPECT_EQ(GxControlSwitch::create(sprite(60, 30), nullptr, sprite(40, 30), sprite(20, 6)), nullptr);
    EXPECT_EQ(GxControlSwitch::create(sprite(60, 30), sprite(40, 30), sprite(40, 30), nullptr), nullptr);
}

}  // namespace
