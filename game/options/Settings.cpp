/*
 * Runs the settings screen: a volume row with arrows, an HD-music row shown only when the screen
 * was not opened from the emulator scene, rows leading to the game and video options, a back tab
 * and a reset tab. init builds everything through OptionsFrame and starts the entry movements, and
 * the arrows begin to sway when the video row's label arrives. Each change is written to
 * GxUserDefault at once. Leaving always goes through menuCallback, which stores the chosen item's
 * tag under "playMenuChoice" and runs the exit movements; goToChosenScene reads that key back once
 * the last movement ends and builds the next scene.
 */
#include "game/options/Settings.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/GameOptions2.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// applyVolume reads entry level - 1, so level 1 shows " 1 " and level 4 shows " 4 ".
const char* const kVolumeTexts[Settings::kVolumeOff] = {" 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " OFF "};
// Arrows sit this far left and right of W/2, in the background's own units.
const float kArrowDistance = 175.0f;

// Levels outside 1..kVolumeOff, including the 0 read when no volume is stored, are rejected.
bool validLevel(int level) { return level >= 1 && level <= Settings::kVolumeOff; }

}  // namespace

// Null when the layer cannot be built; otherwise a fresh scene holding just this layer.
GxScene* Settings::createScene() {
    Settings* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// A failed init deletes the layer at once; only a built layer is handed to autorelease.
Settings* Settings::create() {
    Settings* layer = new Settings();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Settings::init() {
    if (!ZelGxLayer::init()) return false;
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    StringsLoader* strings = StringsLoader::getInstance();
    // Needed so the back key reaches keyBackClicked.
    setKeypadEnabled(true);

    space_ = OptionsFrame::createSpace(this, helper_);
    width_ = space_.width;
    height_ = space_.height;
    const float W = width_, H = height_;
    const GxSize size(W, H);
    GxNode* parent = space_.parent;

    logo_ = OptionsFrame::addLogo(helper_, space_);
    if (logo_) logo_->setOpacity(0);

    // With no stored volume this is 0: applyVolume then writes nothing and the row keeps its bare
    // caption, and the first volumeUp gives level 1.
    volume_ = settings->getIntegerForKey("volume", 0);
    hdMusic_ = settings->getBoolForKey("UseHDMusic", true);
    // The music row, and its arrows, exist only when not coming from the emulator scene; its
    // members stay null otherwise.
    musicRowShown_ = !settings->getBoolForKey("comeFromEmuScene", false);
    volumeCaption_ = strings->getText("volume_button");
    musicCaption_ = strings->getText("sound_quality_button");

    backTab_ = OptionsFrame::createBackTab(helper_, space_, this, menu_selector(Settings::menuCallback));

    if (musicRowShown_) {
        // Rows stand at 6H/12, 5H/12, 3H/12 and 2H/12 and alternate their entry side; with H = 720
        // that is y = 360, 300, 180 and 120.
        musicRow_ = OptionsFrame::createRow(helper_, space_, 6 * H / 12, true, musicCaption_, this,
                                            menu_selector(Settings::toggleHDMusic));
        // Both arrows toggle, since the setting has just two values.
        OptionsFrame::addArrows(musicRow_, helper_, space_, kArrowDistance, this,
                                menu_selector(Settings::toggleHDMusic), menu_selector(Settings::toggleHDMusic));
        // Also writes the stored value back and puts it after the caption.
        showHDMusic(hdMusic_);
    }
    volumeRow_ = OptionsFrame::createRow(helper_, space_, 5 * H / 12, false, volumeCaption_, this,
                                         menu_selector(Settings::volumeUp));
    OptionsFrame::addArrows(volumeRow_, helper_, space_, kArrowDistance, this, menu_selector(Settings::volumeDown),
                            menu_selector(Settings::volumeUp));
    applyVolume(volume_);
    gameOptionsRow_ = OptionsFrame::createRow(helper_, space_, 3 * H / 12, true,
                                              strings->getText("game_options_button"), this,
                                              menu_selector(Settings::menuCallback));
    // The slide's tag becomes the choice menuCallback stores, and goToChosenScene switches on it.
    if (gameOptionsRow_.slide) gameOptionsRow_.slide->setTag(GameOptions);
    videoOptionsRow_ = OptionsFrame::createRow(helper_, space_, 2 * H / 12, false,
                                               strings->getText("video_options_button"), this,
                                               menu_selector(Settings::menuCallback));
    if (videoOptionsRow_.slide) videoOptionsRow_.slide->setTag(VideoOptions);

    resetTab_ = MenuBackdrop::createCornerButton(helper_, "reset_default_button", false, W, H / 12, this,
                                                 menu_selector(Settings::resetDefaults), "mini_slide_red");
    // Without its picture the reset tab is left out rather than standing as its label.
    if (resetTab_ && !resetTab_->getNormalImage()) resetTab_ = nullptr;

    // Null items, such as the slide of a hidden music row, are skipped; the menu at the origin
    // keeps items at their parent-space positions.
    menu_ = GxMenu::create();
    for (GxMenuItemSprite* item : {backTab_, volumeRow_.slide, gameOptionsRow_.slide, videoOptionsRow_.slide,
                                   resetTab_, musicRow_.slide})
        if (item) menu_->addChild(item);
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_, 10);
    arrowMenu_ = GxMenu::create();
    // The arrows get their own menu one level above the slides.
    for (GxMenuItemSprite* arrow : {volumeRow_.left, volumeRow_.right, musicRow_.left, musicRow_.right})
        if (arrow) arrowMenu_->addChild(arrow, 11);
    arrowMenu_->setPosition(GxPoint(0, 0));
    parent->addChild(arrowMenu_, 11);

    // Clouds go at z 1, under the menus at z 10 and 11.
    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 1);
    }

    if (logo_) logo_->runAction(GxFadeIn::create(OptionsFrame::kFadeSeconds));
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(Settings::loopCloud));
    OptionsFrame::enterRow(musicRow_, space_);
    OptionsFrame::enterRow(volumeRow_, space_);
    OptionsFrame::enterRow(gameOptionsRow_, space_);
    // Only the video row carries the callback that starts the arrow sway once its label is in
    // place.
    OptionsFrame::enterRow(videoOptionsRow_, space_,
                           GxCallFuncN::create(this, callfuncN_selector(Settings::startArrowWobble)));
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerEntry(backTab_, true));
    if (resetTab_) resetTab_->runAction(MenuBackdrop::cornerEntry(resetTab_, false));
    return true;
}

