/*
 * Builds the social menu for the game stored under "gameTag" and runs it until the player leaves.
 * On init it makes a logo, bars for achievements, leaderboards and intro replay, back and credits
 * corner buttons and drifting clouds, and slides the bars in from outside the window. The credits
 * button lays a dimmed panel over everything until it is closed. The intro bar boots the emulator
 * and replaces the scene. Back goes to the main menu after the exit slides. Each path that leaves
 * the scene sets leaving_ and nulls the node pointers, and callbacks that fire later check those
 * first.
 */
#include "game/scenes/SocialMenu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Emulator/config/FilePaths.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/BoardFactory.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/SocialManager.h"
#include "game/services/StringsLoader.h"
#include "engine/base/GxLog.h"

using namespace g2d;

namespace {

// One row per game tag: the logo image, the set name handed to Emulator::Boot and the name written
// to the debug log.
struct SocialGame {
    const char* logo;
    const char* setName;  // null: the game has no intro to replay
    const char* printedName;
};

// Indexed by gameTag_. Only the last row lacks a set name, so hasIntro is false for tag 3 alone.
const SocialGame kSocialGames[4] = {
    {"vyrdan_vyfi", "vyfi", "VYFI"},
    {"vyrdan_vyfi2", "vyfi2", "VYFI2"},
    {"vyrdan_vyjet", "vyjet", "VYJET"},
    {"vyrdan", nullptr, nullptr},
};

// Bars take 0.25 s and their labels 0.5 s, so each label is still sliding after its bar has
// settled.
const float kSocialBarSeconds = 0.25f;
const float kSocialLabelSeconds = 0.5f;
const float kCreditsQuickSeconds = 0.125f;
const float kCreditsPanelSeconds = 0.5f;
const float kSocialLeaveSeconds = 0.5f;
const float kGameCenterDelaySeconds = 0.5f;
// The dim layer's final opacity out of 255. The menu stays faintly visible behind the credits.
const uint8_t kCreditsDimOpacity = 230;
// Smaller credits text for the languages whose glyphs run wider.
const float kCreditsShrinkPoints = 3;

// What the credits panel remembers of its first opening in the run.
bool s_creditsStyleKnown = false;
// Filled by the first showCredits and kept for the rest of the run. Later openings reuse this
// size, font and strings instance.
int s_creditsFontSize = 0;
std::string s_creditsFontName;
StringsLoader* s_creditsStrings = nullptr;

// Null nodes are skipped, so callers can pass pointers whose images failed to load.
void socialFade(GxNode* node, float seconds, bool visible) {
    if (node) node->runAction(visible ? static_cast<GxAction*>(GxFadeIn::create(seconds)) : GxFadeOut::create(seconds));
}

void socialMoveTo(GxNode* node, float seconds, float x, float y) {
    if (node) node->runAction(GxMoveTo::create(seconds, GxPoint(x, y)));
}

// Gives 0 for a missing label, so exit targets fall back to -W or W.
float socialLabelWidth(GxLabelTTF* label) { return label ? label->getContentSize().width : 0; }

// The whole text of the bundle's credits file; empty when it is missing or empty.
std::string readCreditsText() {
    // Whether or not the path is found, it is released with std::free below; freeing null does
    // nothing.
    char* path = getResourceFilePath("credits/credits_mac.txt");
    std::string text;
    if (path) {
        unsigned long size = 0;
        unsigned char* data = GxFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        if (data && size > 0) text.assign(reinterpret_cast<const char*>(data), size);
        // The buffer is owned here and freed even when size is 0; delete[] on null does nothing.
        delete[] data;
    }
    std::free(path);
    return text;
}

}  // namespace

