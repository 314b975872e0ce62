/*
 * Plays the menu music and effects through a replaceable MenuAudio, which by default forwards each
 * call to the shared Tonal::SimpleAudioEngine, and tracks the music state itself. Pause acts only
 * from playing and resume only from paused, so repeated or out-of-order calls do nothing.
 * volumeForLevel turns a volume setting into the value each place applies.
 */
#include "game/services/MenuMusic.h"

#include "Tonal/SimpleAudioEngine.h"

namespace {

class FacadeAudio : public MenuAudio {
public:
    void playEffect(const char* f, bool loop) override { engine()->playEffect(f, loop); }
    void setEffectsVolume(float v) override { engine()->setEffectsVolume(v); }
    void playBackgroundMusic(const char* f, bool loop) override { engine()->playBackgroundMusic(f, loop); }
    void stopBackgroundMusic(bool release) override { engine()->stopBackgroundMusic(release); }
    void pauseBackgroundMusic() override { engine()->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { engine()->resumeBackgroundMusic(); }
    void setBackgroundMusicVolume(float v) override { engine()->setBackgroundMusicVolume(v); }

private:
    // Looked up at every call rather than kept, so the facade holds no engine pointer of its own.
    static Tonal::SimpleAudioEngine* engine() { return Tonal::SimpleAudioEngine::sharedEngine(); }
};

FacadeAudio g_facade;
MenuAudio* g_audio = &g_facade;
MusicState g_state = kMusicStopped;

// Null and "" are treated alike, so neither reaches the engine.
bool isEmpty(const char* name) { return !name || !*name; }

}  // namespace

void setMenuAudio(MenuAudio* audio) { g_audio = audio ? audio : &g_facade; }

MusicState getMusicState() { return g_state; }

void playSoundEffect(const char* fileName) {
    if (!isEmpty(fileName)) g_audio->playEffect(fileName, false);
}

void setSoundEffectsVolume(float volume) { g_audio->setEffectsVolume(volume); }

void playMusic(const char* fileName) {
    if (isEmpty(fileName)) return;
    g_audio->playBackgroundMusic(fileName, true);
    // The state becomes playing whatever it was, so a new track started while paused counts as
    // playing.
    g_state = kMusicPlaying;
}

void stopMusic() {
    g_audio->stopBackgroundMusic(false);
    g_state = kMusicStopped;
}

void pauseMusic() {
    // A second pause, or a pause while stopped, leaves both the engine and the state alone.
    if (g_state != kMusicPlaying) return;
    g_audio->pauseBackgroundMusic();
    g_state = kMusicPaused;
}

void resumeMusic() {
    if (g_state != kMusicPaused) return;
    g_audio->resumeBackgroundMusic();
    g_state = kMusicPlaying;
}

void setMusicVolume(float volume) { g_audio->setBackgroundMusicVolume(volume); }

float volumeForLevel(int level, VolumeScale scale) {
    // Off is checked before the scale. For level 3, SettingsScreen gives 0.3 and SequelGame gives
    // 150.
    if (level == 6) return 0.0f;
    switch (scale) {
    case VolumeScale::SettingsScreen:
        return float(level) * 0.1f;
    case VolumeScale::SplashScreen:
        return float(level) * 0.2f;
    case VolumeScale::SplashEmulated:
        return float(level) * 20.0f;
    case VolumeScale::GameSelect:
        return float(level) / 10.0f;
    case VolumeScale::SequelGame:
        return float(level) * 50.0f;
    case VolumeScale::FirstGame:
        return float(level) * 3.0f;
    }
    // Reached only for a scale value outside the listed ones.
    return 0.0f;
}
