// Every scene a player reaches, laid out as the program lays it out (content scale 2, the
// program's pictures) at the window sizes the program is played at: every visible item that
// takes a click lies inside the window (and inside its panel, where it sits on one), and no two
// such items overlap, but for the overlaps listed in allowedOverlap with their reasons. On the
// mode selection every text also lies inside the window, and off the bars but for each bar's own.
// The scenes are walked as node trees once their opening moves are over; nothing is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/GameOptions2.h"
#include "game/options/KeyConfiguration.h"
#include "game/options/Settings.h"
#include "game/options/VideoOptions.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/scenes/EmuScene.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MissionFlags.h"
#include "game/scenes/MissionSelectVyfiJet.h"
#include "game/scenes/SelectMode.h"
#include "game/scenes/SocialMenu.h"
#include "game/scenes/TapToStart.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SaveFiles.h"
#include "game/services/SceneHelper.h"
#include "tests/game/scenes/ResultsFixture.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/ResourceFolder.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxNode;
using g2d::GxUserDefault;

struct WindowSize {
    int width, height;
};

void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

std::string sizeName(const ::testing::TestParamInfo<WindowSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// A visible, enabled menu item of a menu that takes touches, with its box in window points.
struct Clickable {
    std::string what;
    float left, bottom, right, top;
    bool arrow;  // shows the arrow picture
    bool strip;  // spans the whole window width
};

std::string describe(const Clickable& c) {
    std::ostringstream out;
    out << '"' << c.what << "\" [" << c.left << ", " << c.right << "] x [" << c.bottom << ", " << c.top << "]";
    return out.str();
}

// The rows of the option screens and the mode selection's difficulty row carry their arrows on
// the row's own strip: the arrows' menu enters the stage after the strips' and so takes a click
// on an arrow first.
bool allowedOverlap(const Clickable& a, const Clickable& b) { return (a.arrow && b.strip) || (a.strip && b.arrow); }

uint8_t opacityOf(GxNode* node) {
    auto* rgba = dynamic_cast<g2d::GxRGBAProtocol*>(node);
    return rgba ? rgba->getOpacity() : 255;
}

// The text a player reads on the item: a label of its own, else a label of the scene lying
// inside its box (the bars' labels are children of the background), else its tag.
std::string labelInside(GxNode* node) {
    if (auto* label = dynamic_cast<g2d::GxLabelProtocol*>(node))
        if (label->getString() && *label->getString()) return label->getString();
    if (g2d::GxArray* children = node->getChildren())
        for (uint32_t i = 0; i < children->count(); i++) {
            const std::string text = labelInside(static_cast<GxNode*>(children->objectAtIndex(i)));
            if (!text.empty()) return text;
        }
    return "";
}

void labelsAt(GxNode* node, const Clickable& box, std::string* found) {
    if (!found->empty() || !node->isVisible()) return;
    if (auto* label = dynamic_cast<g2d::GxLabelProtocol*>(node)) {
        const g2d::GxSize size = node->getContentSize();
        const g2d::GxPoint centre = node->convertToWorldSpace(g2d::GxPoint(size.width / 2, size.height / 2));
        if (label->getString() && *label->getString() && centre.x > box.left && centre.x < box.right &&
            centre.y > box.bottom && centre.y < box.top)
            *found = label->getString();
    }
    if (g2d::GxArray* children = node->getChildren())
        for (uint32_t i = 0; i < children->count(); i++)
            labelsAt(static_cast<GxNode*>(children->objectAtIndex(i)), box, found);
}

class SceneLayoutTest : public gametest::ResultsFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        ResultsFixture::SetUp();
        if (HasFatalFailure()) return;
        // The program's pictures have two pixels a point.
        resources_ = std::make_unique<gametest::ResourceFolder>(VY_BINARY_DIR "/test-resources-2x");
        const char* data = std::getenv("XDG_DATA_HOME");
        savedData_ = data ? data : "";
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        JoystickSystem::install(&pads_);
        // The runner sets its own screen size when it is first made.
        Emulator::getInstance();
        const WindowSize size = GetParam();
        ScreenInfo::getInstance()->setLandscapeSize(size.width, size.height);
        g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
        auto* view = static_cast<g2d::GxEGLView*>(director->getOpenGLView());
        view->setFrameSize(float(size.width), float(size.height));
        view->setDesignResolutionSize(float(size.width), float(size.height), g2d::kResolutionLargerScale);
        director->setContentScaleFactor(2.0f);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setBoolForKey("isMusicPlaying", true);
        for (const char* key : {"comeFromEmuScene", "comeFromSettings", "commingKeyConfiguration",
                                "commingFromSelectMode", "comeFromMainMenu", "gamecenter_comming_from_main"})
            settings->setBoolForKey(key, false);
        settings->setIntegerForKey("nbLives", 5);
        settings->setBoolForKey("slaveMode", false);
        settings->setIntegerForKey("playerKeyConfigurationManaged", 1);
        settings->setIntegerForKey("p1_currentController", 1);
        returningFromMission = false;
    }
    void TearDown() override {
        ResultsFixture::TearDown();
        resources_.reset();
        JoystickSystem::install(nullptr);
        if (savedData_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
    }

    // Runs the scene until its opening moves (and the moves their ends start) are over.
    void show(g2d::GxScene* scene) {
        run(scene);
        settleMoves();
    }
    void settleMoves() {
        frames(2);
        for (int i = 0; i < 3; i++) stall(1.5);
        frames(2);
    }
    template <class Layer>
    Layer* layer() {
        Layer* found = runningLayer<Layer>();
        EXPECT_NE(found, nullptr);
        return found;
    }

    // The clickable items of the running scene, depth first.
    std::vector<Clickable> clickables() {
        SceneHelper lookups;
        g2d::GxSprite* arrow = lookups.createMenuSprite("arrow_left");
        arrowTexture_ = arrow ? arrow->getTexture() : nullptr;
        std::vector<Clickable> found;
        collect(runningScene(), false, &found);
        for (Clickable& c : found)
            if (c.what.empty()) labelsAt(runningScene(), c, &c.what);
        return found;
    }

    // Checks the running scene; `scene` names it in the messages. `waiting` items wait wholly
    // outside the window for a later step of the scene to bring them in.
    void checkLayout(const std::string& scene, size_t expectedItems, size_t waiting = 0) {
        SCOPED_TRACE(scene);
        const WindowSize size = GetParam();
        const float slack = 0.5f;
        std::vector<Clickable> items, outside;
        for (const Clickable& c : clickables()) {
            const bool away = c.right <= slack || c.left >= size.width - slack || c.top <= slack ||
                              c.bottom >= size.height - slack;
            (away ? outside : items).push_back(c);
        }
        EXPECT_EQ(items.size(), expectedItems) << "clickable items in the window";
        EXPECT_EQ(outside.size(), waiting) << "clickable items waiting outside the window";
        for (const Clickable& c : items)
            EXPECT_TRUE(c.left >= -slack && c.bottom >= -slack && c.right <= size.width + slack &&
                        c.top <= size.height + slack)
                << describe(c) << " is not inside the " << size.width << " x " << size.height << " window";
        for (size_t i = 0; i < items.size(); i++)
            for (size_t j = i + 1; j < items.size(); j++) {
                const Clickable &a = items[i], &b = items[j];
                const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
                const float h = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
                if (w > slack && h > slack && !allowedOverlap(a, b))
                    ADD_FAILURE() << describe(a) << " overlaps " << describe(b);
            }
    }

    // Checks that the clickable items below `holder` lie on the panel, the visible sprite of the
    // running scene that shows the picture `panel`: an item hanging off its panel is drawn on
    // whatever lies behind, or over the window's edge at another size.
    void checkInsidePanel(const std::string& scene, const char* panel, GxNode* holder, size_t expectedItems) {
        SCOPED_TRACE(scene);
        ASSERT_NE(holder, nullptr);
        SceneHelper lookups;
        g2d::GxSprite* picture = lookups.createImageSprite(panel);
        ASSERT_NE(picture, nullptr) << panel;
        GxNode* shown = spriteShowing(runningScene(), picture->getTexture());
        ASSERT_NE(shown, nullptr) << panel << " is not on the screen";
        const Clickable box = boxOf(shown, panel);
        std::vector<Clickable> items;
        collect(holder, false, &items);
        EXPECT_EQ(items.size(), expectedItems) << "clickable items on the " << panel << " panel";
        const float slack = 0.5f;
        for (const Clickable& c : items)
            EXPECT_TRUE(c.left >= box.left - slack && c.bottom >= box.bottom - slack && c.right <= box.right + slack &&
                        c.top <= box.top + slack)
                << describe(c) << " is not inside the panel " << describe(box);
    }

    // Checks that every text the running scene shows lies inside the window, and that none lies
    // on a bar of `bars` but the bar's own, centred on it, which lies inside it: the bars are
    // drawn over the texts of the background, so a text reaching onto one loses its edge there.
    // A bar counts where its picture (the menu picture `barPicture`) is drawn, not over rows the
    // picture leaves transparent.
    void checkLabels(const std::string& scene, const std::vector<g2d::GxMenuItemSprite*>& bars,
                     const char* barPicture) {
        SCOPED_TRACE(scene);
        const WindowSize size = GetParam();
        const float slack = 0.5f;
        std::vector<Clickable> drawn;
        for (g2d::GxMenuItemSprite* bar : bars) {
            ASSERT_NE(bar, nullptr);
            auto* picture = dynamic_cast<g2d::GxSprite*>(bar->getNormalImage());
            ASSERT_NE(picture, nullptr);
            Clickable box = boxOf(picture, labelInside(bar));
            float top = 0, bottom = 1;
            ASSERT_TRUE(drawnRows(barPicture, &top, &bottom)) << barPicture;
            const float full = box.top;
            const float height = box.top - box.bottom;
            box.top = full - top * height;
            box.bottom = full - bottom * height;
            drawn.push_back(box);
        }
        std::vector<Clickable> labels;
        collectLabels(runningScene(), &labels);
        EXPECT_FALSE(labels.empty());
        for (const Clickable& label : labels) {
            EXPECT_TRUE(label.left >= -slack && label.bottom >= -slack && label.right <= size.width + slack &&
                        label.top <= size.height + slack)
                << describe(label) << " is not inside the " << size.width << " x " << size.height << " window";
            for (const Clickable& bar : drawn) {
                const float middle = (label.bottom + label.top) / 2;
                if (std::abs(middle - (bar.bottom + bar.top) / 2) <= slack) {
                    EXPECT_TRUE(label.bottom >= bar.bottom - slack && label.top <= bar.top + slack)
                        << describe(label) << " is not inside its bar " << describe(bar);
                    continue;
                }
                const float w = std::min(label.right, bar.right) - std::max(label.left, bar.left);
                const float h = std::min(label.top, bar.top) - std::max(label.bottom, bar.bottom);
                if (w > slack && h > slack) ADD_FAILURE() << describe(label) << " reaches onto the bar " << describe(bar);
            }
        }
    }

    void writeUnlocks(const char* file, int stages) {
        std::ofstream(getSaveFilePath(file), std::ios::trunc).close();
        for (int bit = 1; bit <= stages; bit++) ASSERT_TRUE(setSaveFileBit(bit, file));
    }

    gametest::FakeJoystickSystem pads_;

private:
    // The node's box in window points.
    static Clickable boxOf(GxNode* node, const std::string& what) {
        const g2d::GxSize size = node->getContentSize();
        Clickable c{what, 1e9f, 1e9f, -1e9f, -1e9f, false, false};
        for (const g2d::GxPoint corner : {g2d::GxPoint(0, 0), g2d::GxPoint(size.width, 0), g2d::GxPoint(0, size.height),
                                          g2d::GxPoint(size.width, size.height)}) {
            const g2d::GxPoint p = node->convertToWorldSpace(corner);
            c.left = std::min(c.left, p.x), c.right = std::max(c.right, p.x);
            c.bottom = std::min(c.bottom, p.y), c.top = std::max(c.top, p.y);
        }
        return c;
    }
    // The visible texts below the node, each with its box in window points.
    static void collectLabels(GxNode* node, std::vector<Clickable>* out) {
        if (!node || !node->isVisible()) return;
        auto* label = dynamic_cast<g2d::GxLabelTTF*>(node);
        if (label && label->getString() && *label->getString() && opacityOf(node) > 0)
            out->push_back(boxOf(node, label->getString()));
        if (g2d::GxArray* children = node->getChildren())
            for (uint32_t i = 0; i < children->count(); i++)
                collectLabels(static_cast<GxNode*>(children->objectAtIndex(i)), out);
    }
    // The first and past the last row of the menu picture with a pixel that is not wholly
    // transparent, as fractions of its height from the top.
    bool drawnRows(const char* picture, float* top, float* bottom) {
        const std::string path = resources_->root() + "/menus/" + picture + ".png";
        g2d::GxImage* image = new g2d::GxImage();
        int first = -1, last = -1, h = 0;
        if (image->initWithFileAtPath(path, g2d::kGxImageFormatPNG) && image->getData()) {
            const int w = image->getWidth();
            h = image->getHeight();
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if (!image->hasAlpha() || image->getData()[(size_t(y) * w + x) * 4 + 3] != 0) {
                        if (first < 0) first = y;
                        last = y;
                        break;
                    }
        }
        image->release();
        if (last < 0) return false;
        *top = float(first) / h;
        *bottom = float(last + 1) / h;
        return true;
    }
    static GxNode* spriteShowing(GxNode* node, g2d::GxTexture2D* texture) {
        if (!node || !node->isVisible()) return nullptr;
        if (auto* sprite = dynamic_cast<g2d::GxSprite*>(node))
            if (sprite->getTexture() == texture) return sprite;
        if (g2d::GxArray* children = node->getChildren())
            for (uint32_t i = 0; i < children->count(); i++)
                if (GxNode* found = spriteShowing(static_cast<GxNode*>(children->objectAtIndex(i)), texture))
                    return found;
        return nullptr;
    }
    void collect(GxNode* node, bool menuTakesTouches, std::vector<Clickable>* out) {
        if (!node || !node->isVisible()) return;
        if (auto* menu = dynamic_cast<g2d::GxMenu*>(node)) menuTakesTouches = menu->isTouchEnabled() && menu->isRunning();
        auto* item = dynamic_cast<g2d::GxMenuItem*>(node);
        if (item && menuTakesTouches && item->isEnabled() && opacityOf(node) > 0) {
            Clickable c = boxOf(node, labelInside(node));
            auto* sprite = dynamic_cast<g2d::GxMenuItemSprite*>(node);
            auto* normal = sprite ? dynamic_cast<g2d::GxSprite*>(sprite->getNormalImage()) : nullptr;
            c.arrow = normal && arrowTexture_ && normal->getTexture() == arrowTexture_;
            if (c.arrow) c.what = "arrow";
            c.strip = c.right - c.left >= GetParam().width - 1;
            out->push_back(c);
            return;
        }
        if (g2d::GxArray* children = node->getChildren())
            for (uint32_t i = 0; i < children->count(); i++)
                collect(static_cast<GxNode*>(children->objectAtIndex(i)), menuTakesTouches, out);
    }

    std::unique_ptr<gametest::ResourceFolder> resources_;
    vytest::TempDir data_;
    std::string savedData_;
    g2d::GxTexture2D* arrowTexture_ = nullptr;
};

