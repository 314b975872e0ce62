/*
 * Ties each text-input delegate's lifetime to the shared dispatcher's list and sends its attach
 * and detach requests there, where both sides must consent.
 */
#include "engine/input/GxIMEDelegate.h"

#include "engine/input/GxIMEDispatcher.h"

namespace g2d {

GxIMEDelegate::GxIMEDelegate() { GxIMEDispatcher::sharedDispatcher()->addDelegate(this); }

GxIMEDelegate::~GxIMEDelegate() { GxIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool GxIMEDelegate::attachWithIME() { return GxIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool GxIMEDelegate::detachWithIME() { return GxIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

}  // namespace g2d
