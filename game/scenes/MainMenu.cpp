/*
 * Builds the chosen game's menu and runs it in two halves. init picks an entry of kGames by the
 * clamped "gameTag", places the logo, the two sliding bars with their labels and the corner
 * buttons, and starts their entry animations and the menu music. A tap or the back key goes to
 * chooseItem, which turns input off, stores the item's tag in "mainMenuChoice" and starts the exit
 * animations. The last of those calls openChosenScene, which reads the number back and replaces
 * the scene, through playScene for Play.
 */
#include "game/scenes/MainMenu.h"

#include <cstdio>

#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/BoardFactory.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/SocialMenu.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"
#include "engine/base/GxLog.h"

using namespace g2d;

namespace {

// One carousel game: its logo image, the settings key that records whether its intro has played,
// the set to boot and the name logged when it boots.
struct GameEntry {
    const char* logo;
    const char* firstTimeKey;
    const char* setName;  // null: no board boots before the intro
    const char* printedName;
};

// Indexed by gameTag_ in init and again in playScene; only the last entry has no set.
const GameEntry kGames[4] = {
    {"vyrdan_vyfi", "vyfi_firstTime", "vyfi", "VYFI"},
    {"vyrdan_vyfi2", "vyfi2_firstTime", "vyfi2", "VYFI2"},
    {"vyrdan_vyjet", "vyjet_firstTime", "vyjet", "VYJET"},
    {"vyrdan", "vyrdan_firstTime", nullptr, nullptr},
};

// Bars move in half the time of their labels.
const float kBarSeconds = 0.25f;
const float kLabelSeconds = 0.5f;

}  // namespace

