// The colour picker over a sheet written by the test, with the geometry the picker's distances
// assume: a 196 x 176 panel, a 160 x 160 hue ring and a 120 x 120 square, both centred on
// (-10, 0) of the picker. Markers after a colour is set, drags on the square and the ring through
// the touch dispatcher, the ring's radii, greys, disabling, and sheets that lack a frame.
#include <cmath>
#include <string>
#include <vector>

#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlColourPicker.h"
#include "extensions/GxControlHuePicker.h"
#include "extensions/GxControlSaturationBrightnessPicker.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using g2d::GxPoint;
using namespace g2d::extension;

struct Frame {
    const char* name;
    int w, h;
};
const std::vector<Frame> kFrames = {
    {"menuColourPanelBackground.png", 196, 176}, {"huePickerBackground.png", 160, 160},
    {"colourPicker.png", 12, 12},                {"colourPickerBackground.png", 120, 120},
    {"colourPickerOverlay.png", 120, 120},       {"colourPickerShadow.png", 120, 120},
};

// The picker's origin lies at (200, 150) in the window.
class ColourPickerTest : public widgettest::WidgetGLTest {
protected:
    // The sheet's list (format 0) and picture under "extensions/", without the frame named skip.
    void writeSheet(const std::string& skip = "")
    {
        std::string frames;
        for (const Frame& f : kFrames) {
            if (skip == f.name)
                continue;
            frames += "<key>" + std::string(f.name) + "</key><dict>" + number("x", 0) + number("y", 0) +
                      number("width", f.w) + number("height", f.h) + number("offsetX", 0) + number("offsetY", 0) +
                      number("originalWidth", f.w) + number("originalHeight", f.h) + "</dict>";
        }
        const std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
            frames + "</dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>\n";
        ASSERT_TRUE(vytest::writeFile(dir.file("extensions/GxControlColourPickerSpriteSheet.plist"), plist.data(),
                                      plist.size()));
        writePlain("extensions/GxControlColourPickerSpriteSheet.png", 256, 256, {255, 255, 255, 255});
    }
    static std::string number(const char* key, int value)
    {
        return "<key>" + std::string(key) + "</key><integer>" + std::to_string(value) + "</integer>";
    }
    void make()
    {
        writeSheet();
        picker = GxControlColourPicker::create();
        ASSERT_NE(picker, nullptr);
        picker->setPosition(GxPoint(200, 150));
        stage->holder->addChild(picker);
        recorder.listen(picker, GxControlEventValueChanged);
        hue = picker->getHuePicker();
        square = picker->getColourPicker();
    }
    void expectAt(g2d::GxSprite* marker, float x, float y)
    {
        EXPECT_NEAR(marker->getPosition().x, x, 1e-3f);
        EXPECT_NEAR(marker->getPosition().y, y, 1e-3f);
    }
    bool sameColour(const g2d::gxColor3B& c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }

    GxControlColourPicker* picker = nullptr;
    GxControlHuePicker* hue = nullptr;
    GxControlSaturationBrightnessPicker* square = nullptr;
    Log events;
    Recorder recorder{&events, "p"};
};

TEST_F(ColourPickerTest, SettingAColourMovesBothMarkersSilently)
{
    make();
    EXPECT_EQ(picker->getContentSize().width, 196.0f);
    EXPECT_EQ(square->getBoxSize(), 60);
    // Start positions: the panel's corner (-98, -88) plus 8 and 28.
    EXPECT_EQ(hue->getStartPos().x, -90.0f);
    EXPECT_EQ(square->getStartPos().y, -60.0f);

    picker->setColor({255, 0, 0});
    EXPECT_EQ(events, Log{});
    EXPECT_TRUE(sameColour(picker->getColor(), 255, 0, 0));
    // The hue marker at the ring's left, 65 units from the centre; the dragger at the square's
    // top-left corner (left -35, top 35).
    expectAt(hue->getSlider(), -75, 0);
    expectAt(square->getSlider(), -35, 35);
    EXPECT_TRUE(sameColour(square->getBackground()->getColor(), 255, 0, 0));

    struct Case {
        g2d::gxColor3B colour;
        float hueX, hueY;
        int tintR, tintG, tintB;
    };
    const Case cases[] = {
        {{0, 0, 255}, -10 + 65 * std::cos(float(M_PI) / 3), 65 * std::sin(float(M_PI) / 3), 0, 0, 255},
        {{0, 255, 255}, 55, 0, 0, 255, 255},
    };
    for (const Case& c : cases) {
        picker->setColor(c.colour);
        expectAt(hue->getSlider(), c.hueX, c.hueY);
        EXPECT_TRUE(sameColour(square->getBackground()->getColor(), c.tintR, c.tintG, c.tintB));
    }
    EXPECT_EQ(events, Log{});
}

