/*
 * Builds and animates the shared menu look from SceneHelper lookups and engine actions. Sizes are
 * measured unscaled through unscaledSize, so positions are worked out in the background's own
 * units whatever scale or mirroring a node has. Cloud drift runs cloud 1 once and then hands
 * control back to the scene's callback, which restarts that cloud with loopCloud. openingFade tags
 * its action so that leavingFade can find and stop it. A menu scene leaves by calling disableInput
 * or disableControls, then replaceScene.
 */
#include "game/services/MenuBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxMoveBy.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxRepeatForever.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxLayer.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "game/services/MenuMusic.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "game/services/ZelGxLayer.h"

using namespace g2d;

namespace MenuBackdrop {

GxSprite* addBackground(GxLayer* layer, SceneHelper& helper, int z, const char* name) {
    GxSprite* background = helper.createBackground(name, layer);
    // A missing background is not added, but null is still returned so the caller can test for it.
    if (background) layer->addChild(background, z);
    return background;
}

GxSize unscaledSize(GxNode* node) {
    if (!node) return GxSize();
    // A mirrored button has a negative scale and the same size.
    const GxSize box = node->getBoundingBox().size;
    // Dividing by the absolute scale undoes both scaling and mirroring: a 100 x 40 box at scale -2
    // gives 50 x 20.
    return GxSize(box.width / std::fabs(node->getScaleX()), box.height / std::fabs(node->getScaleY()));
}

GxSprite* createCloud(SceneHelper& helper, const GxSize& background) {
    GxSprite* cloud = helper.createImageSprite("cloud");
    if (!cloud) return nullptr;
    const GxSize own = unscaledSize(cloud);
    // Taking the larger ratio makes the cloud cover both dimensions: a 200 x 100 cloud on a 1000 x
    // 800 background gets scale max(5, 8) = 8.
    cloud->setScale(std::max(background.width / own.width, background.height / own.height));
    // With this anchor, x is the cloud's left edge, so a cloud at x = W starts exactly at the
    // background's right side.
    cloud->setAnchorPoint(GxPoint(0, 0.5f));
    cloud->setOpacity(0);
    return cloud;
}

GxAction* cloudLoop(const GxSize& background, float seconds) {
    const float h = background.height / 2;
    // The zero-second move is an instant jump back to x = -W, so every lap crosses 2W at the same
    // speed.
    return GxRepeatForever::create(GxSequence::create(GxFadeIn::create(kCloudFadeSeconds),
                                                      GxMoveTo::create(seconds, GxPoint(background.width, h)),
                                                      GxMoveTo::create(0, GxPoint(-background.width, h)), nullptr));
}

void startCloudDrift(GxSprite* cloud1, GxSprite* cloud2, const GxSize& background, GxObject* target,
                     CallFuncNSelector callback) {
    const float h = background.height / 2;
    if (cloud1) {
        cloud1->setPosition(GxPoint(0, h));
        // Cloud 1 starts at x = 0 and crosses only W, so 40 seconds keeps the same speed as an
        // 80-second loop over 2W. The callback fires only after the jump back to -W.
        cloud1->runAction(GxSequence::create(
            GxFadeIn::create(kCloudFadeSeconds), GxMoveTo::create(kCloudFirstRunSeconds, GxPoint(background.width, h)),
            GxMoveTo::create(0, GxPoint(-background.width, h)), GxCallFuncN::create(target, callback), nullptr));
    }
    if (cloud2) {
        // Cloud 2 starts left of the background by its own unscaled width.
        cloud2->setPosition(GxPoint(-unscaledSize(cloud2).width, h));
        cloud2->runAction(cloudLoop(background, kCloudLoopSeconds));
    }
}

void loopCloud(GxNode* cloud, const GxSize& background) {
    if (cloud) cloud->runAction(cloudLoop(background, kCloudLoopSeconds));
}

void fadeOutCloud(GxNode* cloud) {
    if (cloud) cloud->runAction(GxFadeOut::create(kCloudFadeSeconds));
}

void fadeOut(GxNode* node, float seconds) {
    if (node) node->runAction(GxFadeOut::create(seconds));
}

void openingFade(GxNode* node, GxAction* fade) {
    if (!node) return;
    // The tag is how leavingFade finds this action later.
    fade->setTag(kOpeningFadeTag);
    node->runAction(fade);
}

void leavingFade(GxNode* node, float seconds) {
    if (!node) return;
    // Without this stop, an opening fade still running would raise the opacity again while the
    // leaving fade lowers it.
    node->stopActionByTag(kOpeningFadeTag);
    node->runAction(GxFadeTo::create(seconds, 0));
}

void swingArrow(GxNode* arrow, bool leftFirst) {
    if (!arrow) return;
    const GxPoint rest = arrow->getPosition();
    // Example: with rest x 100 and leftFirst, the arrow moves to 95, then to 105, then back to 95.
    // Each move takes half a second, so one full swing takes a second.
    const float first = leftFirst ? -kArrowSwingDistance : kArrowSwingDistance;
    arrow->runAction(GxRepeatForever::create(
        GxSequence::create(GxMoveTo::create(kArrowSwingSeconds, GxPoint(rest.x + first, rest.y)),
                           GxMoveTo::create(kArrowSwingSeconds, GxPoint(rest.x - first, rest.y)), nullptr)));
}

GxMenuItemSprite* createBar(SceneHelper& helper, float backgroundWidth, GxObject* target, MenuItemSelector selector,
                            const char* image) {
    GxMenuItemSprite* bar = helper.createRolloverMenuItem(image, target, selector);
    if (!bar) return nullptr;
    const float height = helper.pixelsToPoints(kBarHeightPixels);
    float selectedScale = 1.0f;
    // Each picture present is scaled to the bar height and tiled to W divided by its scale, so
    // after scaling it spans exactly W. A missing picture is skipped.
    for (GxNode* node : {bar->getNormalImage(), bar->getSelectedImage()}) {
        auto* picture = static_cast<GxSprite*>(node);
        if (!picture) continue;
        helper.scaleToHeight(picture, height);
        const float rectHeight = picture->displayFrame()->getRect().size.height;
        // The width is in the picture's own units: with W 960 at scale 0.5 the tiled rect is 1920
        // wide and is drawn 960 wide. The height stays that of the frame's rect.
        helper.tileSprite(picture, GxSize(backgroundWidth / picture->getScale(), rectHeight));
        if (node == bar->getSelectedImage()) selectedScale = picture->getScale();
    }
    // With no selected picture, the normal picture's scale sets the content width.
    if (!bar->getSelectedImage()) selectedScale = static_cast<GxSprite*>(bar->getNormalImage())->getScale();
    bar->setAnchorPoint(GxPoint(0, 0.5f));
    // The content width is W divided by the picture scale and the height is the bar height. The
    // anchor makes x the bar's left end.
    bar->setContentSize(GxSize(backgroundWidth / selectedScale, height));
    return bar;
}

GxMenuItemSprite* createCornerTextButton(SceneHelper& helper, const std::string& text, bool leftEdge,
                                         float backgroundWidth, float y, GxObject* target, MenuItemSelector selector,
                                         const char* image) {
    GxMenuItemSprite* button = helper.createMenuItem(image, target, selector);
    if (!button) return nullptr;
    // The label is fitted to the button's own picture; without one it keeps the label size and
    // the button takes the label's.
    GxLabelTTF* label = createTextLabel(helper, text, unscaledSize(button->getNormalImage()));
    if (!button->getNormalImage() && label) button->setContentSize(label->getContentSize());
    button->setAnchorPoint(GxPoint(1, 0.5f));
    const float w = unscaledSize(button).width;
    // The anchor is the right edge: a mirrored button's right edge is on its left.
    button->setPosition(GxPoint(leftEdge ? -w : backgroundWidth + w, y));
    if (leftEdge) button->setScaleX(-button->getScaleX());
    if (label) {
        const GxSize size = unscaledSize(button);
        // The label is centred in the button's unscaled box. On a left button its scale is flipped
        // too, so the two mirrorings cancel and the text reads normally.
        label->setPosition(GxPoint(size.width / 2, size.height / 2));
        if (leftEdge) label->setScaleX(-label->getScaleX());
        button->addChild(label, 11, kCornerLabelTag);
    }
    return button;
}

GxMenuItemSprite* createCornerButton(SceneHelper& helper, const char* key, bool leftEdge, float backgroundWidth,
                                     float y, GxObject* target, MenuItemSelector selector, const char* image) {
    return createCornerTextButton(helper, StringsLoader::getInstance()->getText(key), leftEdge, backgroundWidth, y,
                                  target, selector, image);
}

GxLabelTTF* cornerLabel(GxNode* button) {
    // dynamic_cast yields null when the child with this tag is not a label.
    return button ? dynamic_cast<GxLabelTTF*>(button->getChildByTag(kCornerLabelTag)) : nullptr;
}

GxAction* cornerEntry(GxNode* button, bool leftEdge) {
    const float w = unscaledSize(button).width;
    // Over 0.125 s the button moves by its unscaled width, a left one rightwards and a right one
    // leftwards, so the placement in createCornerTextButton brings its edge onto the window edge.
    return GxMoveBy::create(kCornerMoveSeconds, GxPoint(leftEdge ? w : -w, 0));
}

GxAction* cornerExit(GxNode* button, bool leftEdge) {
    const float w = unscaledSize(button).width;
    // This is the exact reverse of cornerEntry, so entry followed by exit returns the button to
    // where it started.
    return GxMoveBy::create(kCornerMoveSeconds, GxPoint(leftEdge ? -w : w, 0));
}

GxLabelTTF* createLabel(SceneHelper& helper, const char* key, const GxSize& itemSize) {
    return createTextLabel(helper, StringsLoader::getInstance()->getText(key), itemSize);
}

GxLabelTTF* createTextLabel(SceneHelper& helper, const std::string& text, const GxSize& itemSize) {
    GxLabelTTF* label =
        GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(helper.getLabelFontSize()));
    // Fitted into nothing it would shrink to one point.
    if (itemSize.width > 0 && itemSize.height > 0)
        helper.fitLabel(label, itemSize.width, itemSize.height, 0.85f, 0.38f);
    return label;
}

