// The keyboard dispatcher's record of one registered delegate, which it keeps alive.
#pragma once

#include "engine/input/GxDelegateHandler.h"
#include "engine/input/GxKeyboardDelegate.h"

namespace g2d {

class GxKeyboardHandler : public GxDelegateHandler<GxKeyboardDelegate> {
public:
    // Autoreleased, or null when init fails.
    static GxKeyboardHandler* handlerWithDelegate(GxKeyboardDelegate* delegate);
};

}  // namespace g2d
