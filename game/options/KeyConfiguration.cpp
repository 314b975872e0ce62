/*
 * Builds the key configuration screen for one player and one device kind, both read from settings.
 * Each row of the table gets a plate with the action's name and a binding button showing the
 * current binding, and the screen adds a device icon between two arrows, a reset button and a
 * footer title. The icon and the arrows switch the kind: the menus go dead, the buttons slide out,
 * and after a delay rebuildButtons recreates the buttons and the icon, then re-enables the menus
 * once the icon has faded in. The back tab fades everything out, then leave opens either the
 * select mode screen or the game options. Pads are polled and the keyboard is listened to only
 * between onEnter and onExit.
 */
#include "game/options/KeyConfiguration.h"

#include <string>

#include "engine/actions/GxCallFunc.h"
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
#include "engine/scene/GxRGBAProtocol.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "game/options/GameOptions2.h"
#include "game/services/InputMapping.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// One row of the screen: the strings key of its name, and the input bit that tags its button and
// that InputMapping labels.
struct KeyConfigRow {
    const char* nameKey;
    int32_t bit;
    // Per device kind (keyboard, pad): the button's picture and whether it rolls over.
    const char* image[2];
    bool rollover[2];
    // Whether choosing it on the pad starts a capture; on the keyboard the key table says.
    bool padBindable;
};

// Directions cannot be bound on a pad, nor Pause on the keyboard (Escape is never bound).
const KeyConfigRow kKeyConfigRows[KeyConfiguration::kRows] = {
    {"forward_label", InputButton::Up, {"blue_button", "full_slide"}, {true, true}, false},
    {"backward_label", InputButton::Down, {"blue_button", "full_slide"}, {true, true}, false},
    {"strafe_left_label", InputButton::Left, {"blue_button", "full_slide"}, {true, true}, false},
    {"strafe_right_label", InputButton::Right, {"blue_button", "full_slide"}, {true, true}, false},
    {"shoot_label", InputButton::A, {"blue_button", "blue_button"}, {true, true}, true},
    {"bomb_label", InputButton::B, {"blue_button", "blue_button"}, {true, true}, true},
    {"pause_label", InputButton::Pause, {"full_slide", "blue_button"}, {false, true}, true},
    {"start_label", InputButton::Start, {"blue_button", "blue_button"}, {false, true}, true},
};

// Row k waits k * 0.0625 s and then slides for 0.125 s, so with eight rows the last one arrives at
// 0.5625 s; the rebuild (0.65 s) and leave (0.75 s) delays come after that and after the 0.5 s
// fades.
const float kKeyConfigSlideSeconds = 0.125f;
const float kKeyConfigRowDelay = 0.0625f;
const float kKeyConfigFadeSeconds = 0.5f;
const float kKeyConfigArrowFadeSeconds = 0.125f;
const float kKeyConfigRebuildDelay = 0.65f;
const float kKeyConfigLeaveDelay = 0.75f;
// Horizontal distance of each arrow from the centre, where the device icon sits.
const float kKeyConfigArrowOffset = 120.0f;

// Accepts null, since callers may pass a node whose image was missing.
void fadeInNode(GxNode* node, float seconds = kKeyConfigFadeSeconds) {
    if (node) node->runAction(GxFadeIn::create(seconds));
}

// Nodes without an opacity are left as they are; null also fails the cast and is skipped.
void transparent(GxNode* node) {
    if (auto* rgba = dynamic_cast<GxRGBAProtocol*>(node)) rgba->setOpacity(0);
}

// Index into a row's image and rollover pairs: 1 for a pad, 0 for the keyboard and for any other
// kind.
int kindIndex(int32_t kind) { return kind == InputDeviceKind::Pad ? 1 : 0; }

}  // namespace

// Unlike GameOptions2::createScene, a failed layer still yields an empty scene rather than null.
GxScene* KeyConfiguration::createScene() {
    GxScene* scene = GxScene::create();
    if (KeyConfiguration* layer = create()) scene->addChild(layer);
    return scene;
}