GxScene* MainMenu::createScene() {
    MainMenu* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

MainMenu* MainMenu::create() {
    MainMenu* layer = new MainMenu();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MainMenu::init() {
    if (!ZelGxLayer::init()) return false;
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Cleared on every visit; only the Game Center choice sets it again, for the social menu to
    // read.
    settings->setBoolForKey("gamecenter_comming_from_main", false);
    setKeypadEnabled(true);
    setTouchEnabled(false);

    // A missing picture leaves its node out; the rest of the screen still works.
    GxSprite* background = MenuBackdrop::addBackground(this, helper_, 1);
    // With a backdrop, items go on it and W and H are its unscaled size, so every position below
    // is in the backdrop's own coordinates.
    GxNode* parent = background ? static_cast<GxNode*>(background) : this;
    const GxSize size = background ? MenuBackdrop::unscaledSize(background) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    // kGames has four entries and is indexed by this value, so clampGameTag must keep it in 0 to
    // 3.
    gameTag_ = clampGameTag(settings->getIntegerForKey("gameTag", 0));
    const GameEntry& game = kGames[gameTag_];
    firstTimeKey_ = game.firstTimeKey;

    logo_ = helper_.createImageSprite(game.logo);
    if (logo_) {
        const GxSize own = MenuBackdrop::unscaledSize(logo_);
        logo_->setScale(1.5f);
        // Raised above the centre by half the unscaled logo height: with H = 320 and a 100-pixel
        // logo, y = 210.
        logo_->setPosition(GxPoint(W / 2, H / 2 + own.height / 2));
        logo_->setOpacity(0);
        parent->addChild(logo_, 6);
        plane_ = helper_.createImageSprite("plane");
        if (plane_) {
            const GxPoint at = logo_->getPosition();
            plane_->setPosition(GxPoint(at.x + own.width / 2 + 30, at.y - own.height / 2 - 40));
            plane_->setScale(0.45f);
            plane_->setOpacity(0);
            parent->addChild(plane_, 7);
        }
    }

    const MenuItemSelector choose = menu_selector(MainMenu::chooseItem);
    playBar_ = MenuBackdrop::createBar(helper_, W, this, choose);
    if (playBar_) {
        playBar_->setTag(Play);
        // The play bar starts a full width to the right at row 3 of 12 and slides to x = 0, while
        // its label starts left of the screen and slides to the centre. With H = 320 the row is y
        // = 80.
        playBar_->setPosition(GxPoint(W, 3 * H / 12));
        playLabel_ = MenuBackdrop::createLabel(helper_, "play_button", playBar_->getContentSize());
        playLabel_->setPosition(GxPoint(-W - playLabel_->getContentSize().width, 3 * H / 12));
        parent->addChild(playLabel_, 11);
    }
    optionsBar_ = MenuBackdrop::createBar(helper_, W, this, choose);
    if (optionsBar_) {
        optionsBar_->setTag(Options);
        optionsBar_->setPosition(GxPoint(-W, 2 * H / 12));
        optionsLabel_ = MenuBackdrop::createLabel(helper_, "options_button", optionsBar_->getContentSize());
        optionsLabel_->setPosition(GxPoint(W + optionsLabel_->getContentSize().width, 2 * H / 12));
        parent->addChild(optionsLabel_, 11);
    }

    // Without the corner picture the labels are the buttons.
    quit_ = MenuBackdrop::createCornerButton(helper_, "quit_game_button", false, W, 11 * H / 12, this,
                                             menu_selector(MainMenu::quitApplication));
    // Quit and back share the row at 11H/12, social and Game Center the row at H/12; each button's
    // boolean here is passed again to its cornerEntry and cornerExit.
    back_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, 11 * H / 12, this,
                                             menu_selector(MainMenu::menuCallback));
    if (back_) back_->setTag(Back);
    social_ = MenuBackdrop::createCornerButton(helper_, "social_button", false, W, H / 12, this, choose);
    if (social_) social_->setTag(Social);
    gameCenter_ = MenuBackdrop::createCornerTextButton(helper_, "GAME CENTER ", true, W, H / 12, this, choose);
    gameCenterLabel_ = MenuBackdrop::cornerLabel(gameCenter_);
    if (gameCenter_) gameCenter_->setTag(GameCenter);

    // Only buttons that were built join the menu; the labels stay outside it at z 11, above the
    // menu's z 10.
    menu_ = GxMenu::create();
    for (GxMenuItemSprite* item : {quit_, back_, playBar_, social_, optionsBar_, gameCenter_})
        if (item) menu_->addChild(item);
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_, 10);

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 1);
    }

    if (playBar_) playBar_->runAction(GxMoveTo::create(kBarSeconds, GxPoint(0, 3 * H / 12)));
    if (playLabel_) playLabel_->runAction(GxMoveTo::create(kLabelSeconds, GxPoint(W / 2, 3 * H / 12)));
    if (optionsBar_) optionsBar_->runAction(GxMoveTo::create(kBarSeconds, GxPoint(0, 2 * H / 12)));
    if (optionsLabel_) optionsLabel_->runAction(GxMoveTo::create(kLabelSeconds, GxPoint(W / 2, 2 * H / 12)));
    for (GxMenuItemSprite* button : {quit_, social_})
        if (button) button->runAction(MenuBackdrop::cornerEntry(button, false));
    for (GxMenuItemSprite* button : {back_, gameCenter_})
        if (button) button->runAction(MenuBackdrop::cornerEntry(button, true));
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(MainMenu::loopFirstCloud));
    if (logo_) logo_->runAction(GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds));
    if (plane_) plane_->runAction(GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds));

    // A one-shot flag: arriving from the carousel becomes "comeFromMainMenu", and the carousel's
    // flag is cleared.
    if (settings->getBoolForKey("comeFromGameSelect", false)) {
        settings->setBoolForKey("comeFromGameSelect", false);
        settings->setBoolForKey("comeFromMainMenu", true);
    }
    MenuBackdrop::startMenuMusic();
    return true;
}

// The action callback receives only the cloud, so the size saved in init is passed along.
void MainMenu::loopFirstCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

// When no back button was built, back_ is null, and chooseItem then counts the null item as Back.
void MainMenu::keyBackClicked() { menuCallback(back_); }

void MainMenu::menuCallback(GxObject* item) { chooseItem(item); }

