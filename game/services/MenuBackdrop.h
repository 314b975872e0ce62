// The look the menu and option scenes share, built once here from the scene helper's lookups:
// the background in whose own size everything is placed, two drifting clouds, full-width bars,
// corner buttons sliding in from outside the window, fitted labels, the menu music rule and the
// way a menu scene leaves. Each scene says where it puts the blocks. Main thread only.
#pragma once

#include <string>

#include "engine/actions/GxCallFunc.h"
#include "engine/base/GxGeometry.h"
#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {
class GxAction;
class GxLabelTTF;
class GxLayer;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class SceneHelper;
class ZelGxLayer;

namespace MenuBackdrop {

// Height of the bars, in pixels.
constexpr float kBarHeightPixels = 75.0f;
constexpr float kCornerMoveSeconds = 0.125f;
constexpr float kCloudFadeSeconds = 0.5f;
constexpr float kCloudFirstRunSeconds = 40.0f;
constexpr float kCloudLoopSeconds = 80.0f;

// The background picture ("menu_ppal" unless the scene names another) added to the layer at z;
// null when it is missing.
g2d::GxSprite* addBackground(g2d::GxLayer* layer, SceneHelper& helper, int z, const char* name = "menu_ppal");
// W x H: the node's bounding box divided by the size of its scale; none for a missing node.
g2d::GxSize unscaledSize(g2d::GxNode* node);

// A cloud covering a background of that size: scaled by the larger of W / w and H / h, anchor
// (0, 0.5), transparent.
g2d::GxSprite* createCloud(SceneHelper& helper, const g2d::GxSize& background);
// Cloud 1 runs once from (0, H/2) and ends in the scene's callback (which calls loopCloud);
// cloud 2 loops from (-w, H/2) at once.
void startCloudDrift(g2d::GxSprite* cloud1, g2d::GxSprite* cloud2, const g2d::GxSize& background, g2d::GxObject* target,
                     g2d::CallFuncNSelector callback);
// Forever: fade in, cross to (W, H/2) in the duration, jump back to (-W, H/2).
g2d::GxAction* cloudLoop(const g2d::GxSize& background, float seconds);
void loopCloud(g2d::GxNode* cloud, const g2d::GxSize& background);
void fadeOutCloud(g2d::GxNode* cloud);
// The menus' half-second fades of a logo, a title or an item (a null node is left alone).
constexpr float kMenuFadeSeconds = 0.5f;
void fadeOut(g2d::GxNode* node, float seconds = kMenuFadeSeconds);
// An opening fade that leavingFade stops: still running after the leaving fade, it would bring
// its node back alone on the emptied screen. Runs the action on the node (a null node is left
// alone).
constexpr int kOpeningFadeTag = 0x0FAD;
void openingFade(g2d::GxNode* node, g2d::GxAction* fade);
// Leaving: the node's opening fade stops if it still runs and the node fades to nothing from
// where it is, so one not yet faded in does not flash. A null node is left alone.
void leavingFade(g2d::GxNode* node, float seconds);

// The menus' arrows swing forever about where they rest (their position when this starts): 5
// points one way in half a second, then 5 points the other side of the rest, and so on; a left
// arrow goes left first, a right arrow right (leftFirst says which). A null arrow is left alone.
constexpr float kArrowSwingDistance = 5.0f;
constexpr float kArrowSwingSeconds = 0.5f;
void swingArrow(g2d::GxNode* arrow, bool leftFirst);

// A bar: the roll-over item "slide" whose two pictures are 75 pixels high and tiled to span W.
g2d::GxMenuItemSprite* createBar(SceneHelper& helper, float backgroundWidth, g2d::GxObject* target,
                                 g2d::MenuItemSelector selector, const char* image = "slide");
// A corner button of the picture ("mini_slide" unless the scene names another) one width outside
// the window edge (a left one mirrored), vertically at y, labelled with the localised text of the
// key fitted to the picture (createLabel) and centred at z 11, mirrored with it. Without its
// picture the button takes its label's size, so the text is what is seen and clicked.
g2d::GxMenuItemSprite* createCornerButton(SceneHelper& helper, const char* key, bool leftEdge, float backgroundWidth,
                                          float y, g2d::GxObject* target, g2d::MenuItemSelector selector,
                                          const char* image = "mini_slide");
// The same labelled with a text that is not looked up.
g2d::GxMenuItemSprite* createCornerTextButton(SceneHelper& helper, const std::string& text, bool leftEdge,
                                              float backgroundWidth, float y, g2d::GxObject* target,
                                              g2d::MenuItemSelector selector, const char* image = "mini_slide");
// The label of a corner button (its child of this tag); null for none.
constexpr int kCornerLabelTag = 11;
g2d::GxLabelTTF* cornerLabel(g2d::GxNode* button);
// Its entry (inward by its width) and exit (outward) movements.
g2d::GxAction* cornerEntry(g2d::GxNode* button, bool leftEdge);
g2d::GxAction* cornerExit(g2d::GxNode* button, bool leftEdge);
// The localised text of the key in the menu font at the label size, fitted into the item's
// unscaled size (width x 0.85, height x 0.38). An empty size (the item's picture is missing)
// leaves the label at the label size: it then stands for the item.
g2d::GxLabelTTF* createLabel(SceneHelper& helper, const char* key, const g2d::GxSize& itemSize);
// The same for a text that is not looked up.
g2d::GxLabelTTF* createTextLabel(SceneHelper& helper, const std::string& text, const g2d::GxSize& itemSize);

// A menu scene that finds the music silent starts "menu.wav" and notes it in "isMusicPlaying".
void startMenuMusic();
// Leaving, step 1: no key, touch or keypad input reaches the layer any more (the scene turns its
// menus' touch off too).
void disableInput(ZelGxLayer* layer);
// Leaving, step 1 for a screen that moves out while its controls are still drawn: disableInput,
// and every menu under the layer is switched off for good. A faded or moving item is still there
// to be clicked, and a press held on an item ends without choosing it. A menu whose touch the
// scene turns back on later (a panel that closes) still claims nothing.
void disableControls(ZelGxLayer* layer);
// Leaving, step 3: the layer's children go (with cleanup) and the next scene replaces the
// running one from the next frame; nothing happens without a next scene.
void replaceScene(g2d::GxLayer* layer, g2d::GxScene* next);

}  // namespace MenuBackdrop
