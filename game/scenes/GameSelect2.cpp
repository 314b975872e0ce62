/*
 * Builds the game-select carousel and drives it. init lays the eight items on the ring, placing
 * each slot from the centred item's width and that slot item's width. It fades items 0 to 6 in
 * while the hidden slot stays transparent, and input stays off until that fade ends in
 * onItemsShown. Arrows, keys, the pad poll and drags all funnel into selectPrevious and
 * selectNext, which call turn; turn moves every item one slot on and holds rotating_ until
 * onRotationDone, so one turn runs at a time. chooseGame sets leaving_, stores the tag and fades
 * everything out, and onExitFaded removes the nodes and replaces the scene.
 */
#include "game/scenes/GameSelect2.h"

#include <cmath>
#include <string>

#include "Emulator/config/GameSetupRange.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveBy.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxSkewTo.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxSet.h"
#include "engine/base/GxUserDefault.h"
#include "engine/input/GxTouch.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/AppDelegate.h"
#include "game/services/InputMapping.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// Side items lean by this skew: left slots by +30, right slots by -30, and turn gives the same
// signs to an item that crosses sides.
const float kSkew = 30.0f;
// Offset of each arrow's resting x from the centre: with W 1280 the arrows settle at 365 and 915.
const float kArrowSpread = 275.0f;
const float kTitleFadeSeconds = 1.0f;
// The total finger path, summed in gxTouchesMoved, must exceed this before a release turns the
// ring; shorter paths count as taps.
const float kMinimumDrag = 2.0f;
const int kTouchCapacity = 10;
// Stick deflection past which the ring turns (after the 0.05 scale).
const float kAxisThreshold = 1000.0f;

// Z order of each slot's menu during a rotation: the centre in front, the hidden slot behind.
const int kSlotZ[GameSelect2::kItems] = {1, 2, 3, 4, 3, 2, 1, 0};

// The title of the item at ring index c, by (startTag + c) mod 4: the game of tag (a + 1) mod 4.
const char* const kTitleKeys[4] = {"vyfi2_title", "vyfjet_title", "vyrdan_title", "vyfi_title"};

// A missing item counts as transparent, so the fade-outs in turn and chooseGame skip it.
int opacityOf(GxMenuItemSprite* item) { return item ? item->getOpacity() : 0; }

// Player 1's code for a button of the device kind; 0 when unbound.
int32_t binding(int32_t kind, int32_t button) {
    const BindingTable& table = InputMapping::getInstance()->bindings(0);
    auto device = table.find(kind);
    if (device == table.end()) return 0;
    auto entry = device->second.find(button);
    return entry == device->second.end() ? 0 : entry->second;
}

}  // namespace

