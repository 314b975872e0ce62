// The handler of a delegate that receives whole touch sets.
#pragma once

#include "engine/input/GxTouchHandler.h"

namespace g2d {

class GxStandardTouchHandler : public GxTouchHandler {
public:
    // Autoreleased, or null when init fails.
    static GxStandardTouchHandler* handlerWithDelegate(GxTouchDelegate* delegate, int priority);
};

}  // namespace g2d
