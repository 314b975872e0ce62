/*
 * Keeps the game's background flag and hands the rating prompt to the main thread; the pause and
 * resume hooks do nothing here.
 */
#include "app/PlatformBridge.h"

#include "app/RootViewController.h"
#include "platform/MainThreadQueue.h"

namespace {
bool s_inBackground = false;
}

void PlatformBridgeResumeHook() {}

bool PlatformBridgeIsInBackground() { return s_inBackground; }

void PlatformBridgeSetInBackground(bool inBackground) { s_inBackground = inBackground; }

void PlatformBridgeShowRatingPrompt() {
    vy::runOnMainThread([] { RootViewController::sharedInstance()->rateThisApp(); });
}

void PlatformBridgePauseHook() {}