TEST_P(SceneLayoutTest, TitleCarouselAndMainMenu) {
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    show(TapToStart::createScene());
    checkLayout("tap to start", 1);
    show(GameSelect2::createScene());
    // The centre card, both arrows, quit.
    checkLayout("game select", 4);
    show(MainMenu::createScene());
    checkLayout("main menu", 6);
}

TEST_P(SceneLayoutTest, OptionScreens) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("gameTag", 1);
    show(Settings::createScene());
    checkLayout("settings", 10);
    settings->setBoolForKey("comeFromEmuScene", true);
    show(Settings::createScene());
    checkLayout("settings opened from a game", 7);
    settings->setBoolForKey("comeFromEmuScene", false);
    show(VideoOptions::createScene());
    checkLayout("video options", 19);
    show(GameOptions2::createScene());
    checkLayout("game options", 5);
    show(KeyConfiguration::createScene());
    checkLayout("key configuration, keyboard", 13);
    settings->setIntegerForKey("p1_currentController", 2);
    show(KeyConfiguration::createScene());
    checkLayout("key configuration, gamepad", 13);
}

TEST_P(SceneLayoutTest, ModeSelection) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Arcade, mission, training and difficulty.
    const auto bars = [this] {
        SelectMode* mode = layer<SelectMode>();
        if (!mode) return std::vector<g2d::GxMenuItemSprite*>{};
        return std::vector<g2d::GxMenuItemSprite*>{mode->modeStrip(0), mode->modeStrip(1), mode->modeStrip(2),
                                                  mode->difficultyStrip()};
    };
    const struct {
        int gameTag, gameId;
        bool slave;
    } games[] = {{0, 8, false}, {2, 10, true}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.gameTag);
        settings->setIntegerForKey("gameTag", game.gameTag);
        AppConfig::getInstance()->setGameId(game.gameId);
        pads_.pads.clear();
        show(SelectMode::createScene());
        // Back, players, lives, (slave), four strips, two difficulty arrows.
        checkLayout("mode selection, one player", game.slave ? 10 : 9);
        checkLabels("mode selection, one player", bars(), "slide");
        // Two players with two pads: both controller items and their four arrows.
        pads_.pads = {{"Pad Zero", 2, 0, 8}, {"Pad One", 2, 0, 8}};
        show(SelectMode::createScene());
        SelectMode* mode = layer<SelectMode>();
        ASSERT_NE(mode, nullptr);
        mode->togglePlayers(nullptr);
        settleMoves();
        checkLayout("mode selection, two players", game.slave ? 16 : 15);
        checkLabels("mode selection, two players", bars(), "slide");
        // The other difficulty's text and high score.
        mode->nextDifficulty(nullptr);
        settleMoves();
        checkLabels("mode selection, hard", bars(), "slide");
    }
    pads_.pads.clear();
}

