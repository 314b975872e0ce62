// The binding store: defaults, lookups, labels, settings written on change and on reset.
#include <gtest/gtest.h>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/InputMapping.h"

namespace {

using namespace g2d;

class InputMappingTest : public ::testing::Test {
protected:
    void SetUp() override { mapping->resetToDefaults(0, 0), mapping->resetToDefaults(1, 0); }
    void TearDown() override { SetUp(); }
    InputMapping* mapping = InputMapping::getInstance();
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
};

TEST_F(InputMappingTest, DefaultsAreFoundPlayerOneFirst) {
    struct Case {
        int code;
        int button;
        int player;
    };
    const Case cases[] = {
        {kGxKeyEscape, InputButton::Pause, 0}, {kGxKeyA, InputButton::C, 0},
        {kGxKeyUpArrow, InputButton::Up, 0},   {kGxKeyE, InputButton::Up, 1},
        {kGxKeyReturn, InputButton::Start, 0}, {kGxKeyQ, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int player = 7;
        EXPECT_EQ(mapping->findKeyboardBinding(c.code, &player), c.button);
        EXPECT_EQ(player, c.player);
    }
    EXPECT_EQ(mapping->findPadBinding(0, kPadNone), InputButton::C);
    EXPECT_EQ(mapping->findPadBinding(1, 5), InputButton::Coin);
    EXPECT_FALSE(mapping->isAssignable(InputDeviceKind::Keyboard, kGxKeyEscape));
    EXPECT_TRUE(mapping->isAssignable(InputDeviceKind::Keyboard, kGxKeyA));
    EXPECT_TRUE(mapping->isAssignable(InputDeviceKind::Pad, 0));
}

TEST_F(InputMappingTest, BindingsAreStoredAndResetWritesEverySetting) {
    mapping->setBinding(0, InputDeviceKind::Keyboard, InputButton::Start, kGxKeySpace);
    EXPECT_EQ(settings->getIntegerForKey("p1_btn_start_keyboard", -5), kGxKeySpace);
    EXPECT_EQ(mapping->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Start), kGxKeySpace);
    // A pad direction has no setting: only the table changes.
    mapping->setBinding(1, InputDeviceKind::Pad, InputButton::Up, 7);
    EXPECT_EQ(mapping->findPadBinding(1, 7), InputButton::Up);
    EXPECT_EQ(settings->getIntegerForKey("p2_pad_up_pad", -5), -5);

    mapping->setBinding(1, InputDeviceKind::Pad, InputButton::A, 9);
    mapping->resetToDefaults(1, 0);  // any other kind resets both
    EXPECT_EQ(settings->getIntegerForKey("p2_btn_a_pad", -5), 1);
    EXPECT_EQ(settings->getIntegerForKey("p2_pad_up_keyboard", -5), kGxKeyE);
    EXPECT_EQ(mapping->findPadBinding(1, 7), -1);
}

TEST_F(InputMappingTest, LabelsOfKeysAndPadControls) {
    EXPECT_EQ(InputMapping::getKeyLabel(kGxKeyReturn), "Enter");
    EXPECT_EQ(InputMapping::getKeyLabel(kGxKeyKeypad9), "Numpad 9");
    // Arrows, pad controls and unnamed keys show localised texts (missing here).
    EXPECT_EQ(InputMapping::getKeyLabel(kGxKeyUpArrow), "Error loading ");
    EXPECT_EQ(InputMapping::getKeyLabel(kGxKeyGrave), "Error loading ");
    EXPECT_EQ(InputMapping::getPadLabel(0), "Error loading 0");
    EXPECT_EQ(InputMapping::getPadLabel(-5), "Error loading -5");
    EXPECT_EQ(mapping->getBindingLabel(0, InputDeviceKind::Keyboard, InputButton::A), "Space");
}

}  // namespace