// Input goes off at once so a second tap cannot start a second exit. The choice goes to settings,
// where openChosenScene reads it after the slide-out.
void MainMenu::chooseItem(GxObject* item) {
    playSoundEffect("select_effect.wav");
    MenuBackdrop::disableInput(this);
    menu_->setTouchEnabled(false);
    for (GxMenuItemSprite* bar : {playBar_, optionsBar_})
        if (bar) bar->unselected();
    const int choice = item ? static_cast<GxNode*>(item)->getTag() : Back;
    GxUserDefault::sharedUserDefault()->setIntegerForKey("mainMenuChoice", choice);

    const float W = width_, H = height_;
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
    for (GxMenuItemSprite* button : {quit_, social_})
        if (button) button->runAction(MenuBackdrop::cornerExit(button, false));
    if (back_) back_->runAction(MenuBackdrop::cornerExit(back_, true));
    if (gameCenter_ && gameCenterLabel_) gameCenter_->runAction(MenuBackdrop::cornerExit(gameCenter_, true));
    if (playBar_) playBar_->runAction(GxMoveTo::create(kBarSeconds, GxPoint(-W, 3 * H / 12)));
    if (optionsBar_) optionsBar_->runAction(GxMoveTo::create(kBarSeconds, GxPoint(W, 2 * H / 12)));
    if (playLabel_)
        playLabel_->runAction(
            GxMoveTo::create(kLabelSeconds, GxPoint(W + playLabel_->getContentSize().width, 3 * H / 12)));
    // The scene change runs after the options label's 0.5 s slide, or after a 0.5 s delay on the
    // layer when that label is missing, so it follows both bars and both labels.
    GxAction* done = GxCallFuncN::create(this, callfuncN_selector(MainMenu::openChosenScene));
    if (optionsLabel_)
        optionsLabel_->runAction(GxSequence::create(
            GxMoveTo::create(kLabelSeconds, GxPoint(-W - optionsLabel_->getContentSize().width, 2 * H / 12)), done,
            nullptr));
    else
        runAction(GxSequence::create(GxDelayTime::create(kLabelSeconds), done, nullptr));
    MenuBackdrop::fadeOut(logo_);
    MenuBackdrop::fadeOut(plane_);
}

// The first-time key defaults to true, so an unplayed game shows its intro. The key is cleared
// before the intro starts, so the intro plays only once.
GxScene* MainMenu::playScene() {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    if (!settings->getBoolForKey(firstTimeKey_, true)) {
        Emulator::SetIntroMode(false);
        return helper_.createScene(SceneId::SelectMode);
    }
    settings->setBoolForKey(firstTimeKey_, false);
    const int level = settings->getIntegerForKey("volume", 0);
    const GameEntry& game = kGames[gameTag_];
    // The stored volume level is scaled by whether the game has a set to boot.
    const VolumeScale scale = game.setName ? VolumeScale::SequelGame : VolumeScale::FirstGame;
    Emulator::SetVolume(int(volumeForLevel(level, scale)));
    Emulator::SetIntroMode(true);
    stopMusic();
    settings->setBoolForKey("isMusicPlaying", false);
    // The entry without a set leaves intro mode on but opens the mode selection without booting a
    // board.
    if (!game.setName) return helper_.createScene(SceneId::SelectMode);
    g2d::debugLog("%s\n", game.printedName);
    // The board boots before the intro scene is built, with the aspect ratio fixed here rather
    // than read from "aspectRatioState".
    Emulator::Boot(createBoard(gameTag_), game.setName);
    Emulator::SetAspectRatio(2);
    return helper_.createScene(SceneId::Intro);
}

void MainMenu::openChosenScene(GxNode*) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    GxScene* next = nullptr;
    // The stored choice defaults to 0, Back. A number matching no case leaves next null, so input
    // stays off and this layer remains.
    switch (settings->getIntegerForKey("mainMenuChoice", 0)) {
    case Back:
        next = GameSelect2::createScene();
        break;
    case Play:
        next = playScene();
        break;
    case GameCenter:
        // The social menu then opens the achievements view.
        settings->setBoolForKey("gamecenter_comming_from_main", true);
        next = SceneHelper::createOwnScene(&SocialMenu::createScene);
        break;
    case Social:
        next = SceneHelper::createOwnScene(&SocialMenu::createScene);
        break;
    case Options:
        next = helper_.createScene(SceneId::Settings);
        break;
    default:
        break;
    }
    MenuBackdrop::disableInput(this);
    if (!next) return;
    // Every node pointer is cleared before the replacement, and menu_ after it.
    logo_ = plane_ = clouds_[0] = clouds_[1] = nullptr;
    playBar_ = optionsBar_ = quit_ = back_ = social_ = gameCenter_ = nullptr;
    playLabel_ = optionsLabel_ = gameCenterLabel_ = nullptr;
    MenuBackdrop::replaceScene(this, next);
    menu_ = nullptr;
}

void MainMenu::quitApplication(GxObject*) {
    // Only an AppDelegate application is stopped; with any other, quit does nothing.
    if (auto* app = dynamic_cast<AppDelegate*>(GxApplication::sharedApplication())) app->stopApplication();
}