TEST_P(SceneLayoutTest, StageSelect) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const struct {
        int gameTag, gameId, stages;
        const char* unlockFile;
    } games[] = {{0, 8, 7, "vyfi_missionunlock"},
                 {1, 9, 7, "vyfi2_missionunlock"},
                 {2, 10, 12, "vyjet_missionunlock"},
                 {3, 7, 8, "vyrdan_missionunlock"}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.gameTag);
        settings->setIntegerForKey("gameTag", game.gameTag);
        AppConfig::getInstance()->setGameId(game.gameId);
        // Only the first stage open, as at a first play, then every stage.
        for (int unlocked : {0, game.stages}) {
            writeUnlocks(game.unlockFile, unlocked);
            show(MissionSelectVyfiJet::createScene());
            // The stages, back and the bottom strip.
            const std::string scene = "stage select, " + std::to_string(unlocked) + " unlocked";
            checkLayout(scene, size_t(game.stages) + 2);
            // The stages hang from their map, on the information screen behind it.
            MissionSelectVyfiJet* select = layer<MissionSelectVyfiJet>();
            ASSERT_NE(select, nullptr);
            checkInsidePanel(scene, "blue_screen", select->stageItem(1)->getParent(), size_t(game.stages));
        }
    }
    // After a mission the bottom strip is a picture, not an item.
    returningFromMission = true;
    show(MissionSelectVyfiJet::createScene());
    checkLayout("stage select after a mission", 8 + 1);
    returningFromMission = false;
    // The third sequel's panel on a locked stage: its close item alone takes clicks.
    settings->setIntegerForKey("gameTag", 2);
    AppConfig::getInstance()->setGameId(10);
    writeUnlocks("vyjet_missionunlock", 0);
    show(MissionSelectVyfiJet::createScene());
    MissionSelectVyfiJet* select = layer<MissionSelectVyfiJet>();
    ASSERT_NE(select, nullptr);
    select->stageItem(5)->activate();
    settleMoves();
    checkLayout("stage select, locked stage panel", 1);
}

