/*
 * Creates keypad handlers through the base class's shared create helper.
 */
#include "engine/input/GxKeypadHandler.h"

namespace g2d {

GxKeypadHandler* GxKeypadHandler::handlerWithDelegate(GxKeypadDelegate* delegate) {
    return create<GxKeypadHandler>(delegate);
}

}  // namespace g2d
