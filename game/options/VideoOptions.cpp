/*
 * Builds the video options screen as a layer inside its own scene. init reads the stored choices
 * and the current window size, then lays out six sliding rows, each with a text and two arrows,
 * and wires every slide and arrow to a handler on this class. The handlers change only member
 * state and the row's text, except aspect and filtering, which are written to user defaults at
 * once. applyAndLeave applies the rest a single time. playExitAnimation then slides everything
 * out, and goToSettings replaces the scene with a new settings screen once the cloud fade ends.
 */
#include "game/options/VideoOptions.h"

#include <sstream>

#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/Settings.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// The same arrow distance is passed to the addArrows call of every row on this screen.
const float kVideoArrowDistance = 250.0f;

// Looks up a display string by key through the shared strings loader; every caption and value on
// this screen comes from here.
std::string videoText(const char* key) { return StringsLoader::getInstance()->getText(key); }

// States 3 and 2 each have their own string; any other state returns the given text unchanged.
std::string aspectTextOf(int state, const std::string& current) {
    if (state == 3) return videoText("original_label");
    if (state == 2) return videoText("fullscreen_label");
    return current;
}

}  // namespace

// Wraps a new layer in a fresh scene; when init fails, no scene is made and null is returned.
GxScene* VideoOptions::createScene() {
    VideoOptions* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// Two-step construction: a failed init deletes the layer and yields null, otherwise the layer is
// handed to autorelease.
VideoOptions* VideoOptions::create() {
    VideoOptions* layer = new VideoOptions();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool VideoOptions::init() {
    if (!ZelGxLayer::init()) return false;
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    setKeypadEnabled(true);
    windowSize_ = GxDirector::sharedDirector()->getWinSize();

    // Picks the first listed mode whose width and height equal the window size. If none matches,
    // or the list is empty, the index stays 0. Example: a 1280 x 720 window with modes {800 x 600,
    // 1280 x 720} selects 1.
    modes_ = DisplayManager::getInstance()->listDisplayModes(true);
    selectedMode_ = 0;
    for (size_t i = 0; i < modes_.size(); i++) {
        if (float(modes_[i].width) == windowSize_.width && float(modes_[i].height) == windowSize_.height) {
            selectedMode_ = int(i);
            break;
        }
    }
    // Each stored choice has a default for when its key is absent: aspect 2, filtering on, full
    // screen on, portrait off, scanlines 0.
    aspect_ = settings->getIntegerForKey("aspectRatioState", 2);
    filtering_ = settings->getBoolForKey("enableFiltering", true);
    fullScreen_ = settings->getBoolForKey("fullScreen", true);
    portrait_ = settings->getBoolForKey("tateMode", false);
    scanlines_ = settings->getIntegerForKey("scanlinesID", 0);
    // Only 1 and 2 are scanline levels; any other stored number, such as 5 or -1, is read as 0,
    // which is off.
    if (scanlines_ != 1 && scanlines_ != 2) scanlines_ = 0;
    portraitCaption_ = videoText("tate_mode_label");
    scanlinesCaption_ = videoText("scanlines_label");
    resolutionCaption_ = videoText("resolution_label");
    aspectText_ = aspectTextOf(aspect_, std::string());
    filteringText_ = videoText(filtering_ ? "video_filtering_button_ON" : "video_filtering_button_OFF");
    fullScreenText_ = videoText(fullScreen_ ? "fullscreen_mode_label" : "windowed_mode_label");

    // The frame's space supplies this screen's width and height, and the parent node that all
    // menus and clouds are added to.
    space_ = OptionsFrame::createSpace(this, helper_);
    width_ = space_.width;
    height_ = space_.height;
    const float H = height_;
    const GxSize size(width_, height_);
    GxNode* parent = space_.parent;
    logo_ = OptionsFrame::addLogo(helper_, space_);

    backTab_ = OptionsFrame::createBackTab(helper_, space_, this, menu_selector(VideoOptions::applyAndLeave));
    // Makes one row and its two arrows in one step and returns the row by value into the matching
    // member; fromRight alternates down the screen.
    auto row = [&](float y, bool fromRight, const std::string& text, MenuItemSelector slide, MenuItemSelector left,
                   MenuItemSelector right) {
        OptionsFrame::Row made = OptionsFrame::createRow(helper_, space_, y, fromRight, text, this, slide);
        OptionsFrame::addArrows(made, helper_, space_, kVideoArrowDistance, this, left, right);
        return made;
    };
    const MenuItemSelector next = menu_selector(VideoOptions::nextScanlines);
    // Rows sit at 7, 6, 5, 3, 2 and 1 twelfths of the height, top to bottom. The scanlines row
    // starts with a fixed text, which showScanlines replaces straight away with the caption and
    // the level.
    scanlinesRow_ = row(7 * H / 12, false, "Scanlines", next, menu_selector(VideoOptions::previousScanlines), next);
    showScanlines();
    const MenuItemSelector aspect = menu_selector(VideoOptions::toggleAspectRatio);
    // Aspect, filtering, full screen and portrait each have one toggle, so the slide and both
    // arrows call the same handler.
    aspectRow_ = row(6 * H / 12, true, aspectText_, aspect, aspect, aspect);
    const MenuItemSelector filtering = menu_selector(VideoOptions::toggleFiltering);
    filteringRow_ = row(5 * H / 12, false, filteringText_, filtering, filtering, filtering);
    const MenuItemSelector fullScreen = menu_selector(VideoOptions::toggleFullScreen);
    fullScreenRow_ = row(3 * H / 12, true, fullScreenText_, fullScreen, fullScreen, fullScreen);
    // This first text shows the real window size rather than the selected mode; the two differ
    // only when no listed mode matched the window above.
    std::ostringstream resolution;
    resolution << resolutionCaption_ << double(windowSize_.width) << " x " << double(windowSize_.height);
    const MenuItemSelector nextMode = menu_selector(VideoOptions::nextResolution);
    resolutionRow_ = row(2 * H / 12, false, resolution.str(), nextMode, menu_selector(VideoOptions::previousResolution),
                         nextMode);
    const MenuItemSelector portrait = menu_selector(VideoOptions::togglePortraitMode);
    portraitRow_ = row(H / 12, true, portraitCaption_ + videoText(portrait_ ? "portraitMode_label" : "landscapeMode_label"),
                       portrait, portrait, portrait);

    // The six rows in screen order. The same list drives the slide menu, the arrow menu and the
    // entry animation here, and the wobble and the exit elsewhere.
    const OptionsFrame::Row* rows[6] = {&scanlinesRow_, &aspectRow_,     &filteringRow_,
                                        &fullScreenRow_, &resolutionRow_, &portraitRow_};
    menu_ = GxMenu::create();
    // The slides and the back tab share one menu at z 10, and the arrows get their own menu at z
    // 11, so the arrows are drawn above the slides; null items are skipped.
    if (backTab_) menu_->addChild(backTab_);
    for (const OptionsFrame::Row* r : rows)
        if (r->slide) menu_->addChild(r->slide);
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_, 10);
    arrowMenu_ = GxMenu::create();
    for (const OptionsFrame::Row* r : rows)
        for (GxMenuItemSprite* arrow : {r->left, r->right})
            if (arrow) arrowMenu_->addChild(arrow, 11);
    arrowMenu_->setPosition(GxPoint(0, 0));
    parent->addChild(arrowMenu_, 11);

    // Two clouds at z 1, behind both menus. startCloudDrift moves them and calls loopCloud to
    // restart a cloud.
    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 1);
    }
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(VideoOptions::loopCloud));
    // Every row slides in, but only the filtering row carries a callback. startArrowWobble
    // therefore runs once, when that row's entry ends, and starts the arrows of all six rows
    // together.
    for (const OptionsFrame::Row* r : rows)
        OptionsFrame::enterRow(*r, space_,
                               r == &filteringRow_
                                   ? GxCallFuncN::create(this, callfuncN_selector(VideoOptions::startArrowWobble))
                                   : nullptr);
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerEntry(backTab_, true));
    return true;
}