TEST_P(SceneLayoutTest, SocialMenuAndCredits) {
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 0);
    show(SocialMenu::createScene());
    checkLayout("social menu", 5);
    SocialMenu* social = layer<SocialMenu>();
    ASSERT_NE(social, nullptr);
    social->creditsItem()->activate();
    settleMoves();
    checkLayout("credits", 1);
    // The panel's logo sits on the credits picture's top edge, above the text's first line.
    ASSERT_NE(social->creditsLogo(), nullptr);
    ASSERT_NE(social->creditsText(), nullptr);
    const g2d::GxRect logo = social->creditsLogo()->getBoundingBox(), text = social->creditsText()->getBoundingBox();
    EXPECT_LE(text.getMaxY(), logo.getMinY()) << "the credits' title is under the logo";
}

TEST_P(SceneLayoutTest, ResultsAndPauseMenu) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("gameTag", 2);
    // Seven new achievements and a high score: the achievements page with its right arrow, then
    // the high score's page.
    relockAchievements();
    for (int i = 0; i < 7; i++) unlockAchievement(i);
    settings->setBoolForKey("isNewHighScore", true);
    settings->setIntegerForKey("newHighScore", 123456);
    show(AchievementsScreen::createScene());
    // The back corner comes in with the high score's page.
    checkLayout("achievements", 2, 1);
    AchievementsScreen* screen = layer<AchievementsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->nextAchievementsPage(nullptr);
    settleMoves();
    checkLayout("achievements, second view", 3, 1);
    screen->showHighScorePage(nullptr);
    settleMoves();
    checkLayout("new high score", 1);
    // The pause menu as a game shows it when it comes back from the options.
    settings->setBoolForKey("comeFromSettings", true);
    show(EmuScene::createScene());
    checkLayout("pause menu", 3);
}