// Returns null without making a scene when the layer fails to init.
GxScene* SocialMenu::createScene() {
    SocialMenu* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

SocialMenu* SocialMenu::create() {
    SocialMenu* layer = new SocialMenu();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Node pointers that stay null (a missing image) are skipped throughout the build and the
// animations.
bool SocialMenu::init() {
    if (!ZelGxLayer::init()) return false;
    creditsOpen_ = false;
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setKeypadEnabled(true);

    GxSprite* background = MenuBackdrop::addBackground(this, helper_, 0);
    // With no backdrop image, the layer itself becomes the parent and its content size sets W and
    // H.
    background_ = background ? static_cast<GxNode*>(background) : this;
    const GxSize size = background ? MenuBackdrop::unscaledSize(background) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // The clamped tag picks the logo and intro row from kSocialGames and also tells SocialManager
    // which game's achievements and boards to show.
    gameTag_ = clampGameTag(settings->getIntegerForKey("gameTag", 0));
    SocialManager::getInstance()->setGame(gameTag_);

    logo_ = helper_.createImageSprite(kSocialGames[gameTag_].logo);
    if (logo_) {
        logo_->setPosition(GxPoint(W / 2, 5 * H / 6));
        background_->addChild(logo_, 6);
    }

    auto barLabel = [&](GxMenuItemSprite* bar, const char* key, float startX, float y) {
        GxLabelTTF* label = MenuBackdrop::createLabel(helper_, key, bar->getContentSize());
        const float lw = label->getContentSize().width;
        // The label starts just off the side opposite its bar and crosses toward the centre. With
        // W=480 and a label 100 wide, startX 1 puts it at x=580 while the bar starts at -480; both
        // end centred.
        label->setPosition(GxPoint(startX < 0 ? -lw : W + lw, y));
        background_->addChild(label, 11);
        return label;
    };

    back_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, 11 * H / 12, this,
                                             menu_selector(SocialMenu::onBackItem));
    // Tag 0 is what leave() stores as "playMenuChoice" when back is used.
    if (back_) back_->setTag(0);

    achievementsBar_ = MenuBackdrop::createBar(helper_, W, this, menu_selector(SocialMenu::showAchievements));
    if (achievementsBar_) {
        achievementsBar_->setPosition(GxPoint(-W, 4 * H / 12));
        achievementsLabel_ = barLabel(achievementsBar_, "achievements_button", 1, 4 * H / 12);
    }
    leaderboardsBar_ = MenuBackdrop::createBar(helper_, W, this, menu_selector(SocialMenu::showLeaderboards));
    if (leaderboardsBar_) {
        leaderboardsBar_->setPosition(GxPoint(W, 5 * H / 12));
        leaderboardsLabel_ = barLabel(leaderboardsBar_, "leaderboards_button", -1, 5 * H / 12);
    }
    introBar_ = MenuBackdrop::createBar(helper_, W, this, menu_selector(SocialMenu::playIntro));
    if (introBar_) {
        introBar_->setPosition(GxPoint(-W, 2 * H / 12));
        introLabel_ = barLabel(introBar_, "intro_button", 1, 2 * H / 12);
    }
    credits_ = MenuBackdrop::createCornerButton(helper_, "credits_button", false, W, H / 12, this,
                                                menu_selector(SocialMenu::showCredits));

    menu_ = GxMenu::create();
    // Missing items are left out of the menu rather than added as null children.
    for (GxMenuItemSprite* item : {back_, credits_, introBar_, achievementsBar_, leaderboardsBar_})
        if (item) menu_->addChild(item);
    menu_->setPosition(GxPoint(0, 0));
    background_->addChild(menu_, 10);

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) background_->addChild(cloud, 1);
    }

    if (back_) back_->runAction(MenuBackdrop::cornerEntry(back_, true));
    socialMoveTo(achievementsBar_, kSocialBarSeconds, 0, 4 * H / 12);
    socialMoveTo(achievementsLabel_, kSocialLabelSeconds, W / 2, 4 * H / 12);
    socialMoveTo(leaderboardsBar_, kSocialBarSeconds, 0, 5 * H / 12);
    socialMoveTo(leaderboardsLabel_, kSocialLabelSeconds, W / 2, 5 * H / 12);
    // The first game has no intro to replay: its bar stays outside the window.
    if (hasIntro()) {
        socialMoveTo(introBar_, kSocialBarSeconds, 0, 2 * H / 12);
        socialMoveTo(introLabel_, kSocialLabelSeconds, W / 2, 2 * H / 12);
    }
    if (credits_) credits_->runAction(MenuBackdrop::cornerEntry(credits_, false));
    // The first cloud's drift ends in loopFirstCloud, which restarts it with this layer's stored
    // size.
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(SocialMenu::loopFirstCloud));

    // When the main menu asked for achievements directly, the bar is activated after 0.5 s as if
    // tapped. The flag is cleared at once, so a later visit does not repeat it.
    if (settings->getBoolForKey("gamecenter_comming_from_main", false)) {
        if (achievementsBar_)
            achievementsBar_->runAction(GxSequence::create(
                GxDelayTime::create(kGameCenterDelaySeconds),
                GxCallFuncN::create(this, callfuncN_selector(SocialMenu::activateAchievementsItem)), nullptr));
        settings->setBoolForKey("gamecenter_comming_from_main", false);
    }
    MenuBackdrop::startMenuMusic();
    return true;
}

