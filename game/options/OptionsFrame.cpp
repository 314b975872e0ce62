/*
 * Builds the frame the option screens share on top of the menu backdrop, and moves its parts in
 * and out. createSpace comes first: it picks the parent node and the W x H that every other helper
 * positions against, so its Space is passed to each later call. createRow and addArrows leave a
 * row's nodes at an off-screen or transparent start, and enterRow and exitRow then run the
 * movements. A label's movement can carry a follow-up action, which callers use to continue once
 * it ends. Slides and arrows are returned for the caller's menus, while the logo and row labels
 * are added to the parent here.
 */
#include "game/options/OptionsFrame.h"

#include "Emulator/config/GameSetupRange.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxLayer.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/SceneHelper.h"

using namespace g2d;

namespace OptionsFrame {

namespace {

// addLogo indexes this directly with clampGameTag's result, so that result has to stay within
// these four entries.
const char* const kFrameLogos[4] = {"vyrdan_vyfi", "vyrdan_vyfi2", "vyrdan_vyjet", "vyrdan"};

// Without a follow-up the bare move is returned; with one, the follow-up starts only after the
// move has finished, which is how callers wait for a label to arrive.
GxAction* moveThen(float seconds, const GxPoint& to, GxFiniteTimeAction* after) {
    GxMoveTo* move = GxMoveTo::create(seconds, to);
    if (!after) return move;
    return GxSequence::create(move, after, nullptr);
}

}  // namespace

Space createSpace(GxLayer* layer, SceneHelper& helper) {
    // Textures nothing refers to any more are released before this screen loads its own pictures.
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    Space space;
    space.background = MenuBackdrop::addBackground(layer, helper, 0);
    space.parent = space.background ? static_cast<GxNode*>(space.background) : layer;
    // Sizes come from the background's unscaled size, so every position is in its own coordinates
    // and scales with it; without it, the layer's content size is used.
    const GxSize size =
        space.background ? MenuBackdrop::unscaledSize(space.background) : layer->getContentSize();
    space.width = size.width;
    space.height = size.height;
    return space;
}

GxSprite* addLogo(SceneHelper& helper, const Space& space) {
    const int tag = clampGameTag(GxUserDefault::sharedUserDefault()->getIntegerForKey("gameTag", 0));
    // A missing picture gives null and nothing is added.
    GxSprite* logo = helper.createImageSprite(kFrameLogos[tag]);
    if (!logo) return nullptr;
    // Example: H = 720 puts the logo at y = 720 - 120 = 600.
    logo->setPosition(GxPoint(space.width / 2, space.height - space.height / 6));
    space.parent->addChild(logo, 6);
    return logo;
}

GxLabelTTF* createFittedLabel(SceneHelper& helper, const std::string& text, const GxSize& itemSize, int fontSize) {
    GxLabelTTF* label = GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(fontSize));
    helper.fitLabel(label, itemSize.width, itemSize.height, 0.85f, 0.38f);
    return label;
}

GxMenuItemSprite* createBackTab(SceneHelper& helper, const Space& space, GxObject* target, MenuItemSelector selector) {
    GxMenuItemSprite* tab = MenuBackdrop::createCornerButton(helper, "back_button", true, space.width,
                                                             space.height - space.height / 12, target, selector);
    // Callers that read the sender's tag get 0 for this tab.
    if (tab) tab->setTag(0);
    if (GxLabelTTF* label = MenuBackdrop::cornerLabel(tab)) label->setTag(kBackLabelTag);
    return tab;
}

Row createRow(SceneHelper& helper, const Space& space, float y, bool fromRight, const std::string& text,
              GxObject* target, MenuItemSelector selector) {
    Row row;
    row.y = y;
    row.fromRight = fromRight;
    const float W = space.width;
    row.slide = MenuBackdrop::createBar(helper, W, target, selector);
    if (!row.slide) return row;
    // Slide and label start on opposite sides. With W = 1280 and fromRight, the slide waits at x =
    // 1280 and the label at -1280 minus its width; enterRow brings them to 0 and 640.
    row.slide->setPosition(GxPoint(fromRight ? W : -W, y));
    row.label = createFittedLabel(helper, text, MenuBackdrop::unscaledSize(row.slide), helper.getLabelFontSize());
    // Adding the label's own width keeps even a wide label fully out of view at the start.
    const float labelWidth = row.label->getContentSize().width;
    row.label->setPosition(GxPoint(fromRight ? -W - labelWidth : W + labelWidth, y));
    space.parent->addChild(row.label, 11);
    return row;
}

void addArrows(Row& row, SceneHelper& helper, const Space& space, float distance, GxObject* target,
               MenuItemSelector leftSelector, MenuItemSelector rightSelector) {
    row.arrowDistance = distance;
    row.left = helper.createMenuItem("arrow_left", target, leftSelector);
    // Both arrows use the same picture; the right one is mirrored below by negating its x scale,
    // which keeps any scale it already had.
    row.right = helper.createMenuItem("arrow_left", target, rightSelector);
    const float middle = space.width / 2;
    if (row.left) row.left->setPosition(GxPoint(middle - distance, row.y));
    if (row.right) {
        row.right->setPosition(GxPoint(middle + distance, row.y));
        row.right->setScaleX(-row.right->getScaleX());
    }
    // Arrows start invisible; enterRow fades them in after the label delay.
    for (GxMenuItemSprite* arrow : {row.left, row.right})
        if (arrow) arrow->setOpacity(0);
}

bool enterRow(const Row& row, const Space& space, GxFiniteTimeAction* afterLabel) {
    const float W = space.width;
    if (row.slide) row.slide->runAction(GxMoveTo::create(kSlideSeconds, GxPoint(0, row.y)));
    for (GxMenuItemSprite* arrow : {row.left, row.right})
        if (arrow)
            arrow->runAction(GxSequence::create(GxDelayTime::create(kArrowDelaySeconds),
                                                GxFadeIn::create(kArrowFadeSeconds), nullptr));
    // A false result tells the caller its follow-up was never scheduled, so it must run it some
    // other way.
    if (!row.label) return false;
    row.label->runAction(moveThen(kLabelSeconds, GxPoint(W / 2, row.y), afterLabel));
    return true;
}

bool exitRow(const Row& row, const Space& space, GxFiniteTimeAction* afterLabel) {
    const float W = space.width;
    // Each part leaves by the side opposite its entry: a fromRight slide came in from W and leaves
    // toward -W.
    if (row.slide) row.slide->runAction(GxMoveTo::create(kSlideSeconds, GxPoint(row.fromRight ? -W : W, row.y)));
    for (GxMenuItemSprite* arrow : {row.left, row.right})
        if (arrow) arrow->runAction(GxFadeOut::create(kArrowFadeSeconds));
    if (!row.label) return false;
    const float labelWidth = row.label->getContentSize().width;
    row.label->runAction(
        moveThen(kLabelSeconds, GxPoint(row.fromRight ? W + labelWidth : -W - labelWidth, row.y), afterLabel));
    return true;
}

// The space is not used; the sway works from the arrows' current positions.
void wobbleArrows(const Row& row, const Space&) {
    MenuBackdrop::swingArrow(row.left, true);
    MenuBackdrop::swingArrow(row.right, false);
}

void runLater(GxNode* node, float seconds, GxFiniteTimeAction* action) {
    // The delay and the action run in sequence on the node, so the action starts only after the
    // whole delay.
    node->runAction(GxSequence::create(GxDelayTime::create(seconds), action, nullptr));
}

}  // namespace OptionsFrame
