// Passes key presses and releases, with the platform's virtual key code, to its delegates in the
// order they were added; no delegate can consume a key or stop the others. The GL view calls it;
// the director owns the one dispatcher.
#pragma once

#include "engine/input/GxDelegateDispatcher.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/input/GxKeyboardHandler.h"

namespace g2d {

class GxKeyboardDispatcher : public GxDelegateDispatcher<GxKeyboardHandler, GxKeyboardDelegate> {
public:
    GxKeyboardDispatcher() {}

    // keyDown when keyDown is true, else keyUp; the code is passed on uninterpreted. Answers
    // true, or false when dispatch is off and nobody was called.
    bool dispatchKeyboardEvent(unsigned int keyCode, bool keyDown);
};

}  // namespace g2d