TEST_F(ColourPickerTest, DraggingTheSquareSetsSaturationAndBrightness)
{
    make();
    picker->setColor({255, 0, 0});
    stage->began(190, 150);  // the circle's centre
    EXPECT_EQ(events, Log{"p:ValueChanged"});
    struct Step {
        GxPoint to;
        double s, v;
    };
    // The active square spans x -35..25 and y -25..35; the right edge stops at 24.
    const Step steps[] = {
        {{45, 0}, 1.0 / 60, 25.0 / 60},    // fully right: never 0
        {{-40, 20}, 1.0, 45.0 / 60},       // past the left edge
        {{-10, -40}, 35.0 / 60, 0},        // below the bottom edge
        {{-5, 35}, 30.0 / 60, 1},          // the top edge
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.to.x) + ", " + std::to_string(s.to.y));
        stage->moved(200 + s.to.x, 150 + s.to.y);
        EXPECT_NEAR(picker->getHSV().s, s.s, 1e-6);
        EXPECT_NEAR(picker->getHSV().v, s.v, 1e-6);
        // The colour follows; the hue stays.
        EXPECT_EQ(picker->getHSV().h, 0.0);
        const g2d::gxColor3B c = picker->getColor();
        EXPECT_NEAR(c.r, 255 * s.v, 1);
        EXPECT_NEAR(c.g, 255 * s.v * (1 - s.s), 1);
        EXPECT_NEAR(c.b, 255 * s.v * (1 - s.s), 1);
    }
    // Outside the circle the move changes nothing.
    const double before = picker->getHSV().s;
    stage->moved(200 + 60, 150 + 60);
    EXPECT_EQ(picker->getHSV().s, before);
    stage->ended(260, 210);
    // The touch that began and each move inside, none for the move outside.
    EXPECT_EQ(events, Log(5, "p:ValueChanged"));
}

TEST_F(ColourPickerTest, TheRingTakesTouchesStrictlyBetweenItsRadii)
{
    make();
    struct Case {
        float distance;
        bool taken;
    };
    const Case cases[] = {{59, false}, {80, false}, {59.5f, true}, {79.5f, true}, {40, false}, {90, false}};
    g2d::GxTouch* touch = stage->touches[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Straight up and straight right of the ring's centre (-10, 0).
        for (GxPoint at : {GxPoint(-10, c.distance), GxPoint(-10 + c.distance, 0)}) {
            touch->setTouchInfo(1, 200 + at.x, 150 + at.y);
            EXPECT_EQ(hue->gxTouchBegan(touch, nullptr), c.taken);
        }
    }
    // A touch at the top of the ring gives hue 270 and a colour of that hue.
    picker->setColor({255, 0, 0});
    events.clear();
    stage->began(190, 220);
    EXPECT_NEAR(hue->getHue(), 270.0f, 1e-3f);
    EXPECT_NEAR(picker->getHSV().h, 270.0, 1e-3);
    EXPECT_TRUE(sameColour(picker->getColor(), 127, 0, 255));
    EXPECT_EQ(events, Log{"p:ValueChanged"});
    // The marker follows onto the ring.
    expectAt(hue->getSlider(), -10, 65);
    stage->ended(190, 220);
}

TEST_F(ColourPickerTest, AGreyStaysGreyWhenTheHueIsDragged)
{
    make();
    picker->setColor({128, 128, 128});
    EXPECT_TRUE(std::isnan(picker->getHSV().h));
    // Without a hue the marker and the tint are those of hue 0.
    expectAt(hue->getSlider(), -75, 0);
    EXPECT_TRUE(sameColour(square->getBackground()->getColor(), 255, 0, 0));
    stage->began(190, 220);
    stage->moved(260, 150);
    stage->ended(260, 150);
    EXPECT_TRUE(sameColour(picker->getColor(), 128, 128, 128));
    EXPECT_EQ(events, (Log{"p:ValueChanged", "p:ValueChanged"}));

    // Black keeps its value 0 whatever the hue.
    picker->setColor({0, 0, 0});
    EXPECT_EQ(picker->getHSV().h, -1.0);
    stage->began(190, 220);
    stage->ended(190, 220);
    EXPECT_TRUE(sameColour(picker->getColor(), 0, 0, 0));
}

TEST_F(ColourPickerTest, DisablingDimsBothMarkersAndBlocksBothPickers)
{
    make();
    picker->setEnabled(false);
    EXPECT_EQ(hue->getSlider()->getOpacity(), 128);
    EXPECT_EQ(square->getSlider()->getOpacity(), 128);
    EXPECT_FALSE(hue->isEnabled());
    EXPECT_FALSE(square->isEnabled());
    EXPECT_FALSE(stage->tap(190, 150));  // square
    EXPECT_FALSE(stage->tap(190, 220));  // ring
    EXPECT_EQ(events, Log{});
    picker->setEnabled(true);
    EXPECT_EQ(hue->getSlider()->getOpacity(), 255);
    EXPECT_TRUE(stage->tap(190, 150));
    EXPECT_TRUE(stage->tap(190, 220));
    // The panel itself takes nothing.
    EXPECT_FALSE(stage->tap(200 + 95, 150 + 85));
}

TEST_F(ColourPickerTest, APickerWithoutItsSheetOrAFrameIsRefused)
{
    EXPECT_EQ(GxControlColourPicker::create(), nullptr);
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(f.name);
        g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
        writeSheet(f.name);
        EXPECT_EQ(GxControlColourPicker::create(), nullptr);
        drainPool();
    }
    // The sub-pickers alone refuse a target without their frames too.
    g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
    g2d::GxNode* target = g2d::GxNode::create();
    EXPECT_EQ(GxControlHuePicker::create(target, GxPoint()), nullptr);
    EXPECT_EQ(GxControlSaturationBrightnessPicker::create(target, GxPoint()), nullptr);
    EXPECT_EQ(GxControlHuePicker::create(nullptr, GxPoint()), nullptr);
}

}  // namespace
