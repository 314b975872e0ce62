// The input dispatchers the director creates and owns. Their delivery (touch, keypad, keyboard)
// arrives with the platform input layer, which replaces these declarations; until then they are
// plain engine objects, so the director's ownership rules already apply to them.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxTouchDispatcher : public GxObject {
public:
    bool init() { return true; }
};

class GxKeypadDispatcher : public GxObject {};

class GxKeyboardDispatcher : public GxObject {};

}  // namespace g2d