// Two-phase construction: a failed init deletes the object, and a good one goes to autorelease.
KeyConfiguration* KeyConfiguration::create() {
    KeyConfiguration* layer = new KeyConfiguration();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool KeyConfiguration::init() {
    if (!ZelGxLayer::init()) return false;
    // Frees cached textures that nothing uses any more, before this screen creates its sprites.
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setKeypadEnabled(false);
    setTouchEnabled(true);
    // capture_ starts empty: no binding is waiting for input.
    capture_ = nullptr;
    StringsLoader::getInstance();
    InputMapping::getInstance();

    background_ = MenuBackdrop::addBackground(this, helper_, 0);
    // Everything is added to the background when there is one, otherwise to the layer itself; W
    // and H are the background's unscaled size or the layer's size.
    parent_ = background_ ? static_cast<GxNode*>(background_) : this;
    const GxSize size = background_ ? MenuBackdrop::unscaledSize(background_) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Only two players have bindings: anything above 2 edits the second.
    const int managed = settings->getIntegerForKey("playerKeyConfigurationManaged", 0);
    player_ = managed >= 2 ? 1 : 0;
    // For example, player_ 1 reads "p2_currentController", and a missing key gives the keyboard.
    const std::string controllerKey = "p" + std::to_string(player_ + 1) + "_currentController";
    const int controller = settings->getIntegerForKey(controllerKey.c_str(), InputDeviceKind::Keyboard);
    // A stored kind that is neither the keyboard nor a pad shows the keyboard.
    kind_ = controller == InputDeviceKind::Pad ? InputDeviceKind::Pad : InputDeviceKind::Keyboard;

    // Back tab, device icon, arrows, reset, plates, binding buttons, menus, footer, clouds.
    backTab_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, 11 * H / 12, this,
                                                menu_selector(KeyConfiguration::goBack));

    buildDeviceIcon();

    const float iconY = 11 * H / 12;
    leftArrow_ = helper_.createMenuItem("arrow_left", this, menu_selector(KeyConfiguration::previousController));
    if (leftArrow_) {
        leftArrow_->setPosition(GxPoint(W / 2 - kKeyConfigArrowOffset, iconY));
        transparent(leftArrow_);
    }
    // The right arrow reuses the left arrow's image, mirrored by a negative x scale.
    rightArrow_ = helper_.createMenuItem("arrow_left", this, menu_selector(KeyConfiguration::nextController));
    if (rightArrow_) {
        rightArrow_->setScaleX(-rightArrow_->getScaleX());
        rightArrow_->setPosition(GxPoint(W / 2 + kKeyConfigArrowOffset, iconY));
        transparent(rightArrow_);
    }

    reset_ = helper_.createMenuItem("red_button", this, menu_selector(KeyConfiguration::resetBindings));
    const float resetY = H / 6;
    if (reset_) {
        reset_->setPosition(GxPoint(W / 2, resetY));
        transparent(reset_);
        // The reset caption is a child of the reset button, so it fades and moves with it.
        resetLabel_ = makeLabel(StringsLoader::getInstance()->getText("reset_default_button"), reset_);
        reset_->addChild(resetLabel_, 11);
        transparent(resetLabel_);
    }

    for (int k = 0; k < kRows; k++) {
        GxSprite* plate = helper_.createMenuSprite("full_slide");
        const float h = plate ? MenuBackdrop::unscaledSize(plate).height : 0;
        // Rows are stacked upwards from the reset button, first row highest: with H=640 and plates
        // 40 high, resetY is 106.7, row 0 sits at 106.7 + 8 * 45 = 466.7 and row 7 at 151.7. A
        // missing plate still gets a row height, with h taken as 0.
        rowY_[k] = resetY + float(kRows - k) * (h + 5);
        if (!plate) continue;
        plates_[k] = plate;
        // Plates start off screen to the left, centred half their width left of x=0, and slide in
        // during the entry.
        plate->setPosition(GxPoint(-MenuBackdrop::unscaledSize(plate).width / 2, rowY_[k]));
        parent_->addChild(plate, 0);
        nameLabels_[k] = makeLabel(StringsLoader::getInstance()->getText(kKeyConfigRows[k].nameKey), plate);
        plate->addChild(nameLabels_[k], 11);
    }

    // menuA_ holds the back tab, the device icon and reset; bindingMenu_ holds only the binding
    // buttons so rebuildButtons can empty it whole; arrowMenu_ sits one level higher at 11.
    menuA_ = GxMenu::create();
    bindingMenu_ = GxMenu::create();
    arrowMenu_ = GxMenu::create();
    // Fills buttons_ and bindingMenu_ together before the menus are placed on the parent.
    buildBindingButtons();
    for (GxMenuItemSprite* item : {backTab_, deviceIcon_, reset_})
        if (item) menuA_->addChild(item);
    for (GxMenuItemSprite* arrow : {leftArrow_, rightArrow_})
        if (arrow) arrowMenu_->addChild(arrow, 11);
    for (GxMenu* menu : {menuA_, bindingMenu_})
        menu->setPosition(GxPoint(0, 0)), parent_->addChild(menu, 10);
    arrowMenu_->setPosition(GxPoint(0, 0));
    parent_->addChild(arrowMenu_, 11);

    footer_ = helper_.createMenuSprite("slide");
    if (footer_) {
        // The footer is scaled to the bar height and then tiled over W / scale, so once scaled it
        // spans the full width W.
        helper_.scaleToHeight(footer_, helper_.pixelsToPoints(MenuBackdrop::kBarHeightPixels));
        const float rectHeight = footer_->displayFrame()->getRect().size.height;
        helper_.tileSprite(footer_, GxSize(W / footer_->getScale(), rectHeight));
        footer_->setPosition(GxPoint(W / 2, H / 12));
        transparent(footer_);
        parent_->addChild(footer_, 9);
        // The title is a sibling of the footer on the parent, so its position is set in parent
        // space at the footer's position, replacing makeLabel's centring.
        title_ = makeLabel(StringsLoader::getInstance()->getText("controls_configuration_label"), footer_);
        title_->setPosition(GxPoint(W / 2, H / 12));
        transparent(title_);
        parent_->addChild(title_, 11);
    }
    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent_->addChild(cloud, 1);
    }

    // Entry.
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerEntry(backTab_, true));
    fadeInNode(deviceIcon_);
    fadeInNode(deviceLabel_);
    for (int k = 0; k < kRows; k++) {
        GxSprite* plate = plates_[k];
        if (!plate) continue;
        const float w = MenuBackdrop::unscaledSize(plate).width;
        // Each plate's centre ends at W/2 - w/2 - 10, with row k starting k * 0.0625 s late.
        plate->runAction(GxSequence::create(GxDelayTime::create(float(k) * kKeyConfigRowDelay),
                                            GxMoveTo::create(kKeyConfigSlideSeconds, GxPoint(W / 2 - w / 2 - 10, rowY_[k])),
                                            nullptr));
    }
    slideButtonsIn();
    for (GxNode* node : {static_cast<GxNode*>(reset_), static_cast<GxNode*>(resetLabel_),
                         static_cast<GxNode*>(footer_), static_cast<GxNode*>(title_)})
        fadeInNode(node);
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(KeyConfiguration::loopCloud));
    if (leftArrow_)
        leftArrow_->runAction(GxSequence::create(GxDelayTime::create(kKeyConfigFadeSeconds),
                                                 GxFadeIn::create(kKeyConfigArrowFadeSeconds), nullptr));
    // Only the right arrow's sequence starts the sway, which moves both arrows, once both have
    // faded in (0.5 s wait plus a 0.125 s fade).
    if (rightArrow_)
        rightArrow_->runAction(GxSequence::create(
            GxDelayTime::create(kKeyConfigFadeSeconds), GxFadeIn::create(kKeyConfigArrowFadeSeconds),
            GxCallFunc::create(this, callfunc_selector(KeyConfiguration::startArrowSway)), nullptr));
    return true;
}

