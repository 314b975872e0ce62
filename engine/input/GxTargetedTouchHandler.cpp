/*
 * Builds targeted touch handlers, which add a swallow flag and an owned set of claimed touches to
 * the base handler. The touch dispatcher fills and empties that set while it walks touches. The
 * set exists only after a successful init, and it is released in the destructor.
 */
#include "engine/input/GxTargetedTouchHandler.h"

#include "engine/base/GxSet.h"

namespace g2d {

GxTargetedTouchHandler::GxTargetedTouchHandler() : m_bSwallowsTouches(false), m_pClaimedTouches(nullptr) {}

GxTargetedTouchHandler::~GxTargetedTouchHandler() {
    // The claimed touches go before the delegate (released by the base).
    if (m_pClaimedTouches) m_pClaimedTouches->release();
}

GxTargetedTouchHandler* GxTargetedTouchHandler::handlerWithDelegate(GxTouchDelegate* delegate, int priority,
                                                                   bool swallowsTouches) {
    GxTargetedTouchHandler* handler = new GxTargetedTouchHandler();
    if (!handler->initWithDelegate(delegate, priority, swallowsTouches)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool GxTargetedTouchHandler::initWithDelegate(GxTouchDelegate* delegate, int priority, bool swallowsTouches) {
    // When the base init fails, no claimed set is made and the swallow flag is left as it was.
    if (!GxTouchHandler::initWithDelegate(delegate, priority)) return false;
    // A second init replaces the set, so touches claimed before it are forgotten.
    if (m_pClaimedTouches) m_pClaimedTouches->release();
    m_pClaimedTouches = new GxSet();
    m_bSwallowsTouches = swallowsTouches;
    return true;
}

// This overrides the base init, so even a handler set up through the two-argument path gets a
// claimed set.
bool GxTargetedTouchHandler::initWithDelegate(GxTouchDelegate* delegate, int priority) {
    return initWithDelegate(delegate, priority, false);
}

}  // namespace g2d
