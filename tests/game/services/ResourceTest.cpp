// The stand-in resources the build makes: every picture, sound, font, table and sprite sheet the
// front end names loads through the loader the program uses for it, and the generator writes
// the same files again.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Emulator/config/ScreenInfo.h"
#include "Tonal/TNAudioFileReader.h"
#include "engine/base/GxFileUtils.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "game/services/XMLParser.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/game/support/ResourceFolder.h"
#include "tests/tools/standin-resources/StandinPictures.h"

namespace {

// The folder where the build writes the generated resources; VY_BINARY_DIR is supplied by the
// build.
const std::string kRoot = VY_BINARY_DIR "/test-resources";

// Every key the menus, scenes, option screens, achievements and the rating prompt read.
const char* const kEnglishKeys[] = {
    "tap_to_start",
    "play_button",
    "options_button",
    "social_button",
    "back_button",
    "quit_game_button",
    "resume_game_button",
    "vyfi_title",
    "vyfi2_title",
    "vyfjet_title",
    "vyrdan_title",
    "arcade_mode_button",
    "mission_mode_button",
    "training_mode_button",
    "singleplayer_label",
    "multiplayer_label",
    "lives_label",
    "slaveMode_label",
    "on_label",
    "off_label",
    "yes_label",
    "no_label",
    "difficulty_title",
    "difficulty_medium",
    "difficulty_hard",
    "player_1_label",
    "player_2_label",
    "keyboard_label",
    "gamepad_label",
    "description_text",
    "select_next_level_label",
    "achievements_button",
    "leaderboards_button",
    "intro_button",
    "credits_button",
    "achievements_title",
    "high_score_title",
    "highscore_label",
    "score1",
    "score2",
    "volume_button",
    "sound_quality_button",
    "game_options_button",
    "video_options_button",
    "reset_default_button",
    "autofire_button",
    "language_button",
    "controls_p1_button",
    "controls_p2_button",
    "controls_configuration_label",
    "english_label",
    "french_label",
    "german_label",
    "italian_label",
    "spanish_label",
    "japanese_label",
    "korean_label",
    "portuguese_label",
    "russian_label",
    "fullscreen_label",
    "original_label",
    "fullscreen_mode_label",
    "windowed_mode_label",
    "video_filtering_button_ON",
    "video_filtering_button_OFF",
    "tate_mode_label",
    "landscapeMode_label",
    "portraitMode_label",
    "resolution_label",
    "scanlines_label",
    "forward_label",
    "backward_label",
    "strafe_left_label",
    "strafe_right_label",
    "shoot_label",
    "bomb_label",
    "pause_label",
    "start_label",
    "press_a_key_label",
    "press_a_button_label",
    "gamepad_up_label",
    "gamepad_down_label",
    "gamepad_left_label",
    "gamepad_right_label",
    "gamepad_button_label",
    "none_label",
    "appStore_rate_label",
    "appStore_rate_btn1_label",
    "appStore_rate_btn2_label",
    "appStore_rate_btn3_label",
};

// The keys of the main road's menus, which every language holds.
const char* const kMainRoadKeys[] = {
    "tap_to_start",       "play_button",         "options_button",       "social_button",      "back_button",
    "quit_game_button",   "vyfi_title",          "vyfi2_title",          "vyfjet_title",       "vyrdan_title",
    "arcade_mode_button", "mission_mode_button", "training_mode_button", "singleplayer_label", "multiplayer_label",
    "lives_label",        "difficulty_title",    "difficulty_medium",    "difficulty_hard",    "description_text",
    "resume_game_button", "english_label",
};

// Eleven table codes; the loader check further down walks language numbers 1 to 11, one per table.
const char* const kLanguageFiles[] = {"en", "fr", "jp", "zh", "de", "it", "sp", "bp", "pl", "ru", "ko"};

// Adds the numbered keys to the fixed list: vyrdan_annals_001 to _015, zero-padded to three
// digits, and vyjet_info_mission_1 to _12, unpadded.
std::vector<std::string> englishKeys() {
    std::vector<std::string> keys(std::begin(kEnglishKeys), std::end(kEnglishKeys));
    // 32 bytes hold the longest generated key, "vyjet_info_mission_12" (21 characters), plus its
    // terminator.
    char key[32];
    for (int i = 1; i <= 15; i++) std::snprintf(key, sizeof key, "vyrdan_annals_%03d", i), keys.push_back(key);
    for (int i = 1; i <= 12; i++) std::snprintf(key, sizeof key, "vyjet_info_mission_%d", i), keys.push_back(key);
    return keys;
}

// The table's entries read with the XML reader: name -> text, and whether every "string" had a
// name and a text.
struct TableRead {
    // True only when the file was non-empty and the XML parser reported success.
    bool parsed = false;
    // Starts true and is only ever cleared, so a single bad entry marks the whole table
    // incomplete.
    bool complete = true;
    std::map<std::string, std::string> texts;
};

// Tracks the currently open "string" element through the parser callbacks: its name comes from the
// begin event, its text from value events seen before the matching close.
TableRead readTable(const std::string& path) {
    TableRead out;
    const std::vector<uint8_t> bytes = vytest::readFile(path);
    std::string text(bytes.begin(), bytes.end());
    XMLParser parser;
    std::string name;
    bool inString = false;
    parser.beginSubscriber = [&](XMLParserBeginEvent e) {
        if (*e.name != "string") return;
        auto found = e.attributes->find("name");
        // Cleared when the name attribute is missing or empty, or when a "string" opens while
        // another is still open.
        out.complete = out.complete && found != e.attributes->end() && !found->second.empty() && !inString;
        name = found == e.attributes->end() ? "" : found->second;
        inString = true;
    };
    parser.valueSubscriber = [&](XMLParserValueEvent e) {
        // Only text inside a string is kept; a later value, or a duplicate name, overwrites the
        // earlier text.
        if (inString) out.texts[name] = *e.text;
    };
    parser.closeSubscriber = [&](XMLParserCloseEvent e) {
        if (*e.name != "string") return;
        // The count check runs first, so operator[] never creates an entry here; a string that
        // received no text, or only empty text, clears complete.
        out.complete = out.complete && out.texts.count(name) && !out.texts[name].empty();
        inString = false;
    };
    // An empty or unreadable file counts as unparsed without running the parser.
    out.parsed = !bytes.empty() && parser.parse(text.c_str());
    return out;
}

class ResourceTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ScreenInfo::getInstance()->setLandscapeSize(1280, 800);
    }
    // Purges the frame cache so frames added by the sprite-sheet test do not carry over into later
    // tests.
    void TearDown() override {
        g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }
    // For example folder "menus", name "bar", suffix "_16_10", ext "png" gives
    // "menus/bar_16_10.png"; an empty folder drops the slash.
    static std::string relative(const standin::Picture& p) {
        return std::string(p.folder) + (p.folder[0] ? "/" : "") + p.name + p.suffix + "." + p.ext;
    }
    // 0xRRGGBB of the image's pixel, rows from the top.
    static uint32_t colourAt(g2d::GxImage* image, int x, int y) {
        // Pixels are 4 bytes with alpha and 3 without; the offset assumes rows are packed with no
        // padding.
        const int bytes = image->hasAlpha() ? 4 : 3;
        const unsigned char* p = image->getData() + (size_t(y) * image->getWidth() + x) * bytes;
        // The cloud is half transparent: undo the premultiplication.
        const int a = bytes == 4 && image->isPremultipliedAlpha() ? p[3] : 255;
        // Rounds channel * 255 / alpha, e.g. a stored value of 64 with alpha 128 gives (16320 +
        // 64) / 128 = 128; zero alpha yields 0 instead of dividing by zero.
        auto channel = [&](int c) { return a ? uint32_t((p[c] * 255 + a / 2) / a) : 0u; };
        return channel(0) << 16 | channel(1) << 8 | channel(2);
    }
    // True when each of the three 8-bit channels differs by at most 3, which allows for encoding
    // and premultiplication rounding.
    static bool near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3) return false;
        return true;
    }

    gametest::ResourceFolder resources{kRoot};
};

