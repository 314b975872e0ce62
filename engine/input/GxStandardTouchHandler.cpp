/*
 * Builds a standard touch handler. When the base init fails, it is released and null is answered;
 * otherwise it is autoreleased and the caller must retain it.
 */
#include "engine/input/GxStandardTouchHandler.h"

namespace g2d {

GxStandardTouchHandler* GxStandardTouchHandler::handlerWithDelegate(GxTouchDelegate* delegate, int priority) {
    GxStandardTouchHandler* handler = new GxStandardTouchHandler();
    if (!handler->initWithDelegate(delegate, priority)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

}  // namespace g2d