GxScene* GameSelect2::createScene() {
    GameSelect2* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// A failed init deletes the layer outright, as it was never autoreleased; on success the
// autorelease pool takes it.
GameSelect2* GameSelect2::create() {
    GameSelect2* layer = new GameSelect2();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Drops the reference that setTouches took on the touch array.
GameSelect2::~GameSelect2() {
    if (touches_) touches_->release();
}

void GameSelect2::setTouches(GxArray* touches) {
    // Retains the new array before releasing the old one, so passing the array already held never
    // frees it in between.
    if (touches) touches->retain();
    if (touches_) touches_->release();
    touches_ = touches;
}

// slotPositions_ holds only seven entries, 0 to 6; slot 7, the hidden one, is kept apart in
// hiddenPosition_, so every slot lookup must go through here.
GxPoint GameSelect2::slotPosition(int slot) const {
    return slot == kHidden ? hiddenPosition_ : slotPositions_[slot];
}

void GameSelect2::setItemZ(int item, int slot) {
    // The z comes from kSlotZ by the destination slot and is set when a turn starts, not when it
    // ends. Items whose picture failed have no menu and are skipped.
    if (itemMenus_[item]) parent_->reorderChild(itemMenus_[item], kSlotZ[slot]);
}

bool GameSelect2::init() {
    if (!ZelGxLayer::init()) return false;
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setKeypadEnabled(false);
    setTouchEnabled(false);
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    rotating_ = false;
    // startTag_ fixes the game in the centre: gameTagOfItem(3) is (startTag_ + 4) mod 4, the
    // stored tag itself. With startTag_ 0, item 0 shows "game2" and item 3 "game1".
    startTag_ = clampGameTag(settings->getIntegerForKey("gameTag", 0));
    selectedIndex_ = kCentre;
    setTouches(GxArray::createWithCapacity(kTouchCapacity));
    dragDistance_ = 0;

    // A missing picture leaves its node out; the rest of the screen still works.
    GxSprite* background = MenuBackdrop::addBackground(this, helper_, 0);
    // Everything is added to the background when it exists, so the ring uses its coordinates and
    // its unscaled size; otherwise it goes on the layer itself at its content size.
    parent_ = background ? static_cast<GxNode*>(background) : this;
    const GxSize size = background ? MenuBackdrop::unscaledSize(background) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    // The ring's line sits at 40% of the height: with H 720, Y is 288.
    carouselY_ = height_ / 2.5f;
    const float W = width_, H = height_, Y = carouselY_;

    float widths[kItems] = {};
    // Each item starts transparent at half size, and its own one-item menu takes no touches; only
    // the centre's menu is enabled below. A missing picture leaves both pointers null and its
    // width 0.
    for (int i = 0; i < kItems; i++) {
        const std::string image = "game" + std::to_string(gameTagOfItem(i) + 1);
        items_[i] = helper_.createMenuItem(image.c_str(), this, menu_selector(GameSelect2::chooseGame));
        if (!items_[i]) continue;
        itemMenus_[i] = GxMenu::create(items_[i], nullptr);
        itemMenus_[i]->setPosition(GxPoint(0, 0));
        itemMenus_[i]->setTouchEnabled(false);
        items_[i]->setOpacity(0);
        items_[i]->setScale(0.5f);
        widths[i] = MenuBackdrop::unscaledSize(items_[i]).width;
    }
    const float wc = widths[kCentre];
    for (int s = 0; s < kItems; s++) {
        if (s == kCentre) continue;
        const bool leftSide = s < kCentre;
        // A left slot s sits (3 - s) sixths of its own item's width beyond the centre item's edge,
        // a right slot (s - 3) sixths. With W 1280, a centre 400 wide and side items 300 wide:
        // slot 2 is at 390, slot 0 at 290, slot 4 at 890 and hidden slot 7 at 1040.
        const float x = leftSide ? W / 2 - wc / 2 - (kCentre - s) * widths[s] / 6
                                 : W / 2 + wc / 2 + (s - kCentre) * widths[s] / 6;
        (s == kHidden ? hiddenPosition_ : slotPositions_[s]) = GxPoint(x, Y);
        // A slot keeps its position even without an item, so later turns still have somewhere to
        // move the others.
        if (!items_[s]) continue;
        items_[s]->setSkewY(leftSide ? kSkew : -kSkew);
        items_[s]->setPosition(GxPoint(x, Y));
        // Left slots 0-2 take z 1-3; right slots 7, 6, 5, 4 take z 1-4.
        parent_->addChild(itemMenus_[s], leftSide ? s + 1 : kItems - s);
    }
    // The centre alone is at full scale, with touch on and z 4, matching kSlotZ for slot 3.
    slotPositions_[kCentre] = GxPoint(W / 2, Y);
    if (items_[kCentre]) {
        items_[kCentre]->setPosition(slotPositions_[kCentre]);
        items_[kCentre]->setScale(1.0f);
        itemMenus_[kCentre]->setTouchEnabled(true);
        parent_->addChild(itemMenus_[kCentre], 4);
    }

    // The flag decides whether the logo fades in from 0 or is simply shown; it is cleared once
    // used, so the next visit starts plain.
    const bool fromMainMenu = settings->getBoolForKey("comeFromMainMenu", false);
    logo_ = helper_.createImageSprite("vyrdan_logo");
    if (logo_) {
        logo_->setPosition(GxPoint(W / 2, 5 * H / 6));
        if (fromMainMenu) logo_->setOpacity(0);
        parent_->addChild(logo_, 6);
    }

    leftArrow_ = helper_.createMenuItem("arrow_left", this, menu_selector(GameSelect2::selectPrevious));
    // Both arrows use the left-arrow picture; the right one is mirrored by negating its x scale.
    rightArrow_ = helper_.createMenuItem("arrow_left", this, menu_selector(GameSelect2::selectNext));
    if (leftArrow_) {
        const float wA = MenuBackdrop::unscaledSize(leftArrow_).width;
        // The arrows start off-screen, the left one far past the left edge and the right one past
        // the right edge, then slide in below.
        leftArrow_->setPosition(GxPoint(-W / 2 - wA / 2, Y));
    }
    if (rightArrow_) {
        const float wA = MenuBackdrop::unscaledSize(rightArrow_).width;
        rightArrow_->setPosition(GxPoint(W + wA / 2, Y));
        rightArrow_->setScaleX(-rightArrow_->getScaleX());
    }

    quitButton_ = MenuBackdrop::createCornerButton(helper_, "quit_game_button", false, W, 11 * H / 12, this,
                                                   menu_selector(GameSelect2::quitApplication));

    // The arrows and the quit button share one menu above the rest at z 10, with touch off until
    // onItemsShown.
    arrowMenu_ = GxMenu::create();
    for (GxMenuItemSprite* item : {leftArrow_, rightArrow_, quitButton_})
        if (item) arrowMenu_->addChild(item);
    arrowMenu_->setPosition(GxPoint(0, 0));
    arrowMenu_->setTouchEnabled(false);
    parent_->addChild(arrowMenu_, 10);

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent_->addChild(cloud, 1);
    }

    titleBar_ = helper_.createMenuSprite("slide");
    // barSize falls back to the full width and the bar's pixel height in points, so the label is
    // still fitted when the bar picture is missing.
    GxSize barSize(W, helper_.pixelsToPoints(MenuBackdrop::kBarHeightPixels));
    if (titleBar_) {
        helper_.scaleToHeight(titleBar_, helper_.pixelsToPoints(MenuBackdrop::kBarHeightPixels));
        // The tile width is divided by the scale, so that once scaled the bar spans exactly W: at
        // scale 0.5 and W 1280 it is tiled 2560 wide.
        helper_.tileSprite(titleBar_, GxSize(W / titleBar_->getScale(), titleBar_->getContentSize().height));
        titleBar_->setPosition(GxPoint(W / 2, H / 12));
        titleBar_->setOpacity(0);
        parent_->addChild(titleBar_, 9);
        barSize = MenuBackdrop::unscaledSize(titleBar_);
    }
    titleLabel_ = GxLabelTTF::create("", SceneHelper::getMenuFontName(), float(helper_.getLabelFontSize()));
    helper_.fitLabel(titleLabel_, barSize.width, barSize.height, 0.85f, 0.38f);
    titleLabel_->setPosition(GxPoint(W / 2, H / 12));
    titleLabel_->setOpacity(0);
    parent_->addChild(titleLabel_, 11);
    // The title is set for the first centre, index 3, before it fades in.
    showGameTitle(selectedIndex_);

    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(GameSelect2::loopFirstCloud));
    if (quitButton_) quitButton_->runAction(MenuBackdrop::cornerEntry(quitButton_, false));
    if (titleBar_) titleBar_->runAction(GxFadeIn::create(kTitleFadeSeconds));
    titleLabel_->runAction(GxFadeIn::create(kTitleFadeSeconds));
    if (leftArrow_) leftArrow_->runAction(GxMoveTo::create(0.125f, GxPoint(W / 2 - kArrowSpread, Y)));
    if (rightArrow_) rightArrow_->runAction(GxMoveTo::create(0.125f, GxPoint(W / 2 + kArrowSpread, Y)));
    // Items 0 to 6 fade in while hidden slot 7 stays transparent. Slot 6 carries the onItemsShown
    // call; when its picture is missing, the layer runs a fade of the same length instead, so
    // input comes on after kMenuFadeSeconds either way.
    bool shownCalled = false;
    for (int i = 0; i < kHidden; i++) {
        if (!items_[i]) continue;
        if (i == kHidden - 1) {
            items_[i]->runAction(GxSequence::create(
                GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds), GxCallFuncN::create(this, callfuncN_selector(GameSelect2::onItemsShown)),
                nullptr));
            shownCalled = true;
        } else {
            items_[i]->runAction(GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds));
        }
    }
    if (!shownCalled)
        runAction(GxSequence::create(GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds),
                                     GxCallFuncN::create(this, callfuncN_selector(GameSelect2::onItemsShown)), nullptr));

    if (fromMainMenu) {
        if (logo_) logo_->runAction(GxFadeIn::create(MenuBackdrop::kMenuFadeSeconds));
        settings->setBoolForKey("comeFromMainMenu", false);
    }
    MenuBackdrop::startMenuMusic();
    // The stored volume level, 3 when unset, is mapped on the game-select scale for both music and
    // effects.
    const int level = settings->getIntegerForKey("volume", 3);
    setMusicVolume(volumeForLevel(level, VolumeScale::GameSelect));
    setSoundEffectsVolume(volumeForLevel(level, VolumeScale::GameSelect));
    return true;
}

