// The carousel in which the player picks one of the four games: eight items, two per game, stand
// on a ring of eight slots; the centred one is shown at full size, the others at half size and
// skewed to either side, one hidden behind. Arrows, keys, a gamepad or a horizontal drag turn the
// ring one slot at a time; choosing the centred game stores it in "gameTag" and opens the main
// menu. A quit button ends the program. Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"
#include "game/services/SDLJoystickHandler.h"
#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxArray;
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class GameSelect2 : public ZelGxLayer, public SDLJoystickHandler {
public:
    static constexpr int kItems = 8;
    static constexpr int kCentre = 3;
    static constexpr int kHidden = 7;
    static constexpr float kRotationSeconds = 0.3f;

    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static GameSelect2* create();

    ~GameSelect2() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void gxTouchesBegan(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesMoved(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesEnded(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void gxTouchesCancelled(g2d::GxSet* touches, g2d::GxEvent* event) override;
    // The keyboard acts on key down only: Left and Right turn the ring, Start (else A) chooses.
    void handleMenuKey(int keyCode, bool pressed) override;

    virtual void onJoystickDevice(int index);
    virtual g2d::GxArray* getTouches() { return touches_; }
    virtual void setTouches(g2d::GxArray* touches);
    virtual float getDragDistance() { return dragDistance_; }
    virtual void setDragDistance(float distance) { dragDistance_ = distance; }

    void selectPrevious(g2d::GxObject* sender = nullptr);
    void selectNext(g2d::GxObject* sender = nullptr);
    void chooseGame(g2d::GxObject* sender = nullptr);
    void showGameTitle(int index);
    void quitApplication(g2d::GxObject* sender = nullptr);

    void loopFirstCloud(g2d::GxNode* cloud);
    void onItemsShown(g2d::GxNode* node);
    void onRotationDone(g2d::GxNode* node);
    void onExitFaded(g2d::GxNode* node);
    void pollJoysticks(float dt);

    int selectedIndex() const { return selectedIndex_; }
    g2d::GxMenuItemSprite* item(int index) const { return items_[index]; }
    g2d::GxSprite* logo() const { return logo_; }
    g2d::GxMenuItemSprite* rightArrow() const { return rightArrow_; }
    bool isRotating() const { return rotating_; }
    // The game tag an item stands for.
    int gameTagOfItem(int index) const { return (startTag_ + index + 1) % 4; }

private:
    // The slot an item stands in now.
    int slotOf(int item) const { return (item - selectedIndex_ + kCentre + kItems) % kItems; }
    g2d::GxPoint slotPosition(int slot) const;
    void setItemZ(int item, int slot);
    // One slot on; direction -1 turns the ring to the right (selectPrevious), +1 to the left.
    void turn(int direction);

    float width_ = 0, height_ = 0, carouselY_ = 0;
    int selectedIndex_ = kCentre;
    int startTag_ = 0;
    bool rotating_ = false;
    // From the choice on the screen fades out: the ring neither turns nor is chosen again.
    bool leaving_ = false;
    SceneHelper helper_;
    g2d::GxNode* parent_ = nullptr;
    g2d::GxMenuItemSprite* items_[kItems] = {};
    g2d::GxMenu* itemMenus_[kItems] = {};
    g2d::GxPoint slotPositions_[kItems - 1];
    g2d::GxPoint hiddenPosition_;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxSprite* titleBar_ = nullptr;
    g2d::GxLabelTTF* titleLabel_ = nullptr;
    g2d::GxMenuItemSprite* leftArrow_ = nullptr;
    g2d::GxMenuItemSprite* rightArrow_ = nullptr;
    g2d::GxMenuItemSprite* quitButton_ = nullptr;
    g2d::GxMenu* arrowMenu_ = nullptr;
    g2d::GxArray* touches_ = nullptr;
    g2d::GxPoint currentTouch_, previousTouch_;
    float dragDistance_ = 0;
};