// The label is fitted to fitTo's unscaled size and centred on its content size, which suits adding
// it as fitTo's child; callers that add it elsewhere set its position again.
GxLabelTTF* KeyConfiguration::makeLabel(const std::string& text, GxNode* fitTo) {
    GxLabelTTF* label =
        GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(helper_.getLabelFontSize()));
    const GxSize box = MenuBackdrop::unscaledSize(fitTo);
    helper_.fitLabel(label, box.width, box.height, 0.85f, 0.38f);
    label->setPosition(GxPoint(fitTo->getContentSize().width / 2, fitTo->getContentSize().height / 2));
    return label;
}

// Rebuilt on each device switch: the icon's image and caption follow kind_, and tapping it also
// calls nextController. deviceLabel_ stays null when the icon could not be made.
void KeyConfiguration::buildDeviceIcon() {
    const bool pad = kind_ == InputDeviceKind::Pad;
    deviceIcon_ = helper_.createMenuItem(pad ? "pad" : "keyboard", this, menu_selector(KeyConfiguration::nextController));
    deviceLabel_ = nullptr;
    if (!deviceIcon_) return;
    const float y = 11 * height_ / 12;
    deviceIcon_->setPosition(GxPoint(width_ / 2, y));
    transparent(deviceIcon_);
    deviceLabel_ = makeLabel(StringsLoader::getInstance()->getText(pad ? "gamepad_label" : "keyboard_label"), deviceIcon_);
    // The caption sits under the icon, half the icon's height plus 10 points below its centre, on
    // the parent rather than on the icon.
    deviceLabel_->setPosition(GxPoint(width_ / 2, y - MenuBackdrop::unscaledSize(deviceIcon_).height / 2 - 10));
    transparent(deviceLabel_);
    parent_->addChild(deviceLabel_, 11);
}

