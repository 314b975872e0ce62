/*
 * Builds the handler records the touch dispatcher keeps: each pairs a delegate with a priority and
 * holds one reference on the delegate's GxObject base, taken in setDelegate and given back in the
 * destructor or when setDelegate swaps delegates.
 */
#include "engine/input/GxTouchHandler.h"

namespace g2d {

GxTouchHandler::GxTouchHandler() : m_pDelegate(nullptr), m_nPriority(0), m_nEnabledSelectors(0) {}

GxTouchHandler::~GxTouchHandler() {
    if (GxObject* object = objectOf(m_pDelegate)) object->release();
}

GxObject* GxTouchHandler::objectOf(GxTouchDelegate* delegate) { return dynamic_cast<GxObject*>(delegate); }

GxTouchHandler* GxTouchHandler::handlerWithDelegate(GxTouchDelegate* delegate, int priority) {
    GxTouchHandler* handler = new GxTouchHandler();
    if (!handler->initWithDelegate(delegate, priority)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool GxTouchHandler::initWithDelegate(GxTouchDelegate* delegate, int priority) {
    if (delegate && !objectOf(delegate)) return false;
    setDelegate(delegate);
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

void GxTouchHandler::setDelegate(GxTouchDelegate* delegate) {
    // Taking the new reference first means setting the same delegate again never drops its count
    // to zero between the two steps.
    if (GxObject* object = objectOf(delegate)) object->retain();
    if (GxObject* object = objectOf(m_pDelegate)) object->release();
    m_pDelegate = delegate;
}

}  // namespace g2d
