// The screen frame the option screens share, on top of the menu backdrop: the background whose
// own size W x H places everything, the game's logo, the mirrored back tab, full-width slide rows
// whose slide and label sweep in from opposite sides, the wobbling arrows beside a row's value,
// and the timings of their entry and exit movements. Main thread only.
#pragma once

#include <string>

#include "engine/actions/GxCallFunc.h"
#include "engine/base/GxGeometry.h"
#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {
class GxAction;
class GxFiniteTimeAction;
class GxLabelTTF;
class GxLayer;
class GxMenuItemSprite;
class GxNode;
class GxSprite;
}  // namespace g2d

class SceneHelper;

namespace OptionsFrame {

constexpr float kSlideSeconds = 0.25f;
constexpr float kLabelSeconds = 0.5f;
constexpr float kArrowFadeSeconds = 0.125f;
constexpr float kArrowDelaySeconds = 0.5f;
constexpr float kFadeSeconds = 0.5f;

// The background and the space it gives: every other node is its child, so the screen scales
// with it. Unused textures are dropped first. Without the picture the layer itself is the parent.
struct Space {
    g2d::GxSprite* background = nullptr;
    g2d::GxNode* parent = nullptr;
    float width = 0, height = 0;
};
Space createSpace(g2d::GxLayer* layer, SceneHelper& helper);

// The logo of the game in "gameTag" at (W/2, H - H/6), added to the parent at z 6.
g2d::GxSprite* addLogo(SceneHelper& helper, const Space& space);

// The back tab (tag 0) just outside the left edge at H - H/12, mirrored, with its label (tagged).
constexpr int kBackLabelTag = 10;
g2d::GxMenuItemSprite* createBackTab(SceneHelper& helper, const Space& space, g2d::GxObject* target,
                                     g2d::MenuItemSelector selector);

// A text in the menu font at the label size, fitted into 0.85 x 0.38 of the item's own size.
g2d::GxLabelTTF* createFittedLabel(SceneHelper& helper, const std::string& text, const g2d::GxSize& itemSize,
                                   int fontSize);

// A slide row: the slide (a menu item for the scene's menu) and its label (a child of the parent
// at z 11) at their start positions, with optional arrows (for the arrow menu).
struct Row {
    g2d::GxMenuItemSprite* slide = nullptr;
    g2d::GxLabelTTF* label = nullptr;
    g2d::GxMenuItemSprite* left = nullptr;
    g2d::GxMenuItemSprite* right = nullptr;
    float y = 0;
    bool fromRight = false;
    float arrowDistance = 0;
};
// Null slide and label when the slide picture is missing.
Row createRow(SceneHelper& helper, const Space& space, float y, bool fromRight, const std::string& text,
              g2d::GxObject* target, g2d::MenuItemSelector selector);
// Two transparent "arrow_left" items at W/2 -+ distance, the right one mirrored.
void addArrows(Row& row, SceneHelper& helper, const Space& space, float distance, g2d::GxObject* target,
               g2d::MenuItemSelector leftSelector, g2d::MenuItemSelector rightSelector);

// Slide to 0 in 0.25 s, label to W/2 in 0.5 s (then the optional callback), arrows fade in after
// 0.5 s. Returns false when the row has no label to run the callback.
bool enterRow(const Row& row, const Space& space, g2d::GxFiniteTimeAction* afterLabel = nullptr);
// Both leave by the far side; the arrows fade out. Same callback rule as enterRow.
bool exitRow(const Row& row, const Space& space, g2d::GxFiniteTimeAction* afterLabel = nullptr);
// Endless five-point sway of the row's arrows around their resting places.
void wobbleArrows(const Row& row, const Space& space);

// Runs the action after the delay on the node (the fallback when the node meant to end a
// movement is missing).
void runLater(g2d::GxNode* node, float seconds, g2d::GxFiniteTimeAction* action);

}  // namespace OptionsFrame
