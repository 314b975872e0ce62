// The keypad dispatcher's record of one registered delegate, which it keeps alive.
#pragma once

#include "engine/input/GxDelegateHandler.h"
#include "engine/input/GxKeypadDelegate.h"

namespace g2d {

class GxKeypadHandler : public GxDelegateHandler<GxKeypadDelegate> {
public:
    // Autoreleased, or null when init fails.
    static GxKeypadHandler* handlerWithDelegate(GxKeypadDelegate* delegate);
};

}  // namespace g2d