void GameSelect2::onEnter() {
    ZelGxLayer::onEnter();
    openJoysticks();
    // The pads are opened on entry and polled with a 0.0001 s interval, so at each scheduler
    // update; onExit closes them before stopping the poll.
    schedule(schedule_selector(GameSelect2::pollJoysticks), 0.0001f);
}

void GameSelect2::onExit() {
    closeJoysticks();
    unschedule(schedule_selector(GameSelect2::pollJoysticks));
    ZelGxLayer::onExit();
}

void GameSelect2::onItemsShown(GxNode*) {
    // Runs once the entry fade ends. Until then touches, keys and the arrow menu stay off, so none
    // of them can turn the ring or choose while it appears.
    setTouchEnabled(true);
    setKeypadEnabled(true);
    arrowMenu_->setTouchEnabled(true);
    MenuBackdrop::swingArrow(leftArrow_, true);
    MenuBackdrop::swingArrow(rightArrow_, false);
}

void GameSelect2::loopFirstCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void GameSelect2::turn(int direction) {
    // A turn in progress or a choice already made drops the request, so repeated presses, or
    // several hats in one poll, start at most one rotation.
    if (rotating_ || leaving_) return;
    const int oldCentre = selectedIndex_;
    if (itemMenus_[oldCentre]) itemMenus_[oldCentre]->setTouchEnabled(false);
    rotating_ = true;
    // The ring turns right (direction -1: items move to higher slots) or left.
    const int step = -direction;
    const int comingIn = step > 0 ? kCentre - 1 : kCentre + 1;   // becomes the centre
    const int fadingOut = step > 0 ? kHidden - 1 : 0;            // goes behind
    const int appearing = kHidden;                               // comes out of hiding
    for (int k = 0; k < kItems; k++) {
        GxMenuItemSprite* item = items_[k];
        const int slot = slotOf(k);
        // The old centre and the incoming item are animated apart below, since they change scale
        // and skew; every other item stays on its side.
        if (slot == kCentre || slot == comingIn || !item) continue;
        const int next = (slot + step + kItems) % kItems;
        setItemZ(k, next);
        // The item going behind only fades and stays where it stood; it is placed again only when
        // it comes out of hiding.
        if (slot == fadingOut) {
            if (opacityOf(item) != 0) item->runAction(GxFadeOut::create(kRotationSeconds));
        } else if (slot == appearing) {
            // The reappearing item jumps at once to its new end slot with that side's skew, then
            // fades in.
            item->runAction(GxSequence::create(GxMoveTo::create(0, slotPosition(next)),
                                               GxSkewTo::create(0, 0, step > 0 ? kSkew : -kSkew),
                                               GxFadeIn::create(kRotationSeconds), nullptr));
        } else {
            item->runAction(GxMoveTo::create(kRotationSeconds, slotPosition(next)));
        }
    }
    if (GxMenuItemSprite* centre = items_[oldCentre]) {
        // The old centre moves one slot toward the side the ring turns to, shrinking to half size
        // and taking that side's skew: step +1 sends it to slot 4 with -30.
        const int next = kCentre + step;
        setItemZ(oldCentre, next);
        centre->runAction(GxScaleTo::create(kRotationSeconds, 0.5f));
        centre->runAction(GxSkewTo::create(kRotationSeconds, 0, step > 0 ? -kSkew : kSkew));
        centre->runAction(GxMoveTo::create(kRotationSeconds, slotPosition(next)));
    }
    // selectedIndex_ moves against step. From 3, selectPrevious (step +1) makes item 2 the centre:
    // slotOf(2) was slot 2 and is now (2 - 2 + 3) mod 8 = 3.
    selectedIndex_ = (selectedIndex_ - step + kItems) % kItems;
    if (GxMenuItemSprite* centre = items_[selectedIndex_]) {
        setItemZ(selectedIndex_, kCentre);
        centre->runAction(GxScaleTo::create(kRotationSeconds, 1.0f));
        centre->runAction(GxSkewTo::create(kRotationSeconds, 0, 0));
        // Only the new centre's move reports the end of the turn; onRotationDone then clears
        // rotating_ after kRotationSeconds.
        centre->runAction(GxSequence::create(GxMoveTo::create(kRotationSeconds, slotPositions_[kCentre]),
                                             GxCallFuncN::create(this, callfuncN_selector(GameSelect2::onRotationDone)),
                                             nullptr));
    } else {
        // With no centre item, a still move of the same length stands in, so rotating_ is still
        // cleared after 0.3 s.
        runAction(GxSequence::create(GxMoveBy::create(kRotationSeconds, GxPoint(0, 0)),
                                     GxCallFuncN::create(this, callfuncN_selector(GameSelect2::onRotationDone)),
                                     nullptr));
    }
    showGameTitle(selectedIndex_);
    if (itemMenus_[selectedIndex_]) itemMenus_[selectedIndex_]->setTouchEnabled(true);
}