void KeyConfiguration::buildBindingButtons() {
    const int view = kindIndex(kind_);
    InputMapping* mapping = InputMapping::getInstance();
    for (int k = 0; k < kRows; k++) {
        const KeyConfigRow& row = kKeyConfigRows[k];
        // On the keyboard InputMapping decides per bit whether the row can be rebound, and on a
        // pad the table's padBindable does; a row that cannot be rebound gets a button with no
        // target and no selector.
        const bool bindable =
            kind_ == InputDeviceKind::Keyboard ? InputMapping::capturesKeyboard(row.bit) : row.padBindable;
        GxObject* target = bindable ? this : nullptr;
        MenuItemSelector action = bindable ? menu_selector(KeyConfiguration::selectBinding) : nullptr;
        GxMenuItemSprite* button = row.rollover[view] ? helper_.createRolloverMenuItem(row.image[view], target, action)
                                                      : helper_.createMenuItem(row.image[view], target, action);
        buttons_[k] = button;
        if (!button) continue;
        // The bit doubles as the tag, which bindingButton looks up.
        button->setTag(row.bit);
        // Buttons start half their width past the right edge, where slideButtonsIn picks them up.
        button->setPosition(GxPoint(width_ + MenuBackdrop::unscaledSize(button).width / 2, rowY_[k]));
        // The label shows the current binding for this player, kind and bit, under kLabelTag,
        // which buttonText reads.
        GxLabelTTF* label = makeLabel(mapping->getBindingLabel(player_, kind_, row.bit), button);
        button->addChild(label, 11, kLabelTag);
        bindingMenu_->addChild(button);
    }
}

// Each button moves to a centre of W/2 + w/2 + 10 at its own height, staggered by row like the
// plates.
void KeyConfiguration::slideButtonsIn() {
    for (int k = 0; k < kRows; k++) {
        GxMenuItemSprite* button = buttons_[k];
        if (!button) continue;
        const float w = MenuBackdrop::unscaledSize(button).width;
        button->runAction(GxSequence::create(
            GxDelayTime::create(float(k) * kKeyConfigRowDelay),
            GxMoveTo::create(kKeyConfigSlideSeconds, GxPoint(width_ / 2 + w / 2 + 10, button->getPosition().y)),
            nullptr));
    }
}

// Sends the buttons back to their off-screen start, with the same stagger; used on a device switch
// and when leaving.
void KeyConfiguration::slideButtonsOut() {
    for (int k = 0; k < kRows; k++) {
        GxMenuItemSprite* button = buttons_[k];
        if (!button) continue;
        const float w = MenuBackdrop::unscaledSize(button).width;
        button->runAction(
            GxSequence::create(GxDelayTime::create(float(k) * kKeyConfigRowDelay),
                               GxMoveTo::create(kKeyConfigSlideSeconds, GxPoint(width_ + w / 2, button->getPosition().y)),
                               nullptr));
    }
}