void startMenuMusic() {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // The flag is kept in the settings, so music already marked as playing is not restarted by the
    // next menu scene.
    if (settings->getBoolForKey("isMusicPlaying", false)) return;
    playMusic("menu.wav");
    settings->setBoolForKey("isMusicPlaying", true);
}

void disableInput(ZelGxLayer* layer) {
    // All three input sources are turned off on the layer only. Menus under it keep their own
    // touch handling unless disableControls is used.
    layer->setKeyboardEnabled(false);
    layer->setTouchEnabled(false);
    layer->setKeypadEnabled(false);
}

namespace {

// Depth-first walk from node: a menu found here is switched off and its children are still
// visited.
void disableMenusUnder(GxNode* node) {
    if (auto* menu = dynamic_cast<GxMenu*>(node)) {
        // The press in progress is dropped: unregistering takes its end away from the menu.
        if (menu->getState() == kGxMenuStateTrackingTouch) menu->gxTouchCancelled(nullptr, nullptr);
        menu->setTouchEnabled(false);
        // Touch turned on again later finds the menu refusing every press.
        menu->setEnabled(false);
    }
    // Recursion reaches menus at any depth, not just the layer's direct children.
    if (GxArray* children = node->getChildren())
        for (uint32_t i = 0; i < children->count(); i++)
            disableMenusUnder(static_cast<GxNode*>(children->objectAtIndex(i)));
}

}  // namespace

void disableControls(ZelGxLayer* layer) {
    disableInput(layer);
    disableMenusUnder(layer);
}

void replaceScene(GxLayer* layer, GxScene* next) {
    if (!next) return;
    // The layer is emptied, with cleanup, before the director is given the next scene.
    layer->removeAllChildrenWithCleanup(true);
    GxDirector::sharedDirector()->replaceScene(next);
}

}  // namespace MenuBackdrop