void GameSelect2::selectPrevious(GxObject*) { turn(-1); }

void GameSelect2::selectNext(GxObject*) { turn(1); }

void GameSelect2::onRotationDone(GxNode*) { rotating_ = false; }

void GameSelect2::showGameTitle(int index) {
    if (!titleLabel_) return;
    // With startTag_ 0 and index 3, a is 3, giving "vyfi_title" for tag 0, the same tag as
    // gameTagOfItem(3). The double modulo keeps a within 0 to 3 even for a negative sum.
    const int a = ((startTag_ + index) % 4 + 4) % 4;
    titleLabel_->setString(StringsLoader::getInstance()->getText(kTitleKeys[a]).c_str());
}

void GameSelect2::chooseGame(GxObject*) {
    // leaving_ makes the choice one-shot: keys, pads and touches still arriving during the fade
    // find it set here and in turn.
    if (leaving_) return;
    leaving_ = true;
    // Keys, drags, the arrows and quit go dead with the fade; the pads' poll finds leaving_ set.
    MenuBackdrop::disableControls(this);
    // The centred item's tag is stored, and init reads "gameTag" into startTag_, so the carousel
    // opens on this game next time.
    GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", gameTagOfItem(selectedIndex_));
    for (GxMenuItemSprite* item : items_)
        if (opacityOf(item) != 0) MenuBackdrop::fadeOut(item);
    for (GxNode* node : {static_cast<GxNode*>(logo_), static_cast<GxNode*>(clouds_[0]),
                         static_cast<GxNode*>(clouds_[1]), static_cast<GxNode*>(titleBar_)})
        MenuBackdrop::fadeOut(node);
    // The logo, clouds and bar fade with the items; only the label carries the call that ends the
    // scene.
    titleLabel_->runAction(GxSequence::create(
        GxFadeOut::create(MenuBackdrop::kMenuFadeSeconds), GxCallFuncN::create(this, callfuncN_selector(GameSelect2::onExitFaded)), nullptr));
    if (quitButton_) quitButton_->runAction(MenuBackdrop::cornerExit(quitButton_, false));
    if (leftArrow_) {
        // The arrows' swing is stopped before they slide out, until each lies just outside its
        // edge of the screen.
        leftArrow_->stopAllActions();
        const float wA = MenuBackdrop::unscaledSize(leftArrow_).width;
        leftArrow_->runAction(GxMoveTo::create(0.125f, GxPoint(-wA / 2, carouselY_)));
    }
    if (rightArrow_) {
        rightArrow_->stopAllActions();
        const float wA = MenuBackdrop::unscaledSize(rightArrow_).width;
        rightArrow_->runAction(GxMoveTo::create(0.125f, GxPoint(width_ + wA / 2, carouselY_)));
    }
}