void KeyConfiguration::loopCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void KeyConfiguration::startArrowSway() {
    MenuBackdrop::swingArrow(leftArrow_, true);
    MenuBackdrop::swingArrow(rightArrow_, false);
}

// Only two kinds exist, so next and previous both flip kind_.
void KeyConfiguration::nextController(GxObject*) {
    kind_ = kind_ == InputDeviceKind::Pad ? InputDeviceKind::Keyboard : InputDeviceKind::Pad;
    switchController();
}

void KeyConfiguration::previousController(GxObject*) {
    // Two kinds: one step back is one step on.
    kind_ = kind_ == InputDeviceKind::Keyboard ? InputDeviceKind::Pad : InputDeviceKind::Keyboard;
    switchController();
}

void KeyConfiguration::switchController() {
    // The menus go dead first so no tap lands on buttons that are about to be destroyed.
    for (GxMenu* menu : {menuA_, bindingMenu_, arrowMenu_})
        if (menu) menu->setTouchEnabled(false);
    // Any pending capture is dropped, since its button is rebuilt anyway.
    capture_ = nullptr;
    slideButtonsOut();
    MenuBackdrop::fadeOut(deviceIcon_, kKeyConfigFadeSeconds);
    MenuBackdrop::fadeOut(deviceLabel_, kKeyConfigFadeSeconds);
    // The rebuild runs on bindingMenu_, which survives it because only its children are removed;
    // 0.65 s lets the last slide-out end at 0.5625 s and the 0.5 s fades finish first.
    bindingMenu_->runAction(GxSequence::create(GxDelayTime::create(kKeyConfigRebuildDelay),
                                               GxCallFunc::create(this, callfunc_selector(KeyConfiguration::rebuildButtons)),
                                               nullptr));
}

void KeyConfiguration::rebuildButtons() {
    bindingMenu_->removeAllChildrenWithCleanup(true);
    // The old buttons were just removed from the menu, so buttons_ is emptied before
    // buildBindingButtons fills it again.
    for (GxMenuItemSprite*& button : buttons_) button = nullptr;
    capture_ = nullptr;
    // The old icon and caption are removed first, because buildDeviceIcon overwrites both
    // pointers.
    if (deviceIcon_) menuA_->removeChild(deviceIcon_, true);
    if (deviceLabel_) parent_->removeChild(deviceLabel_, true);
    buildBindingButtons();
    buildDeviceIcon();
    // The menus come back only after the new icon's fade, or at once when there is no icon.
    if (deviceIcon_) {
        menuA_->addChild(deviceIcon_);
        deviceIcon_->runAction(GxSequence::create(GxFadeIn::create(kKeyConfigFadeSeconds),
                                                  GxCallFunc::create(this, callfunc_selector(KeyConfiguration::enableMenus)),
                                                  nullptr));
    } else {
        enableMenus();
    }
    fadeInNode(deviceLabel_);
    slideButtonsIn();
}

void KeyConfiguration::enableMenus() {
    for (GxMenu* menu : {menuA_, bindingMenu_, arrowMenu_})
        if (menu) menu->setTouchEnabled(true);
}