// Restarts a cloud's pass using the screen size saved in init.
void VideoOptions::loopCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void VideoOptions::startArrowWobble(GxNode*) {
    for (const OptionsFrame::Row* r :
         {&scanlinesRow_, &aspectRow_, &filteringRow_, &fullScreenRow_, &resolutionRow_, &portraitRow_})
        OptionsFrame::wobbleArrows(*r, space_);
}

// A row whose label is null is left alone.
void VideoOptions::setRowText(const OptionsFrame::Row& row, const std::string& text) {
    if (row.label) row.label->setString(text.c_str());
}

// Cycles forward 0 → 1 → 2 → 0. Only the member and the label change; the emulator receives the
// level in applyAndLeave.
void VideoOptions::nextScanlines(GxObject*) {
    playSoundEffect("select_effect.wav");
    scanlines_ = scanlines_ + 1 > 2 ? 0 : scanlines_ + 1;
    showScanlines();
}

// Cycles backward 0 → 2 → 1 → 0.
void VideoOptions::previousScanlines(GxObject*) {
    playSoundEffect("select_effect.wav");
    scanlines_ = scanlines_ - 1 < 0 ? 2 : scanlines_ - 1;
    showScanlines();
}

void VideoOptions::showScanlines() {
    // Level 1 shows 50 %, level 2 shows 100 %, and anything else shows the localized off text.
    const std::string value = scanlines_ == 1 ? "50 % " : scanlines_ == 2 ? "100 % " : videoText("off_label");
    setRowText(scanlinesRow_, scanlinesCaption_ + value);
}