void SocialMenu::loopFirstCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void SocialMenu::activateAchievementsItem(GxNode*) {
    if (achievementsBar_) achievementsBar_->activate();
}

// Back closes an open credits panel first. Only a second press leaves the scene.
void SocialMenu::keyBackClicked() {
    if (creditsOpen_)
        closeCredits(nullptr);
    else
        leave(back_);
}

void SocialMenu::onBackItem(GxObject* item) { leave(item); }

void SocialMenu::showAchievements(GxObject*) {
    playSoundEffect("select_effect.wav");
    SocialManager::getInstance()->showAchievements();
}

void SocialMenu::showLeaderboards(GxObject*) {
    playSoundEffect("select_effect.wav");
    SocialManager::getInstance()->showLeaderboard();
}

// The bounds check keeps any tag outside 0–3 from reading past the table.
bool SocialMenu::hasIntro() const { return gameTag_ >= 0 && gameTag_ < 4 && kSocialGames[gameTag_].setName; }

// The emulator is set up and booted before the intro scene is made. "fromSocialMenu" tells the
// intro to return here.
void SocialMenu::playIntro(GxObject*) {
    if (!hasIntro()) return;
    const SocialGame& game = kSocialGames[gameTag_];
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // The intro then comes back here.
    settings->setBoolForKey("fromSocialMenu", true);
    // The stored volume level is converted on the scale used for the sequel games before the boot.
    Emulator::SetVolume(int(volumeForLevel(settings->getIntegerForKey("volume", 0), VolumeScale::SequelGame)));
    Emulator::SetIntroMode(true);
    g2d::debugLog("%s\n", game.printedName);
    std::fflush(stdout);
    Emulator::Boot(createBoard(gameTag_), game.setName);
    Emulator::SetAspectRatio(2);
    GxScene* intro = helper_.createScene(SceneId::Intro);
    // If no intro scene is made, nothing below runs: the menu keeps its input and node pointers.
    if (!intro) return;
    // leaving_ keeps a pending onCreditsClosed from re-enabling the menu once the scene is being
    // replaced.
    leaving_ = true;
    forgetCreditsPanel();
    setTouchEnabled(false);
    setKeypadEnabled(false);
    if (settings->getBoolForKey("isMusicPlaying", false)) {
        stopMusic();
        settings->setBoolForKey("isMusicPlaying", false);
    }
    MenuBackdrop::replaceScene(this, intro);
    // These nodes go with the replaced scene. The pointers are cleared so later code sees null
    // instead of them.
    menu_ = nullptr;
    back_ = credits_ = introBar_ = achievementsBar_ = leaderboardsBar_ = nullptr;
    introLabel_ = achievementsLabel_ = leaderboardsLabel_ = nullptr;
    logo_ = clouds_[0] = clouds_[1] = nullptr;
}

