// The binding store: defaults, lookups, labels, settings written on change and on reset.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/InputMapping.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include "tests/game/support/ResourceFolder.h"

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

// The label of a key with the arrows' and the unnamed keys' texts loaded; the other tests of this
// program see these texts missing, as before.
std::string namedLabel(int32_t code) {
    gametest::ResourceFolder resources;
    const auto load = [&](const std::vector<std::string>& texts) {
        const char* keys[] = {"gamepad_up_label", "gamepad_down_label", "gamepad_left_label", "gamepad_right_label",
                              "none_label"};
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n";
        for (size_t i = 0; i < texts.size(); i++)
            body += std::string("<string name=\"") + keys[i] + "\">" + texts[i] + "</string>\n";
        resources.write("translations/yq_strings_en.xml", body + "</resources>\n");
        StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
    };
    load({"Up", "Down", "Left", "Right", "None"});
    const std::string label = InputMapping::getKeyLabel(code);
    load(std::vector<std::string>(5, "Error loading "));
    return label;
}

TEST_F(InputMappingTest, DefaultTablesExactly) {
    const int32_t bits[] = {InputButton::Up, InputButton::Down, InputButton::Left, InputButton::Right,
                            InputButton::A,  InputButton::B,    InputButton::C,    InputButton::D,
                            InputButton::Start, InputButton::Coin, InputButton::Pause, InputButton::Hd};
    const std::vector<int32_t> expected[3] = {
        {126, 125, 123, 124, 49, 60, 0, 0, 36, 8, 53, 35},
        {14, 2, 1, 3, 11, 45, 0, 0, 9, 51, 53, 35},
        {-10, -20, -30, -40, 1, 2, -1, -1, 3, 5, 0, -1},
    };
    const BindingTable* defaults = InputMapping::getDefaultBindings();
    for (int player = 0; player < 2; player++) {
        std::vector<int32_t> keys, pad, current;
        for (int32_t bit : bits) {
            keys.push_back(defaults[player].at(InputDeviceKind::Keyboard).at(bit));
            pad.push_back(defaults[player].at(InputDeviceKind::Pad).at(bit));
            current.push_back(mapping->bindings(player).at(InputDeviceKind::Keyboard).at(bit));
        }
        EXPECT_EQ(keys, expected[player]) << player;
        EXPECT_EQ(current, expected[player]) << player;
        EXPECT_EQ(pad, expected[2]) << player;
        EXPECT_EQ(defaults[player].size(), 2u);
        EXPECT_EQ(defaults[player].at(InputDeviceKind::Keyboard).size(), 12u);
        EXPECT_EQ(defaults[player].at(InputDeviceKind::Pad).size(), 12u);
        for (int32_t code : keys) EXPECT_NE(namedLabel(code), "None") << code;
    }
    EXPECT_EQ(InputMapping::getDefaultBindings(), defaults);  // built once
}

TEST_F(InputMappingTest, ResetWritesEveryOneOfThePlayersTwentySettings) {
    const char* const names[] = {
        "pad_up_keyboard", "pad_down_keyboard", "pad_left_keyboard", "pad_right_keyboard", "btn_a_keyboard",
        "btn_b_keyboard",  "btn_c_keyboard",    "btn_d_keyboard",    "btn_start_keyboard", "btn_coin_keyboard",
        "btn_pause_keyboard", "btn_hd_keyboard", "btn_a_pad",         "btn_b_pad",          "btn_c_pad",
        "btn_d_pad",       "btn_start_pad",     "btn_coin_pad",      "btn_pause_pad",      "btn_hd_pad",
    };
    const int32_t defaults[] = {14, 2, 1, 3, 11, 45, 0, 0, 9, 51, 53, 35, 1, 2, -1, -1, 3, 5, 0, -1};
    for (const char* name : names) settings->setIntegerForKey((std::string("p2_") + name).c_str(), 77);
    settings->setIntegerForKey("p1_btn_a_pad", 77);
    const BindingTable table = mapping->resetToDefaults(1, 0);
    for (size_t i = 0; i < std::size(names); i++)
        EXPECT_EQ(settings->getIntegerForKey((std::string("p2_") + names[i]).c_str(), -5), defaults[i]) << names[i];
    EXPECT_EQ(settings->getIntegerForKey("p1_btn_a_pad", -5), 77);  // the other player's stay
    EXPECT_EQ(table, InputMapping::getDefaultBindings()[1]);
}

// Two processes on the same folders: a binding stored by the first is read by the second, a pad
// direction (which has no setting) is back to its default.
TEST(InputMappingRestart, DISABLED_FirstRunChangesBindings) {
    InputMapping* mapping = InputMapping::getInstance();
    ASSERT_EQ(mapping->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Start), kGxKeyReturn);
    mapping->setBinding(0, InputDeviceKind::Keyboard, InputButton::Start, kGxKeySpace);
    mapping->setBinding(0, InputDeviceKind::Pad, InputButton::Up, 7);
    mapping->setBinding(1, InputDeviceKind::Pad, InputButton::Coin, 9);
    EXPECT_EQ(mapping->findPadBinding(0, 7), InputButton::Up);
}

TEST(InputMappingRestart, DISABLED_SecondRunReadsThem) {
    InputMapping* mapping = InputMapping::getInstance();
    EXPECT_EQ(mapping->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Start), kGxKeySpace);
    EXPECT_EQ(mapping->bindings(0).at(InputDeviceKind::Pad).at(InputButton::Up), kPadUp);
    EXPECT_EQ(mapping->bindings(1).at(InputDeviceKind::Pad).at(InputButton::Coin), 9);
    EXPECT_EQ(mapping->findPadBinding(0, 7), -1);
}