// Each picture is loaded twice: through the texture cache to check its size, and as a raw image to
// check its colour. The colours must also all differ, so a file swapped for another is caught.
TEST_F(ResourceTest, EveryPictureLoadsAsATextureOfItsSizeAndColour) {
    std::set<uint32_t> colours;
    for (int i = 0; i < standin::kPictureCount; i++) {
        const standin::Picture& p = standin::kPictures[i];
        SCOPED_TRACE(relative(p));
        const std::string path = kRoot + "/" + relative(p);
        g2d::GxTexture2D* texture = g2d::GxTextureCache::sharedTextureCache()->addImage(path.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getContentSizeInPixels().width, float(p.width));
        EXPECT_EQ(texture->getContentSizeInPixels().height, float(p.height));
        g2d::GxImage* image = new g2d::GxImage();
        const bool jpeg = std::string(p.ext) == "jpg";
        ASSERT_TRUE(image->initWithImageFile(path.c_str(), jpeg ? g2d::kGxImageFormatJPEG : g2d::kGxImageFormatPNG));
        // A point of the picture's own colour: the middle, or the frame's border.
        const int x = p.shape == standin::Shape::Frame ? 10 : p.width / 2;
        const int y = p.height / 2;
        EXPECT_TRUE(near(colourAt(image, x, y), standin::pictureColour(i))) << std::hex << colourAt(image, x, y);
        image->release();
        EXPECT_TRUE(colours.insert(standin::pictureColour(i)).second) << "two pictures share a colour";
    }
    // Drops the textures added above so they do not stay cached into later tests.
    g2d::GxTextureCache::purgeSharedTextureCache();
}

