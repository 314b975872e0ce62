// Key presses and releases with the platform's virtual key code (for a modifier, the code of the
// modifier whose state changed).
#pragma once

#include <cstdint>

namespace g2d {

class GxKeyboardDelegate {
public:
    virtual ~GxKeyboardDelegate() {}
    virtual void keyDown(int32_t keyCode) {}
    virtual void keyUp(int32_t keyCode) {}
};

}  // namespace g2d