TEST(InputMappingRestart, BindingsSurviveARestartPadDirectionsDoNot) {
    // The children share this process's folders; a fresh settings folder of their own keeps this
    // process's store out of it.
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/restart-" + std::to_string(getpid());
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const int first = vytest::runOwnTestInChild("InputMappingRestart.DISABLED_FirstRunChangesBindings");
    const int second = vytest::runOwnTestInChild("InputMappingRestart.DISABLED_SecondRunReadsThem");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// A settings file with keys the screens could never have left, read by a process of its own:
// each is put back to its button's default key, in the settings too, with a line naming it and
// why; what a screen can leave (a captured key on a button the key configuration captures for,
// the default, no key where a capture can take the default away) stays, with no line.
const struct StoredKeyCase {
    const char* setting;
    int button, player;
    int stored;       // as the file has it
    int read;         // the key code the mapping holds after the start
    const char* why;  // the line's reason; null for no line
} kStoredKeyCases[] = {
    {"p1_pad_up_keyboard", InputButton::Up, 0, kGxKeyEscape, kGxKeyUpArrow, "a key no binding can take"},
    {"p2_btn_hd_keyboard", InputButton::Hd, 1, 4242, kGxKeyP, "a key no binding can take"},
    {"p1_btn_a_keyboard", InputButton::A, 0, kGxKeyT, kGxKeyT, nullptr},
    {"p1_btn_b_keyboard", InputButton::B, 0, kKeyNone, kKeyNone, nullptr},
    {"p1_btn_start_keyboard", InputButton::Start, 0, kGxKeyRightShift, kGxKeyRightShift, nullptr},
    // Pause keeps Escape, which no capture takes; C, D, Coin and HD have no row, so a capture can
    // only take their key away.
    {"p1_btn_pause_keyboard", InputButton::Pause, 0, kGxKeySpace, kGxKeyEscape, "not a binding this button can have"},
    {"p2_btn_pause_keyboard", InputButton::Pause, 1, kKeyNone, kGxKeyEscape, "not a binding this button can have"},
    {"p1_btn_coin_keyboard", InputButton::Coin, 0, kGxKeyUpArrow, kGxKeyC, "not a binding this button can have"},
    {"p1_btn_c_keyboard", InputButton::C, 0, kGxKeyQ, kGxKeyA, "not a binding this button can have"},
    {"p1_btn_hd_keyboard", InputButton::Hd, 0, kKeyNone, kKeyNone, nullptr},
    {"p1_btn_d_keyboard", InputButton::D, 0, kKeyNone, kKeyNone, nullptr},
    {"p2_btn_coin_keyboard", InputButton::Coin, 1, kGxKeyDelete, kGxKeyDelete, nullptr},
};

TEST(InputMappingStoredKeys, DISABLED_KeysNoScreenBindsAreReadAsTheDefaults) {
    vytest::StderrCapture said;
    InputMapping* mapping = InputMapping::getInstance();
    const std::string lines = said.take();
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (const StoredKeyCase& c : kStoredKeyCases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(mapping->bindings(c.player).at(InputDeviceKind::Keyboard).at(c.button), c.read);
        EXPECT_EQ(settings->getIntegerForKey(c.setting, -5), c.read);
        const std::string about = "\"" + std::string(c.setting) + "\" is ";
        EXPECT_EQ(vytest::occurrences(lines, about), c.why ? 1u : 0u) << lines;
        if (c.why) {
            const std::string line =
                about + std::to_string(c.stored) + ", " + c.why + "; set to " + std::to_string(c.read) + "\n";
            EXPECT_EQ(vytest::occurrences(lines, line), 1u) << lines;
        }
    }
    // Escape pauses again for both players; Space no longer pauses, and Up moves alone.
    int player = -1;
    EXPECT_EQ(mapping->findKeyboardBinding(kGxKeyEscape, &player), InputButton::Pause);
    EXPECT_EQ(player, 0);
    EXPECT_EQ(mapping->bindings(1).at(InputDeviceKind::Keyboard).at(InputButton::Pause), kGxKeyEscape);
    EXPECT_NE(mapping->findKeyboardBinding(kGxKeySpace, &player), InputButton::Pause);
    EXPECT_EQ(mapping->findKeyboardBinding(kGxKeyUpArrow, &player), InputButton::Up);
}

TEST(InputMappingStoredKeys, KeysNoScreenBindsAreReadAsTheDefaults) {
    // The child's settings are this process's: its folders come from the same test home.
    ASSERT_TRUE(vy::makeFolders(vy::configFolder()));
    const std::string path = vy::joinPath(vy::configFolder(), vy::kSettingsFileName);
    {
        vy::UserDefaults file(path);
        for (const StoredKeyCase& c : kStoredKeyCases) file.setInteger(c.setting, c.stored);
        ASSERT_TRUE(file.flush());
    }
    EXPECT_EQ(vytest::runOwnTestInChild("InputMappingStoredKeys.DISABLED_KeysNoScreenBindsAreReadAsTheDefaults"), 0);
    // Put back on the file when the child's store was written at its exit.
    vy::UserDefaults after(path);
    for (const StoredKeyCase& c : kStoredKeyCases) EXPECT_EQ(after.getInteger(c.setting, -5), c.read) << c.setting;
    std::remove(path.c_str());
}

}  // namespace