void VideoOptions::toggleAspectRatio(GxObject*) {
    playSoundEffect("select_effect.wav");
    // State 3 or above goes to 2, and any other state steps up by one. Repeated presses give 2 → 3
    // → 2; a stored 0 takes two presses to reach 2.
    aspect_ = aspect_ >= 3 ? 2 : aspect_ + 1;
    aspectText_ = aspectTextOf(aspect_, aspectText_);
    setRowText(aspectRow_, aspectText_);
    // The runner takes the state when the next game starts.
    GxUserDefault::sharedUserDefault()->setIntegerForKey("aspectRatioState", aspect_);
}

void VideoOptions::toggleFiltering(GxObject*) {
    playSoundEffect("select_effect.wav");
    filtering_ = !filtering_;
    filteringText_ = videoText(filtering_ ? "video_filtering_button_ON" : "video_filtering_button_OFF");
    // Filtering is stored at once, unlike full screen, which waits for applyAndLeave.
    GxUserDefault::sharedUserDefault()->setBoolForKey("enableFiltering", filtering_);
    setRowText(filteringRow_, filteringText_);
}

void VideoOptions::toggleFullScreen(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Only the member and the text change. applyAndLeave compares this member with the stored
    // value to decide whether to toggle.
    fullScreen_ = !fullScreen_;
    fullScreenText_ = videoText(fullScreen_ ? "fullscreen_mode_label" : "windowed_mode_label");
    setRowText(fullScreenRow_, fullScreenText_);
}

void VideoOptions::togglePortraitMode(GxObject*) {
    playSoundEffect("select_effect.wav");
    // A display that cannot turn refuses portrait here, with the reason on the row, so that the
    // screen never shows a choice that leaving cannot apply.
    if (!DisplayManager::getInstance()->canTurnTo(portrait_ ? 0 : 1)) {
        // On refusal portrait_ keeps its value, and only the row's text changes.
        setRowText(portraitRow_, portraitCaption_ + videoText("portrait_unavailable_label"));
        return;
    }
    portrait_ = !portrait_;
    setRowText(portraitRow_, portraitCaption_ + videoText(portrait_ ? "portraitMode_label" : "landscapeMode_label"));
}

void VideoOptions::nextResolution(GxObject*) { stepResolution(true); }

void VideoOptions::previousResolution(GxObject*) { stepResolution(false); }

// Moves the selected index with wrap-around. With 3 modes, forward from 2 gives 0 and backward
// from 0 gives 2. An empty list returns before any sound or text change.
void VideoOptions::stepResolution(bool forward) {
    if (modes_.empty()) return;
    const int last = int(modes_.size()) - 1;
    if (forward)
        selectedMode_ = selectedMode_ + 1 > last ? 0 : selectedMode_ + 1;
    else
        selectedMode_ = selectedMode_ - 1 < 0 ? last : selectedMode_ - 1;
    playSoundEffect("select_effect.wav");
    const DisplayModeInfo& mode = modes_[size_t(selectedMode_)];
    // The label now shows the chosen mode; nothing is applied until the screen is left.
    setRowText(resolutionRow_, resolutionCaption_ + std::to_string(unsigned(mode.width)) + " x " +
                                   std::to_string(unsigned(mode.height)));
}

