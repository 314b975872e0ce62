// The operations of the key configuration that change bindings: choosing a binding button, the
// key and gamepad-button capture with its displacement rule, and the reset to the defaults.
#include <map>
#include <string>

#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/options/KeyConfiguration.h"
#include "game/services/InputMapping.h"
#include "game/services/SDLJoystickHandler.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// One joystick event off SDL's queue, never any other kind: the shell's pump leaves only those for
// the gamepad layer, and the window's events must stay for it. Only a button press can ever count
// here, so the stick, hat and release events queued behind it go at once: taken one a tick they
// pile up faster than they are read, fill SDL's queue and cost the window its keys and clicks.
bool takeOneJoystickEvent(SDL_Event* event) {
    const bool taken = takeJoystickEvents(event, 1) == 1;
    if (taken) dropJoystickEvents(SDL_JOYEVENTMASK & ~SDL_EVENTMASK(SDL_JOYBUTTONDOWN));
    return taken;
}

}  // namespace

void KeyConfiguration::setButtonText(GxNode* button, const std::string& text) {
    if (!button) return;
    button->removeChildByTag(kLabelTag, true);
    button->addChild(makeLabel(text, button), 11, kLabelTag);
}

void KeyConfiguration::showBinding(GxNode* button) {
    if (button) setButtonText(button, InputMapping::getInstance()->getBindingLabel(player_, kind_, button->getTag()));
}

void KeyConfiguration::selectBinding(GxObject* sender) {
    auto* button = dynamic_cast<GxMenuItemSprite*>(sender);
    if (!button) return;
    if (capture_) {
        GxMenuItemSprite* was = capture_;
        showBinding(was);
        capture_ = nullptr;
        if (was == button) return;  // a second click cancels
    }
    capture_ = button;
    const char* prompt = kind_ == InputDeviceKind::Pad ? "press_a_button_label" : "press_a_key_label";
    setButtonText(button, StringsLoader::getInstance()->getText(prompt));
}

void KeyConfiguration::handleKey(int code, bool pressed, bool fromReset) {
    if (!pressed) return;
    if (code == kGxKeyEscape && !fromReset) {
        if (capture_) {
            showBinding(capture_);
            capture_ = nullptr;
        } else {
            goBack(backTab_);
        }
        return;
    }
    if (kind_ != InputDeviceKind::Keyboard || !capture_) return;
    captureKey(code);
}

void KeyConfiguration::captureKey(int code) {
    InputMapping* mapping = InputMapping::getInstance();
    const std::string text = InputMapping::getKeyLabel(code);
    // A key without a name or a reserved key leaves the capture waiting.
    if (text == StringsLoader::getInstance()->getText("none_label") || !mapping->isAssignable(InputDeviceKind::Keyboard, code))
        return;
    const int32_t bit = capture_->getTag();
    setButtonText(capture_, text);
    int holderPlayer = -1;
    const int32_t holderBit = mapping->findKeyboardBinding(code, &holderPlayer);
    mapping->setBinding(player_, InputDeviceKind::Keyboard, bit, code);
    if (holderBit >= 0 && (holderBit != bit || holderPlayer != player_)) moveDisplacedKey(holderPlayer, holderBit);
    capture_ = nullptr;
}

void KeyConfiguration::moveDisplacedKey(int holderPlayer, int32_t holderBit) {
    InputMapping* mapping = InputMapping::getInstance();
    const int32_t fallback = InputMapping::getDefaultBindings()[holderPlayer][InputDeviceKind::Keyboard][holderBit];
    int unused = -1;
    const int32_t moved = mapping->findKeyboardBinding(fallback, &unused) < 0 ? fallback : kKeyNone;
    // The other player's bits and the bits without a row change silently.
    if (holderPlayer == player_)
        if (GxMenuItemSprite* shown = bindingButton(holderBit)) setButtonText(shown, InputMapping::getKeyLabel(moved));
    mapping->setBinding(holderPlayer, InputDeviceKind::Keyboard, holderBit, moved);
}

void KeyConfiguration::pollPads(float) {
    SDL_Event event;
    if (!takeOneJoystickEvent(&event)) return;
    const std::string idKey = "p" + std::to_string(player_ + 1) + "_joystickID";
    const int wanted = GxUserDefault::sharedUserDefault()->getIntegerForKey(idKey.c_str(), -1);
    if (event.type != SDL_JOYBUTTONDOWN || kind_ != InputDeviceKind::Pad || !capture_) return;
    // A chosen pad that is not open blocks the capture; -1 takes any pad.
    if (wanted != -1 && (!isJoystickOpen(wanted) || wanted != event.jbutton.which)) return;
    capturePadButton(event);
}

void KeyConfiguration::capturePadButton(const SDL_Event& event) {
    InputMapping* mapping = InputMapping::getInstance();
    const int32_t code = event.jbutton.button;
    const int32_t bit = capture_->getTag();
    setButtonText(capture_, InputMapping::getPadLabel(code));
    const int32_t holderBit = mapping->findPadBinding(player_, code);
    mapping->setBinding(player_, InputDeviceKind::Pad, bit, code);
    // Pad bindings stay within the player: the other player's pad is never touched.
    if (holderBit >= 0 && holderBit != bit) {
        const int32_t fallback = InputMapping::getDefaultBindings()[player_][InputDeviceKind::Pad][holderBit];
        const int32_t moved = mapping->findPadBinding(player_, fallback) < 0 ? fallback : kPadNone;
        if (GxMenuItemSprite* shown = bindingButton(holderBit)) setButtonText(shown, InputMapping::getPadLabel(moved));
        mapping->setBinding(player_, InputDeviceKind::Pad, holderBit, moved);
    }
    capture_ = nullptr;
}

void KeyConfiguration::resetBindings(GxObject*) {
    playSoundEffect("select_effect.wav");
    InputMapping* mapping = InputMapping::getInstance();
    if (kind_ == InputDeviceKind::Keyboard) {
        // Each default goes through the capture's rules, displacement included.
        const std::map<int32_t, int32_t> defaults =
            InputMapping::getDefaultBindings()[player_][InputDeviceKind::Keyboard];
        for (GxMenuItemSprite* button : buttons_) {
            if (!button) continue;
            // A capture the reset interrupts shows its binding again, whether or not its default
            // is taken.
            if (capture_ && capture_ != button) showBinding(capture_);
            capture_ = button;
            auto found = defaults.find(button->getTag());
            if (found != defaults.end()) handleKey(found->second, true, true);
        }
        if (capture_) showBinding(capture_);
    } else {
        mapping->resetToDefaults(player_, InputDeviceKind::Pad);
        for (GxMenuItemSprite* button : buttons_) showBinding(button);
    }
    capture_ = nullptr;
}