// Clouds loop across the background's size, not the window's.
void Settings::loopCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void Settings::startArrowWobble(GxNode*) {
    OptionsFrame::wobbleArrows(musicRow_, space_);
    OptionsFrame::wobbleArrows(volumeRow_, space_);
}

// The back key acts exactly as pressing the back tab.
void Settings::keyBackClicked() { menuCallback(backTab_); }

void Settings::volumeUp(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Wraps around: kVolumeOff goes back to 1, any other level goes up by one.
    volume_ = volume_ == kVolumeOff ? 1 : volume_ + 1;
    applyVolume(volume_);
}

void Settings::volumeDown(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Level 1 wraps to kVolumeOff.
    volume_ = volume_ == 1 ? kVolumeOff : volume_ - 1;
    applyVolume(volume_);
}

// An invalid level changes nothing, neither the stored value nor the sound.
void Settings::applyVolume(int level) {
    if (!validLevel(level)) return;
    GxUserDefault::sharedUserDefault()->setIntegerForKey("volume", level);
    if (volumeRow_.label) volumeRow_.label->setString((volumeCaption_ + kVolumeTexts[level - 1]).c_str());
    // Music and effects get the same volume, scaled for this screen.
    const float volume = volumeForLevel(level, VolumeScale::SettingsScreen);
    setMusicVolume(volume);
    setSoundEffectsVolume(volume);
}

void Settings::toggleHDMusic(GxObject*) {
    playSoundEffect("select_effect.wav");
    hdMusic_ = !hdMusic_;
    showHDMusic(hdMusic_);
}

