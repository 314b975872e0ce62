/*
 * Creates keyboard handlers through the base class's shared create helper.
 */
#include "engine/input/GxKeyboardHandler.h"

namespace g2d {

GxKeyboardHandler* GxKeyboardHandler::handlerWithDelegate(GxKeyboardDelegate* delegate) {
    return create<GxKeyboardHandler>(delegate);
}

}  // namespace g2d