// The texts a caption and a value make together read with one space between them: no caption
// runs into its number ("HIGH SCORE0") and none doubles the value's own leading space.
class ReadableTextsTest : public gametest::ResultsFixture {
protected:
    void SetUp() override {
        ResultsFixture::SetUp();
        if (HasFatalFailure()) return;
        JoystickSystem::install(&pads_);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setBoolForKey("isMusicPlaying", true);
        settings->setBoolForKey("comeFromEmuScene", false);
        settings->setBoolForKey("commingKeyConfiguration", false);
        settings->setIntegerForKey("volume", 3);
        settings->setIntegerForKey("nbLives", 5);
        settings->setIntegerForKey("gameTag", 1);
        AppConfig::getInstance()->setGameId(9);
    }
    void TearDown() override {
        ResultsFixture::TearDown();
        JoystickSystem::install(nullptr);
    }
    // Every label text of the running scene, without the spaces at its ends.
    void texts(GxNode* node, std::vector<std::string>* out) {
        if (auto* label = dynamic_cast<g2d::GxLabelProtocol*>(node)) {
            std::string text = label->getString() ? label->getString() : "";
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) out->push_back(text);
        }
        if (g2d::GxArray* children = node->getChildren())
            for (uint32_t i = 0; i < children->count(); i++) texts(static_cast<GxNode*>(children->objectAtIndex(i)), out);
    }
    std::vector<std::string> sceneTexts(g2d::GxScene* scene) {
        run(scene);
        frames(60);
        std::vector<std::string> out;
        texts(runningScene(), &out);
        return out;
    }
    gametest::FakeJoystickSystem pads_;
};