void KeyConfiguration::goBack(GxObject*) {
    MenuBackdrop::disableControls(this);
    // A capture left open would still take a pad's button while the screen leaves.
    if (capture_) showBinding(capture_);
    capture_ = nullptr;
    playSoundEffect("select_effect.wav");
    if (backTab_) {
        backTab_->runAction(MenuBackdrop::cornerExit(backTab_, true));
        // The corner exit and the delayed leave run side by side on the back tab; with no tab the
        // layer itself runs the delay, so leave is reached after 0.75 s in both cases.
        backTab_->runAction(GxSequence::create(GxDelayTime::create(kKeyConfigLeaveDelay),
                                               GxCallFunc::create(this, callfunc_selector(KeyConfiguration::leave)),
                                               nullptr));
    } else {
        runAction(GxSequence::create(GxDelayTime::create(kKeyConfigLeaveDelay),
                                     GxCallFunc::create(this, callfunc_selector(KeyConfiguration::leave)), nullptr));
    }
    for (GxNode* node : {static_cast<GxNode*>(deviceIcon_), static_cast<GxNode*>(deviceLabel_),
                         static_cast<GxNode*>(footer_), static_cast<GxNode*>(title_)})
        MenuBackdrop::fadeOut(node, kKeyConfigFadeSeconds);
    // Plates slide back off to the left with the same row stagger as on entry.
    for (int k = 0; k < kRows; k++) {
        GxSprite* plate = plates_[k];
        if (!plate) continue;
        const float w = MenuBackdrop::unscaledSize(plate).width;
        plate->runAction(GxSequence::create(GxDelayTime::create(float(k) * kKeyConfigRowDelay),
                                            GxMoveTo::create(kKeyConfigSlideSeconds, GxPoint(-w / 2, rowY_[k])), nullptr));
    }
    slideButtonsOut();
    MenuBackdrop::fadeOut(reset_, kKeyConfigFadeSeconds);
    MenuBackdrop::fadeOut(resetLabel_, kKeyConfigFadeSeconds);
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
    MenuBackdrop::fadeOut(leftArrow_, kKeyConfigArrowFadeSeconds);
    MenuBackdrop::fadeOut(rightArrow_, kKeyConfigArrowFadeSeconds);
}

void KeyConfiguration::leave() {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    GxScene* next = nullptr;
    // Coming from the select mode screen, the flag is used up and commingKeyConfiguration is set
    // for that screen; otherwise the way back is the game options.
    if (settings->getBoolForKey("commingFromSelectMode", false)) {
        settings->setBoolForKey("commingFromSelectMode", false);
        settings->setBoolForKey("commingKeyConfiguration", true);
        next = helper_.createScene(SceneId::SelectMode);
    } else {
        next = SceneHelper::createOwnScene(&GameOptions2::createScene);
    }
    setTouchEnabled(false);
    capture_ = nullptr;
    // With no next scene the layer stays as it is, with touch off.
    if (!next) return;
    MenuBackdrop::replaceScene(this, next);
    // The children are gone with their actions.
    background_ = footer_ = nullptr;
    title_ = deviceLabel_ = resetLabel_ = nullptr;
    clouds_[0] = clouds_[1] = nullptr;
    for (int k = 0; k < kRows; k++) plates_[k] = nullptr, nameLabels_[k] = nullptr, buttons_[k] = nullptr;
    backTab_ = deviceIcon_ = reset_ = leftArrow_ = rightArrow_ = nullptr;
    menuA_ = bindingMenu_ = arrowMenu_ = nullptr;
    // parent_ falls back to the layer, as it does in init without a background.
    parent_ = this;
}

// Pads are opened and polled and the keyboard listened to only while the layer is on stage; onExit
// undoes these steps.
void KeyConfiguration::onEnter() {
    ZelGxLayer::onEnter();
    openJoysticks();
    schedule(schedule_selector(KeyConfiguration::pollPads), 0.0001f);
    setKeyboardEnabled(true);
}

void KeyConfiguration::onExit() {
    closeJoysticks();
    unschedule(schedule_selector(KeyConfiguration::pollPads));
    setKeyboardEnabled(false);
    ZelGxLayer::onExit();
}

// Both key events go through handleKey, with true for a press and false for a release as the
// second argument.
void KeyConfiguration::keyDown(int32_t keyCode) { handleKey(keyCode, true, false); }

void KeyConfiguration::keyUp(int32_t keyCode) { handleKey(keyCode, false, false); }

// Linear search by tag; gives null when no button has that bit, including after the buttons have
// been cleared.
GxMenuItemSprite* KeyConfiguration::bindingButton(int32_t bit) const {
    for (GxMenuItemSprite* button : buttons_)
        if (button && button->getTag() == bit) return button;
    return nullptr;
}

// Text of the button's kLabelTag label, or an empty string when the button or its label is
// missing.
std::string KeyConfiguration::buttonText(GxNode* button) {
    auto* label = button ? dynamic_cast<GxLabelTTF*>(button->getChildByTag(kLabelTag)) : nullptr;
    return label ? label->getString() : "";
}
