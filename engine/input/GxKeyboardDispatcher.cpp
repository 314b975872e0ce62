/*
 * Turns one key event into a keyDown or keyUp call on every registered keyboard delegate, using
 * the shared dispatch walk.
 */
#include "engine/input/GxKeyboardDispatcher.h"

namespace g2d {

bool GxKeyboardDispatcher::dispatchKeyboardEvent(unsigned int keyCode, bool keyDown) {
    const int32_t code = static_cast<int32_t>(keyCode);
    return dispatch([code, keyDown](GxKeyboardDelegate* delegate) {
        if (keyDown)
            delegate->keyDown(code);
        else
            delegate->keyUp(code);
    });
}

}  // namespace g2d
