// The stand-in string tables: each language's table is written in that language (no English text
// with a tag), in its own script, and every character of every text shows in the label font the
// front end picks for that language.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/linux/GxImageText.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/InputMapping.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

const std::string kRoot = VY_BINARY_DIR "/test-resources";

// Keys of texts a player reads in every language: menus, options, key names, achievements.
const char* const kKeys[] = {
    "tap_to_start", "play_button", "options_button", "back_button", "quit_game_button", "resume_game_button",
    "arcade_mode_button", "mission_mode_button", "training_mode_button", "singleplayer_label", "multiplayer_label",
    "lives_label", "on_label", "off_label", "yes_label", "no_label", "difficulty_title", "difficulty_medium",
    "difficulty_hard", "player_1_label", "player_2_label", "keyboard_label", "gamepad_label", "description_text",
    "select_next_level_label", "achievements_button", "leaderboards_button", "intro_button", "credits_button",
    "achievements_title", "high_score_title", "highscore_label", "score1", "score2", "volume_button",
    "sound_quality_button", "game_options_button", "video_options_button", "reset_default_button",
    "autofire_button", "language_button", "controls_p1_button", "controls_p2_button",
    "controls_configuration_label", "english_label", "french_label", "german_label", "italian_label",
    "spanish_label", "japanese_label", "korean_label", "portuguese_label", "russian_label", "fullscreen_label",
    "original_label", "fullscreen_mode_label", "windowed_mode_label", "video_filtering_button_ON",
    "video_filtering_button_OFF", "tate_mode_label", "landscapeMode_label", "portraitMode_label",
    "resolution_label", "scanlines_label", "forward_label", "backward_label", "strafe_left_label",
    "strafe_right_label", "shoot_label", "bomb_label", "pause_label", "start_label", "press_a_key_label",
    "press_a_button_label", "gamepad_up_label", "gamepad_down_label", "gamepad_left_label",
    "gamepad_right_label", "gamepad_button_label", "none_label", "key_left_shift_label", "key_right_shift_label",
    "key_left_ctrl_label", "key_right_ctrl_label", "key_left_alt_label", "key_right_alt_label",
    "key_left_super_label", "key_right_super_label", "appStore_rate_label",
    "appStore_rate_btn1_label", "appStore_rate_btn2_label", "appStore_rate_btn3_label", "vyrdan_annals_001",
    "vyrdan_annals_008", "vyrdan_annals_015", "vyjet_info_mission_1", "vyjet_info_mission_12",
};

std::vector<uint32_t> codePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Whether the text has a letter of the script (code point range).
bool hasScript(const std::string& text, uint32_t low, uint32_t high) {
    for (uint32_t c : codePoints(text))
        if (c >= low && c <= high) return true;
    return false;
}

class TranslationTest : public ::testing::Test {
protected:
    void TearDown() override { StringsLoader::getInstance()->loadLanguage(StringsLoader::English); }
    gametest::ResourceFolder resources{kRoot};
};