void SocialMenu::showCredits(GxObject*) {
    // Only the first opening reads the font and strings. Even if the language setting changes, the
    // close label keeps that first font and strings instance.
    if (!s_creditsStyleKnown) {
        s_creditsStyleKnown = true;
        s_creditsFontSize = helper_.getLabelFontSize();
        s_creditsFontName = SceneHelper::getMenuFontName();
        s_creditsStrings = StringsLoader::getInstance();
    }
    creditsOpen_ = true;
    // The bars under the panel stop taking touches until onCreditsClosed turns them back on.
    menu_->setTouchEnabled(false);
    const float W = width_, H = height_;

    // A full-window black layer at z 100, above the menu (10) and the labels (11), starts
    // transparent and is faded to kCreditsDimOpacity below.
    dim_ = GxLayerColor::create(gxc4(0, 0, 0, 0), W, H);
    dim_->setPosition(GxPoint(0, 0));
    dim_->setAnchorPoint(GxPoint(0, 0));
    dim_->setOpacity(0);
    background_->addChild(dim_, 100);

    creditsImage_ = helper_.createImageSprite("Vyrdan_credit");
    // Without the credits image the children hang on the dim layer, and with cw = ch = 0 they
    // gather at its origin.
    GxNode* panel = dim_;
    GxSize imageSize(0, 0);
    if (creditsImage_) {
        creditsImage_->setPosition(GxPoint(W / 2, H / 2));
        creditsImage_->setOpacity(0);
        dim_->addChild(creditsImage_);
        panel = creditsImage_;
        imageSize = MenuBackdrop::unscaledSize(creditsImage_);
    }
    const float cw = imageSize.width, ch = imageSize.height;

    panelLogo_ = helper_.createImageSprite("vyrdan_logo");
    if (panelLogo_) {
        panelLogo_->setPosition(GxPoint(cw / 2, ch));
        panelLogo_->setScale(0.6f);
        panelLogo_->setOpacity(0);
        panel->addChild(panelLogo_, 10);
    }

    const std::string text = readCreditsText();
    if (!text.empty()) {
        creditsText_ = GxLabelTTF::create(text.c_str(), helper_.getFallbackFontName(), float(s_creditsFontSize));
        helper_.fitLabel(creditsText_, cw, ch, 0.75f, 0.9f);
        const int language = GxUserDefault::sharedUserDefault()->getIntegerForKey("language", 0);
        // Japanese, Chinese and Korean text is set 3 points smaller after fitting.
        if (language == StringsLoader::Japanese || language == StringsLoader::Chinese ||
            language == StringsLoader::Korean)
            creditsText_->setFontSize(creditsText_->getFontSize() - kCreditsShrinkPoints);
        // Anchored at its top centre, the text hangs 55 units below the panel's top edge however
        // many lines it has.
        creditsText_->setAnchorPoint(GxPoint(0.5f, 1));
        creditsText_->setPosition(GxPoint(cw / 2, ch - 55));
        creditsText_->setOpacity(0);
        panel->addChild(creditsText_, 2);
        panelPlane_ = helper_.createImageSprite("plane");
        if (panelPlane_) {
            // The plane sits 40 in from the panel's right edge and 20 below the text's top.
            panelPlane_->setPosition(GxPoint(cw - 40, creditsText_->getPositionY() - 20));
            panelPlane_->setScale(0.25f);
            panelPlane_->setOpacity(0);
            panel->addChild(panelPlane_, 0);
        }
    }

    // closeMenu_ is made even without a bar, so closeCredits can always disable its touch.
    closeBar_ = helper_.createMenuItem("full_slide", this, menu_selector(SocialMenu::closeCredits));
    closeMenu_ = GxMenu::create();
    closeMenu_->setPosition(GxPoint(0, 0));
    if (closeBar_) {
        // The bar sits 20 above the panel's bottom edge. With H=320 and ch=200, y = 160 − 100 + 20
        // = 80.
        closeBar_->setPosition(GxPoint(W / 2, H / 2 - ch / 2 + 20));
        closeBar_->setOpacity(0);
        const GxSize bar = MenuBackdrop::unscaledSize(closeBar_);
        // The font of the first opening, the text of today's language.
        const std::string close = s_creditsStrings->getText("back_button");
        closeLabel_ = GxLabelTTF::create(close.c_str(), s_creditsFontName.c_str(), float(s_creditsFontSize));
        helper_.fitLabel(closeLabel_, bar.width, bar.height, 0.85f, 0.38f);
        closeLabel_->setPosition(GxPoint(bar.width / 2, bar.height / 2));
        closeLabel_->setOpacity(0);
        closeBar_->addChild(closeLabel_, 11);
        closeMenu_->addChild(closeBar_);
    }
    dim_->addChild(closeMenu_, 10);

    // The dim reaches its opacity in 0.125 s, while the panel parts fade in over 0.5 s.
    dim_->runAction(GxFadeTo::create(kCreditsQuickSeconds, kCreditsDimOpacity));
    for (GxNode* node : {static_cast<GxNode*>(creditsImage_), static_cast<GxNode*>(closeBar_),
                         static_cast<GxNode*>(closeLabel_), static_cast<GxNode*>(panelLogo_),
                         static_cast<GxNode*>(panelPlane_), static_cast<GxNode*>(creditsText_)})
        socialFade(node, kCreditsPanelSeconds, true);
}

