// Calls the audio library hands to the main thread (the music player's end of play, which its
// streaming thread detects): queued from any thread, run in order when the main loop drains the
// queue once per tick.
#pragma once

#include <functional>

namespace Tonal {

void TNRunOnMainThread(std::function<void()> call);
// Runs the calls queued before this drain began; later ones wait for the next drain. Returns how
// many ran. Main thread only.
int TNDrainMainThreadQueue();

}  // namespace Tonal