TEST_F(TranslationTest, EachLanguageIsWrittenInItsOwnLanguageAndFontCoversIt) {
    struct Case {
        int id;
        const char* code;
        // The letters its texts are written in (none: Latin): Japanese in kana or kanji.
        std::vector<std::pair<uint32_t, uint32_t>> script;
    };
    const std::pair<uint32_t, uint32_t> kana{0x3040, 0x30FF}, han{0x4E00, 0x9FFF}, cyrillic{0x0400, 0x04FF},
        hangul{0xAC00, 0xD7A3};
    const Case cases[] = {
        {2, "fr", {}},         {3, "ja", {kana, han}}, {4, "zh", {han}},       {5, "de", {}},
        {6, "it", {}},         {7, "es", {}},          {8, "pt", {}},          {9, "pl", {}},
        {10, "ru", {cyrillic}}, {11, "ko", {hangul}},
    };
    StringsLoader* strings = StringsLoader::getInstance();
    strings->loadLanguage(StringsLoader::English);
    std::vector<std::string> english;
    for (const char* key : kKeys) english.push_back(strings->getText(key));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        strings->loadLanguage(StringsLoader::English);
        strings->loadLanguage(c.id);
        ASSERT_EQ(strings->getLanguage(), c.id);
        const char* font = SceneHelper::getMenuFontName();
        size_t translated = 0, inScript = 0;
        for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
            const std::string text = strings->getText(kKeys[i]);
            SCOPED_TRACE(std::string(kKeys[i]) + ": " + text);
            EXPECT_EQ(text.find(std::string("(") + c.code + ")"), std::string::npos);
            EXPECT_EQ(g2d::fontMissingCharacters(font, text.c_str()), "") << "in " << font;
            // Captions are joined to their values in code ("VOLUME:" + " 3 "): a text ends with a
            // space exactly where the English one does, or the joined label doubles or loses it.
            EXPECT_EQ(!text.empty() && text.back() == ' ', !english[i].empty() && english[i].back() == ' ');
            translated += text != english[i];
            bool written = false;
            for (const auto& range : c.script) written = written || hasScript(text, range.first, range.second);
            inScript += written;
        }
        // A few words are the same in English ("OPTIONS", "INTRO", "PAUSE"); a table that leaves
        // many texts in English, or lacks their keys, is not written in its language.
        EXPECT_GE(translated * 10, sizeof kKeys / sizeof kKeys[0] * 8) << translated;
        if (!c.script.empty()) EXPECT_GE(inScript * 10, sizeof kKeys / sizeof kKeys[0] * 8) << inScript;
    }
}

// The language button offers English, French, German, Italian, Russian, Spanish, Japanese, Korean
// and Portuguese; each names itself in its own table.
TEST_F(TranslationTest, EachOfferedLanguageNamesItselfInItsOwnWords) {
    const struct {
        int id;
        const char* key;
        const char* name;
    } cases[] = {
        {1, "english_label", "ENGLISH"},  {2, "french_label", "FRANÇAIS"},     {5, "german_label", "DEUTSCH"},
        {6, "italian_label", "ITALIANO"}, {10, "russian_label", "РУССКИЙ"},   {7, "spanish_label", "ESPAÑOL"},
        {3, "japanese_label", "日本語"},  {11, "korean_label", "한국어"},      {8, "portuguese_label", "PORTUGUÊS"},
    };
    StringsLoader* strings = StringsLoader::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        strings->loadLanguage(c.id);
        EXPECT_EQ(strings->getText(c.key), c.name);
    }
}

// A binding takes one side of a modifier only (Right Shift is not Left Shift): the key names
// tell the two sides apart in every language, and are the language's own.
TEST_F(TranslationTest, ModifierKeysAreNamedWithTheirSideInEveryLanguage) {
    const struct {
        const char* modifier;
        int32_t left, right;
    } modifiers[] = {
        {"Shift", g2d::kGxKeyShift, g2d::kGxKeyRightShift},
        {"Ctrl", g2d::kGxKeyCommand, g2d::kGxKeyRightCommand},
        {"Alt", g2d::kGxKeyOption, g2d::kGxKeyRightOption},
        {"Super", g2d::kGxKeyControl, g2d::kGxKeyRightControl},
    };
    StringsLoader* strings = StringsLoader::getInstance();
    strings->loadLanguage(StringsLoader::English);
    std::vector<std::string> english;
    for (const auto& m : modifiers)
        for (int32_t code : {m.left, m.right}) english.push_back(InputMapping::getKeyLabel(code));
    EXPECT_EQ(english[0], "Left Shift");
    EXPECT_EQ(english[1], "Right Shift");
    for (int language = StringsLoader::English; language <= StringsLoader::Korean; ++language) {
        SCOPED_TRACE(language);
        strings->loadLanguage(language);
        ASSERT_EQ(strings->getLanguage(), language);
        size_t i = 0;
        for (const auto& m : modifiers) {
            SCOPED_TRACE(m.modifier);
            const std::string left = InputMapping::getKeyLabel(m.left), right = InputMapping::getKeyLabel(m.right);
            EXPECT_NE(left, right);
            for (const std::string& name : {left, right}) {
                // A name of the table that the capture takes.
                EXPECT_NE(name, strings->getText("none_label"));
                EXPECT_EQ(name.find("Error loading"), std::string::npos);
                if (language != StringsLoader::English) EXPECT_NE(name, english[i]) << name;
                ++i;
            }
        }
    }
}

}  // namespace