void Settings::showHDMusic(bool on) {
    // Every display also stores the value, including the first one from init.
    GxUserDefault::sharedUserDefault()->setBoolForKey("UseHDMusic", on);
    const std::string value = StringsLoader::getInstance()->getText(on ? "yes_label" : "no_label");
    if (musicRow_.label) musicRow_.label->setString((musicCaption_ + value).c_str());
}

void Settings::resetDefaults(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Restores level 3 and the video and control defaults; aspect ratio and filtering reach the
    // emulator at once, while autofire and FastTouch are only stored.
    volume_ = 3;
    applyVolume(volume_);
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setIntegerForKey("aspectRatioState", 2);
    settings->setBoolForKey("enableFiltering", true);
    settings->setIntegerForKey("scanlinesID", 0);
    // The scanline id reaches the runner when the video options are left, not here.
    Emulator::SetAspectRatio(2);
    Emulator::SetFiltering(true);
    settings->setIntegerForKey("autofireState", 1);
    settings->setBoolForKey("FastTouch", true);
    Emulator::getInstance()->resetControlsLayout();
}

void Settings::menuCallback(GxObject* item) {
    // Input is shut off before anything else so that no second choice starts while the rows leave.
    MenuBackdrop::disableInput(this);
    // The menus take their touches themselves: nothing else may be chosen while leaving.
    if (menu_) menu_->setTouchEnabled(false);
    if (arrowMenu_) arrowMenu_->setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    // A null sender counts as Back.
    const int choice = item ? static_cast<GxNode*>(item)->getTag() : Back;
    GxUserDefault::sharedUserDefault()->setIntegerForKey("playMenuChoice", choice);

    OptionsFrame::exitRow(musicRow_, space_);
    OptionsFrame::exitRow(volumeRow_, space_);
    OptionsFrame::exitRow(gameOptionsRow_, space_);
    GxCallFuncN* done = GxCallFuncN::create(this, callfuncN_selector(Settings::goToChosenScene));
    // When the video row has no label to carry it, the scene change runs after the same 0.5 s on
    // the layer itself, so leaving still happens.
    if (!OptionsFrame::exitRow(videoOptionsRow_, space_, done))
        OptionsFrame::runLater(this, OptionsFrame::kLabelSeconds, done);
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerExit(backTab_, true));
    if (resetTab_) resetTab_->runAction(MenuBackdrop::cornerExit(resetTab_, false));
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
    // The logo fades only when going back; for the other option screens it stays.
    if (choice == Back) MenuBackdrop::fadeOut(logo_);
}

void Settings::goToChosenScene(GxNode*) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    GxScene* next = nullptr;
    // Back and any unknown tag take the default branch.
    switch (settings->getIntegerForKey("playMenuChoice", 0)) {
    case VideoOptions:
        next = helper_.createScene(SceneId::VideoOptions);
        break;
    case GameOptions:
        next = GameOptions2::createScene();
        break;
    default:
        // Coming from the emulator: the flag is cleared and "comeFromSettings" set before
        // returning there.
        if (settings->getBoolForKey("comeFromEmuScene", false)) {
            settings->setBoolForKey("comeFromEmuScene", false);
            settings->setBoolForKey("comeFromSettings", true);
            next = helper_.createScene(SceneId::Emu);
        } else {
            settings->setBoolForKey("isFirstLaunch", false);
            next = helper_.createScene(SceneId::MainMenu);
        }
        break;
    }
    // The current level is stored again before the scene changes.
    settings->setIntegerForKey("volume", volume_);
    // When no scene could be built the layer stays, with its menus still disabled by menuCallback.
    if (!next) return;
    setTouchEnabled(false);
    // Every node pointer is cleared before the scene is replaced and the menus right after, so
    // later callbacks on this layer find nulls.
    musicRow_ = volumeRow_ = gameOptionsRow_ = videoOptionsRow_ = OptionsFrame::Row();
    backTab_ = resetTab_ = nullptr;
    logo_ = clouds_[0] = clouds_[1] = nullptr;
    MenuBackdrop::replaceScene(this, next);
    menu_ = arrowMenu_ = nullptr;
}