void GameSelect2::onExitFaded(GxNode*) {
    // From here the nodes are gone: no key, pad or touch may reach them before the next scene
    // takes over at the next frame.
    MenuBackdrop::disableInput(this);
    unschedule(schedule_selector(GameSelect2::pollJoysticks));
    GxUserDefault::sharedUserDefault()->setBoolForKey("comeFromGameSelect", true);
    GxScene* next = helper_.createScene(SceneId::MainMenu);
    removeAllChildrenWithCleanup(true);
    // The removal takes the nodes off the layer; each pointer is cleared, so methods that check
    // for null skip the removed nodes.
    for (int i = 0; i < kItems; i++) items_[i] = nullptr, itemMenus_[i] = nullptr;
    logo_ = titleBar_ = clouds_[0] = clouds_[1] = nullptr;
    titleLabel_ = nullptr;
    leftArrow_ = rightArrow_ = quitButton_ = nullptr;
    arrowMenu_ = nullptr;
    MenuBackdrop::replaceScene(this, next);
}

void GameSelect2::quitApplication(GxObject*) {
    // Only an AppDelegate application is stopped; with any other application object the button
    // does nothing.
    if (auto* app = dynamic_cast<AppDelegate*>(GxApplication::sharedApplication())) app->stopApplication();
}

