// A small program the Tonal tests run in a child process to see how the audio library leaves a
// process: through its shutdown and exit, or through a plain return from main.
//   TonalExitProbe shutdown <state> <music.wav> <delay-ms>
//       brings the music into <state> (playing, paused, stopped, never-played, never-created),
//       waits <delay-ms>, calls the shutdown and then exit(0); "twice" plays and calls the
//       shutdown twice, "no-shutdown" plays and calls exit(0) alone.
//   TonalExitProbe async-return [wait]
//       starts the background creation and returns from main, at once or after it finished.
//   TonalExitProbe async-once
//       the background creation runs once: a second request with another mode changes nothing.
//       Exits 0 when it holds, 3 when it does not.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Tonal/SimpleAudioEngine.h"
#include "Tonal/TNAudioManager.h"

using namespace Tonal;

namespace {

int shutdown(const std::string& state, const char* music, int delayMs) {
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    if (state != "never-created") {
        audio->setBackgroundMusicVolume(0.8f);
        if (state != "never-played") audio->playBackgroundMusic(music, true);
        if (state == "paused") audio->pauseBackgroundMusic();
        if (state == "stopped") audio->stopBackgroundMusic();
        audio->playEffect(music);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (state != "no-shutdown") SimpleAudioEngine::end();
    if (state == "twice") SimpleAudioEngine::end();
    std::exit(0);
}

bool waitForCreation() {
    for (int i = 0; i < 2000; ++i) {
        if (TNAudioManager::sharedManagerState() == 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "shutdown" && argc > 4) return shutdown(argv[2], argv[3], std::atoi(argv[4]));
    if (what == "async-return") {
        TNAudioManager::initAsynchronously(2);
        if (argc > 2 && std::strcmp(argv[2], "wait") == 0 && !waitForCreation()) return 4;
        return 0;
    }
    if (what == "async-once") {
        TNAudioManager::initAsynchronously(3);
        if (!waitForCreation()) return 4;
        TNAudioManager::initAsynchronously(0);
        return TNAudioManager::sharedManager()->mode() == 3 ? 0 : 3;
    }
    std::fprintf(stderr, "usage: TonalExitProbe shutdown|async-return|async-once ...\n");
    return 2;
}