// The back key takes the same path as the back tab and passes the tab as sender.
void VideoOptions::keyBackClicked() { applyAndLeave(backTab_); }

// Applies the pending choices in a fixed order: scanlines to the emulator and to user defaults,
// then resolution, full screen and portrait mode through the display manager, and finally the
// exit.
void VideoOptions::applyAndLeave(GxObject*) {
    // Only one leave: a press that came before the controls went dead must not apply again.
    if (leaving_) return;
    leaving_ = true;
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    Emulator::SetScanlines(scanlines_);
    settings->setIntegerForKey("scanlinesID", scanlines_);

    DisplayManager* display = DisplayManager::getInstance();
    // Without any listed mode there is no resolution to apply.
    if (!modes_.empty()) {
        // On a landscape display the mode is applied as listed. On a portrait display width and
        // height are swapped: a 1280 x 720 mode sets landscape 1280 x 720 and portrait 720 x 1280
        // either way, but applies 720 x 1280. setResolution is only called when the mode differs
        // from the window size read in init.
        const DisplayModeInfo& mode = modes_[size_t(selectedMode_)];
        const int w = int(mode.width), h = int(mode.height);
        ScreenInfo* screen = ScreenInfo::getInstance();
        int applyWidth = w, applyHeight = h;
        if (!display->isPortraitDisplay(display->display())) {
            screen->setPortraitSize(h, w);
            screen->setLandscapeSize(w, h);
        } else {
            screen->setPortraitSize(w, h);
            screen->setLandscapeSize(h, w);
            applyWidth = h;
            applyHeight = w;
        }
        if (float(w) != windowSize_.width || float(h) != windowSize_.height)
            display->setResolution(applyWidth, applyHeight);
    }
    // The display is toggled only when the choice differs from the stored fullScreen value, which
    // is read with the same default as in init.
    if (fullScreen_ != settings->getBoolForKey("fullScreen", true)) display->toggleFullScreen();
    // Portrait mode is sent on every leave, as 1 or 0.
    display->setTateMode(portrait_ ? 1 : 0);
    playExitAnimation();
}

void VideoOptions::playExitAnimation() {
    // What the screen shows is applied: nothing on it may change that while it leaves.
    MenuBackdrop::disableControls(this);
    playSoundEffect("select_effect.wav");
    // Clears isFirstLaunch; the achievements screen's finishLeave sets the same key to true.
    GxUserDefault::sharedUserDefault()->setBoolForKey("isFirstLaunch", false);
    for (const OptionsFrame::Row* r :
         {&scanlinesRow_, &aspectRow_, &filteringRow_, &fullScreenRow_, &resolutionRow_, &portraitRow_})
        OptionsFrame::exitRow(*r, space_);
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerExit(backTab_, true));
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    // goToSettings runs after one cloud fade in both branches: chained after the second cloud's
    // fade-out, or through runLater when that cloud is null.
    GxCallFuncN* done = GxCallFuncN::create(this, callfuncN_selector(VideoOptions::goToSettings));
    if (clouds_[1])
        clouds_[1]->runAction(GxSequence::create(GxFadeOut::create(MenuBackdrop::kCloudFadeSeconds), done, nullptr));
    else
        OptionsFrame::runLater(this, MenuBackdrop::kCloudFadeSeconds, done);
}

// If the settings scene cannot be made, this returns with every member intact and the controls
// still disabled. Otherwise input stops and every row, tab, logo and cloud pointer is reset before
// the scene is replaced; the menus are cleared after replaceScene.
void VideoOptions::goToSettings(GxNode*) {
    GxScene* next = Settings::createScene();
    if (!next) return;
    setTouchEnabled(false);
    setKeyboardEnabled(false);
    scanlinesRow_ = aspectRow_ = filteringRow_ = fullScreenRow_ = resolutionRow_ = portraitRow_ = OptionsFrame::Row();
    backTab_ = nullptr;
    logo_ = clouds_[0] = clouds_[1] = nullptr;
    MenuBackdrop::replaceScene(this, next);
    menu_ = arrowMenu_ = nullptr;
}