TEST_F(ReadableTextsTest, CaptionsAndValuesAreSpacedOnce) {
    const struct {
        const char* scene;
        g2d::GxScene* (*create)();
        std::vector<std::string> shown;  // texts the scene must show among its others
    } scenes[] = {
        {"settings", &Settings::createScene, {"VOLUME: 3", "HD MUSIC: YES"}},
        {"mode selection", &SelectMode::createScene, {"HIGH SCORE: 0", "LIVES: 5", "SLAVE MODE: OFF"}},
        {"video options", &VideoOptions::createScene, {"SCANLINES: OFF", "DISPLAY: LANDSCAPE"}},
        {"game options", &GameOptions2::createScene, {"AUTOFIRE: YES"}},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.scene);
        const std::vector<std::string> shown = sceneTexts(s.create());
        for (const std::string& text : s.shown)
            EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << text;
        for (const std::string& text : shown) {
            EXPECT_EQ(text.find("  "), std::string::npos) << '"' << text << "\" doubles a space";
            for (size_t i = 1; i < text.size(); i++)
                EXPECT_FALSE(std::isalpha((unsigned char)text[i - 1]) && std::isdigit((unsigned char)text[i]))
                    << '"' << text << "\" runs a word into a number";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SceneLayoutTest,
                         ::testing::Values(WindowSize{800, 600}, WindowSize{1024, 768}, WindowSize{1280, 800},
                                           WindowSize{1440, 900}, WindowSize{1920, 1080}),
                         sizeName);

}  // namespace