// The labels are white: every picture they may sit on is dark enough for white text to read
// (a contrast of at least 3.5 to 1), and the cloud that drifts over some of them lets at least
// four fifths of what lies under it through. The white flash is the one light picture.
TEST_F(ResourceTest, WhiteLabelsReadOnEveryPicture) {
    // Converts an sRGB channel to linear light for the standard relative-luminance formula; white
    // text against colour L gives a contrast of 1.05 / (L + 0.05), so 3.5 or more means L is at
    // most 0.25.
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    for (int i = 0; i < standin::kPictureCount; i++) {
        const standin::Picture& p = standin::kPictures[i];
        if (std::string(p.name) == "fond_blanc") continue;
        SCOPED_TRACE(relative(p));
        const uint32_t c = standin::pictureColour(i);
        const double luminance =
            0.2126 * linear(c >> 16 & 0xFF) + 0.7152 * linear(c >> 8 & 0xFF) + 0.0722 * linear(c & 0xFF);
        EXPECT_GE(1.05 / (luminance + 0.05), 3.5) << std::hex << c;
    }
    g2d::GxImage* cloud = new g2d::GxImage();
    ASSERT_TRUE(cloud->initWithImageFile((kRoot + "/images/cloud.png").c_str(), g2d::kGxImageFormatPNG));
    // Reads the middle pixel as 4-byte RGBA; an alpha of at most 51 is 51 / 255 = 0.2, so at least
    // four fifths of what lies underneath shows through.
    const unsigned char* middle = cloud->getData() + (size_t(cloud->getHeight() / 2) * cloud->getWidth() + cloud->getWidth() / 2) * 4;
    EXPECT_LE(middle[3], 51);
    cloud->release();
}

TEST_F(ResourceTest, NamedPicturesAreFoundByTheAspectLookup) {
    SceneHelper helper;
    for (int i = 0; i < standin::kPictureCount; i++) {
        const standin::Picture& p = standin::kPictures[i];
        // Only plain files inside a folder are looked up by folder and name; suffixed variants are
        // reached through the aspect lookup of their plain name.
        if (!p.folder[0] || p.suffix[0]) continue;
        SCOPED_TRACE(relative(p));
        EXPECT_NE(loadAspectSprite(std::string(p.folder) + "/" + p.name), nullptr);
    }
    // On 1280 x 800 the "_16_10" background wins over the plain one; the JPEG-only splash is found.
    g2d::GxImage* background = helper.loadBackgroundImage("menu_ppal");
    ASSERT_NE(background, nullptr);
    // Finds the "_16_10" menu_ppal entry so the background can be checked against that variant's
    // colour rather than the plain file's.
    int variant = -1;
    for (int i = 0; i < standin::kPictureCount; i++)
        if (std::string(standin::kPictures[i].name) == "menu_ppal" && std::string(standin::kPictures[i].suffix) == "_16_10")
            variant = i;
    EXPECT_TRUE(near(colourAt(background, 640, 400), standin::pictureColour(variant)));
    background->release();
    EXPECT_NE(helper.createSplash("the_end"), nullptr);
    // The frame texture is named by its bare file name.
    EXPECT_NE(g2d::GxTextureCache::sharedTextureCache()->addImage("bg_cadre_fenetre.png"), nullptr);
}

