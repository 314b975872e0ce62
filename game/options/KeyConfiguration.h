// The screen on which one player sees and changes the bindings of eight game inputs, of the
// keyboard or of a gamepad: a row per input with its binding button, a device icon and arrows to
// switch between the two views, a reset to the defaults and a back tab. Choosing a binding button
// waits for a key (keyboard view) or a gamepad button (pad view); InputMapping stores every
// change. All items are chosen with the pointer; the keyboard only captures keys and, with Escape,
// cancels a capture or goes back. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>

#include "game/services/SDLJoystickHandler.h"
#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxObject;
class GxScene;
class GxSprite;
}  // namespace g2d

class KeyConfiguration : public ZelGxLayer, public SDLJoystickHandler {
public:
    static constexpr int kRows = 8;
    // Tag of the text label on a button.
    static constexpr int kLabelTag = 90;

    static g2d::GxScene* createScene();
    // Null when the layer cannot be built.
    static KeyConfiguration* create();

    ~KeyConfiguration() override = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void keyDown(int32_t keyCode) override;
    void keyUp(int32_t keyCode) override;

    // The back tab's action; Escape without a capture too.
    virtual void goBack(g2d::GxObject* sender);
    // Key capture and Escape; fromReset feeds the defaults of a keyboard reset through the rules.
    virtual void handleKey(int code, bool pressed, bool fromReset);

    // Gamepad capture: at most one joystick event per tick.
    void pollPads(float dt);
    void nextController(g2d::GxObject* sender);
    void previousController(g2d::GxObject* sender);
    void selectBinding(g2d::GxObject* button);
    void resetBindings(g2d::GxObject* sender);

    // Action call-backs.
    void rebuildButtons();
    void enableMenus();
    void leave();
    void loopCloud(g2d::GxNode* cloud);
    void startArrowSway();

    int playerIndex() const { return player_; }
    int deviceKind() const { return kind_; }
    // The binding button of an input bit on the view shown, or null.
    g2d::GxMenuItemSprite* bindingButton(int32_t bit) const;
    g2d::GxMenuItemSprite* captureButton() const { return capture_; }
    // The text shown on a button (its tag-90 label), "" without one.
    static std::string buttonText(g2d::GxNode* button);
    g2d::GxMenuItemSprite* deviceIcon() const { return deviceIcon_; }
    g2d::GxLabelTTF* deviceLabel() const { return deviceLabel_; }
    g2d::GxMenuItemSprite* backTab() const { return backTab_; }
    g2d::GxMenuItemSprite* resetButton() const { return reset_; }
    g2d::GxMenuItemSprite* leftArrow() const { return leftArrow_; }
    g2d::GxMenuItemSprite* rightArrow() const { return rightArrow_; }

private:
    void switchController();
    void slideButtonsIn();
    void slideButtonsOut();
    void buildBindingButtons();
    void buildDeviceIcon();
    // A label of the text in the menu font, fitted to the node's unscaled size.
    g2d::GxLabelTTF* makeLabel(const std::string& text, g2d::GxNode* fitTo);
    // Replaces the button's tag-90 label by one with the text.
    void setButtonText(g2d::GxNode* button, const std::string& text);
    void showBinding(g2d::GxNode* button);
    void captureKey(int code);
    void capturePadButton(const SDL_Event& event);
    // A key's former holder moves to its default key, or to no key when that is taken.
    void moveDisplacedKey(int holderPlayer, int32_t holderBit);

    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    int player_ = 0;
    int32_t kind_ = 1;
    g2d::GxMenuItemSprite* capture_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxSprite* background_ = nullptr;
    g2d::GxNode* parent_ = nullptr;  // the background, or the layer without one
    g2d::GxSprite* plates_[kRows] = {};
    g2d::GxLabelTTF* nameLabels_[kRows] = {};
    g2d::GxMenuItemSprite* buttons_[kRows] = {};
    float rowY_[kRows] = {};
    g2d::GxSprite* footer_ = nullptr;
    g2d::GxLabelTTF* title_ = nullptr;
    g2d::GxMenuItemSprite* backTab_ = nullptr;
    g2d::GxMenuItemSprite* deviceIcon_ = nullptr;
    g2d::GxLabelTTF* deviceLabel_ = nullptr;
    g2d::GxMenuItemSprite* reset_ = nullptr;
    g2d::GxLabelTTF* resetLabel_ = nullptr;
    g2d::GxMenuItemSprite* leftArrow_ = nullptr;
    g2d::GxMenuItemSprite* rightArrow_ = nullptr;
    g2d::GxMenu* menuA_ = nullptr;
    g2d::GxMenu* bindingMenu_ = nullptr;
    g2d::GxMenu* arrowMenu_ = nullptr;
};