void GameSelect2::handleMenuKey(int keyCode, bool pressed) {
    if (!pressed) return;
    using namespace InputDeviceKind;
    // Each comparison looks up player 1's keyboard binding again, so remapped keys take effect at
    // once. When codes collide, Left wins over Right and Start over A.
    if (keyCode == binding(Keyboard, InputButton::Left))
        selectPrevious();
    else if (keyCode == binding(Keyboard, InputButton::Right))
        selectNext();
    else if (keyCode == binding(Keyboard, InputButton::Start) || keyCode == binding(Keyboard, InputButton::A))
        chooseGame();
}

void GameSelect2::gxTouchesBegan(GxSet* touches, GxEvent*) {
    // Every new touch is tracked, so a second finger makes the count 2, and drags stop counting.
    for (GxObject* touch : *touches) touches_->addObject(touch);
}

void GameSelect2::gxTouchesMoved(GxSet* touches, GxEvent*) {
    // Distance builds up only while exactly one finger is down; each move adds its straight-line
    // step, so (100, 50) to (103, 54) adds 5.
    if (touches_->count() != 1 || touches->count() == 0) return;
    GxTouch* touch = static_cast<GxTouch*>(*touches->begin());
    currentTouch_ = touch->getLocation();
    previousTouch_ = touch->getPreviousLocation();
    dragDistance_ += std::hypot(currentTouch_.x - previousTouch_.x, currentTouch_.y - previousTouch_.y);
}

void GameSelect2::gxTouchesEnded(GxSet* touches, GxEvent* event) {
    // The direction comes from the last move's x only, not from the whole drag. A last step to the
    // right turns to the previous item, one to the left to the next, and a purely vertical last
    // step turns nothing.
    if (dragDistance_ > kMinimumDrag) {
        if (currentTouch_.x > previousTouch_.x)
            selectPrevious();
        else if (currentTouch_.x < previousTouch_.x)
            selectNext();
    }
    // Ending shares its cleanup with cancelling, so a lifted finger is untracked either way.
    gxTouchesCancelled(touches, event);
}

void GameSelect2::gxTouchesCancelled(GxSet* touches, GxEvent*) {
    for (GxObject* touch : *touches) touches_->removeObject(touch);
    // The distance resets only when no finger remains.
    if (touches_->count() == 0) dragDistance_ = 0;
}

void GameSelect2::pollJoysticks(float) {
    // Each device reported by the poll is examined in turn.
    for (const auto& entry : pollEvents()) onJoystickDevice(entry.first);
}

void GameSelect2::onJoystickDevice(int index) {
    // A device that is not open, or that has no state, is ignored.
    if (!isJoystickOpen(index)) return;
    auto found = devices().find(index);
    if (found == devices().end() || !found->second) return;
    const JoystickDevice* device = found->second;
    // Every hat pointing right, including the diagonals, turns to the next item, and every hat
    // pointing left to the previous one; the rotating_ guard lets only the first of them start a
    // turn.
    for (int32_t hat : device->hats) {
        if (hat == SDL_HAT_RIGHT || hat == SDL_HAT_RIGHTUP || hat == SDL_HAT_RIGHTDOWN)
            selectNext();
        else if (hat == SDL_HAT_LEFT || hat == SDL_HAT_LEFTUP || hat == SDL_HAT_LEFTDOWN)
            selectPrevious();
    }
    if (!device->axes.empty()) {
        // Only the first axis counts. Scaled by 0.05, it turns the ring past a raw value of 20000
        // either way: 25000 gives 1250 and selects the next item.
        const float x = device->axes[0] * 0.05f;
        if (x > kAxisThreshold)
            selectNext();
        else if (x < -kAxisThreshold)
            selectPrevious();
    }
    const BindingTable& table = InputMapping::getInstance()->bindings(0);
    auto pad = table.find(InputDeviceKind::Pad);
    // Without a pad table, no button is checked.
    if (pad == table.end()) return;
    const int32_t start = binding(InputDeviceKind::Pad, InputButton::Start);
    const int32_t a = binding(InputDeviceKind::Pad, InputButton::A);
    for (const auto& entry : pad->second) {
        const int32_t code = entry.second;
        // Codes beyond the reported button count or the state array are skipped before indexing. A
        // pressed button whose code is the bound Start or A chooses, and only once, since
        // chooseGame sets leaving_.
        if (code < 0 || code >= device->buttonCount || code >= int32_t(device->buttons.size())) continue;
        if (device->buttons[code] && (code == start || code == a)) chooseGame();
    }
}
