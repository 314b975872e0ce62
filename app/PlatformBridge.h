// The functions through which the game reaches the platform.
#pragma once

void PlatformBridgeResumeHook();
bool PlatformBridgeIsInBackground();
void PlatformBridgeSetInBackground(bool inBackground);
// From any thread: the rating prompt runs on the main thread; the call does not wait for it.
void PlatformBridgeShowRatingPrompt();
void PlatformBridgePauseHook();