TEST_F(ResourceTest, SoundsFontSheetAndCreditsLoad) {
    // Each sound must decode to mono 16-bit PCM at 44100 Hz and hold more than 4000 bytes; the
    // returned buffer is released with std::free.
    for (const char* name : {"menu.wav", "select_effect.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = g2d::GxFileUtils::sharedFileUtils()->fullPathForFilename(name);
        uint32_t size = 0, format = 0;
        int32_t rate = 0;
        void* pcm = Tonal::TNReadAudioFileToPCM(path.c_str(), &size, &format, &rate);
        ASSERT_NE(pcm, nullptr);
        EXPECT_GT(size, 4000u);
        EXPECT_EQ(format, Tonal::kTNFormatMono16);
        EXPECT_EQ(rate, 44100);
        std::free(pcm);
    }
    // The menu font is a font file the text renderer finds and draws with.
    g2d::GxImage* text = new g2d::GxImage();
    // A width over 20 pixels for "PLAY" at size 19 shows that glyphs were actually drawn with the
    // menu font.
    ASSERT_TRUE(text->initWithString("PLAY", 0, 0, g2d::kGxAlignCenter, SceneHelper::getMenuFontName(), 19));
    EXPECT_GT(text->getWidth(), 20);
    text->release();
    const std::string font = g2d::GxFileUtils::sharedFileUtils()->fullPathForFilename("fonts/Electrofied.ttf");
    EXPECT_TRUE(std::filesystem::is_regular_file(font)) << font;

    g2d::GxSpriteFrameCache* frames = g2d::GxSpriteFrameCache::sharedSpriteFrameCache();
    // The sheet is loaded through its plist; each frame's rectangle must then match the size
    // listed for it.
    frames->addSpriteFramesWithFile((std::string(standin::kColourPickerSheet) + ".plist").c_str());
    for (const standin::SheetFrame& f : standin::kColourPickerFrames) {
        SCOPED_TRACE(f.name);
        g2d::GxSpriteFrame* frame = frames->spriteFrameByName(f.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect().size.width, float(f.width));
        EXPECT_EQ(frame->getRect().size.height, float(f.height));
    }
    // The credits file must exist and hold more than 20 bytes.
    EXPECT_GT(vytest::readFile(kRoot + "/credits/credits_mac.txt").size(), 20u);
}

TEST_F(ResourceTest, TablesParseAndEnglishHoldsEveryKey) {
    // Every language table must parse, have no incomplete entries, and contain each main-road key
    // exactly once.
    for (const char* code : kLanguageFiles) {
        SCOPED_TRACE(code);
        const TableRead table = readTable(kRoot + "/translations/yq_strings_" + std::string(code) + ".xml");
        EXPECT_TRUE(table.parsed);
        EXPECT_TRUE(table.complete) << "a string without its name or text";
        for (const char* key : kMainRoadKeys) EXPECT_EQ(table.texts.count(key), 1u) << key;
    }
    const TableRead english = readTable(kRoot + "/translations/yq_strings_en.xml");
    for (const std::string& key : englishKeys()) EXPECT_EQ(english.texts.count(key), 1u) << key;
    // And through the program's loader, every language in turn.
    StringsLoader* strings = StringsLoader::getInstance();
    // Each language number must load and report itself as current, and "play_button" must not come
    // back as "Error loading ", which the test treats as a failed lookup.
    for (int language = 1; language <= 11; language++) {
        SCOPED_TRACE(language);
        strings->loadLanguage(language);
        EXPECT_EQ(strings->getLanguage(), language);
        EXPECT_NE(strings->getText("play_button"), "Error loading ");
    }
    // Switches back to language 1 so the loader's texts can be compared with the English table;
    // at() throws if the table lacks a key that englishKeys lists.
    strings->loadLanguage(1);
    for (const std::string& key : englishKeys()) EXPECT_EQ(strings->getText(key), english.texts.at(key)) << key;
}

// Decoded frames of a sound file (Ogg streams carry a random serial number, so their bytes differ
// from run to run while their sound does not).
std::vector<short> decoded(const std::string& path) {
    // Returns interleaved samples (frames times channels) through libsndfile, or an empty vector
    // when the file cannot be opened.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<short> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

// Runs the generator into a fresh temporary folder, then compares every file it wrote with the
// copy under kRoot: Ogg files by their decoded samples, all others byte for byte.
TEST(StandinGeneratorTest, AFreshRunWritesTheSameFiles) {
    vytest::TempDir fresh;
    const std::string command = std::string(STANDIN_GENERATOR) + " " + fresh.path() + " " + VY_MENU_FONT_FILE;
    // A non-zero exit status from the generator fails the test before any comparison is made.
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fresh.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), fresh.path()).string();
        SCOPED_TRACE(name);
        const std::string built = kRoot + "/" + name;
        if (entry.path().extension() == ".ogg")
            EXPECT_EQ(decoded(entry.path().string()), decoded(built));
        else
            EXPECT_EQ(vytest::readFile(entry.path().string()), vytest::readFile(built));
        files++;
    }
    // Requiring more files than pictures means a run that wrote nothing, or only the pictures,
    // cannot pass just because the loop compared nothing.
    EXPECT_GT(files, standin::kPictureCount);
}

}  // namespace