// dim_ stays set until onCreditsClosed, so this is a no-op only when no panel was ever built.
void SocialMenu::closeCredits(GxObject*) {
    if (!dim_) return;
    creditsOpen_ = false;
    closeMenu_->setTouchEnabled(false);
    // The dim and the image fade over 0.5 s and the small parts over 0.125 s. The panel is only
    // removed once the dim's fade ends.
    dim_->runAction(GxSequence::create(GxFadeTo::create(kCreditsPanelSeconds, 0),
                                       GxCallFuncN::create(this, callfuncN_selector(SocialMenu::onCreditsClosed)),
                                       nullptr));
    socialFade(creditsImage_, kCreditsPanelSeconds, false);
    for (GxNode* node : {static_cast<GxNode*>(closeBar_), static_cast<GxNode*>(closeLabel_),
                         static_cast<GxNode*>(panelLogo_), static_cast<GxNode*>(panelPlane_),
                         static_cast<GxNode*>(creditsText_)})
        socialFade(node, kCreditsQuickSeconds, false);
}

// Runs at the end of the dim fade-out, after which the pointers are cleared so a new opening
// builds a fresh panel.
void SocialMenu::onCreditsClosed(GxNode*) {
    // A choice made while the panel faded keeps the menu closed.
    if (menu_ && !leaving_) menu_->setTouchEnabled(true);
    if (dim_) background_->removeChild(dim_, true);
    forgetCreditsPanel();
}

void SocialMenu::forgetCreditsPanel() {
    dim_ = nullptr;
    creditsImage_ = panelLogo_ = panelPlane_ = nullptr;
    creditsText_ = closeLabel_ = nullptr;
    closeBar_ = nullptr;
    closeMenu_ = nullptr;
}

// The chosen item's tag is stored in "playMenuChoice" (0 for back or a null item) before the exit
// animation starts.
void SocialMenu::leave(GxObject* item) {
    leaving_ = true;
    playSoundEffect("select_effect.wav");
    menu_->setTouchEnabled(false);
    setKeyboardEnabled(false);
    setKeypadEnabled(false);
    GxUserDefault::sharedUserDefault()->setIntegerForKey("playMenuChoice",
                                                         item ? static_cast<GxNode*>(item)->getTag() : 0);

    const float W = width_, H = height_;
    if (back_) back_->runAction(MenuBackdrop::cornerExit(back_, true));
    // The scene change waits 0.5 s for the slides. It runs on the credits button when there is
    // one, otherwise on the layer itself.
    GxAction* done = GxSequence::create(GxDelayTime::create(kSocialLeaveSeconds),
                                        GxCallFuncN::create(this, callfuncN_selector(SocialMenu::goToMainMenu)),
                                        nullptr);
    if (credits_) {
        credits_->runAction(MenuBackdrop::cornerExit(credits_, false));
        credits_->runAction(done);
    } else {
        runAction(done);
    }
    // The intro bar only moves out if it came in, which mirrors init.
    if (hasIntro()) {
        socialMoveTo(introBar_, kSocialBarSeconds, W, 2 * H / 12);
        socialMoveTo(introLabel_, kSocialLabelSeconds, -W - socialLabelWidth(introLabel_), 2 * H / 12);
    }
    // Each bar and its label leave in opposite directions. Achievements and intro bars go right to
    // W while their labels go left past -W. The leaderboards pair does the reverse, its bar
    // stopping one bar-width left of the window.
    socialMoveTo(achievementsBar_, kSocialBarSeconds, W, 4 * H / 12);
    socialMoveTo(achievementsLabel_, kSocialLabelSeconds, -W - socialLabelWidth(achievementsLabel_), 4 * H / 12);
    if (leaderboardsBar_) {
        const float sw = MenuBackdrop::unscaledSize(leaderboardsBar_).width;
        socialMoveTo(leaderboardsBar_, kSocialBarSeconds, -sw, 5 * H / 12);
    }
    socialMoveTo(leaderboardsLabel_, kSocialLabelSeconds, W + socialLabelWidth(leaderboardsLabel_), 5 * H / 12);
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
}

// If the main menu scene cannot be made, the layer stays with its input off.
void SocialMenu::goToMainMenu(GxNode*) {
    GxScene* next = helper_.createScene(SceneId::MainMenu);
    if (!next) return;
    setKeypadEnabled(false);
    // The credits panel and every node pointer are cleared before the replace, so no later
    // callback touches this scene's nodes.
    forgetCreditsPanel();
    menu_ = nullptr;
    back_ = credits_ = introBar_ = achievementsBar_ = leaderboardsBar_ = nullptr;
    introLabel_ = achievementsLabel_ = leaderboardsLabel_ = nullptr;
    logo_ = clouds_[0] = clouds_[1] = nullptr;
    MenuBackdrop::replaceScene(this, next);
}
