// The menus' background track and selection effects over the engine audio facade, with the music
// state that lets the game layer and the shell pause and resume the menu music. Main thread only.
#pragma once

#include <cstdint>

enum MusicState : int32_t { kMusicStopped = 0, kMusicPlaying = 1, kMusicPaused = 2 };

void playSoundEffect(const char* fileName);
void setSoundEffectsVolume(float volume);
void playMusic(const char* fileName);
void stopMusic();
void pauseMusic();
void resumeMusic();
void setMusicVolume(float volume);
MusicState getMusicState();

// The calls the functions above make on the engine audio facade. The program uses the facade
// itself; a test installs its own to see the calls.
class MenuAudio {
public:
    virtual ~MenuAudio() = default;
    virtual void playEffect(const char* fileName, bool loop) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void playBackgroundMusic(const char* fileName, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
};

// Null goes back to the engine audio facade; the music state is kept.
void setMenuAudio(MenuAudio* audio);

// The places that apply the "volume" setting (1 to 5, 6 = off), each with its own scale.
enum class VolumeScale {
    SettingsScreen,  // music and effects: level x 0.1
    SplashScreen,    // music and effects: level x 0.2
    SplashEmulated,  // emulated sound: level x 20
    GameSelect,      // music and effects: level / 10
    SequelGame,      // emulated sound before a sequel's game or intro, and the social menu: x 50
    FirstGame,       // emulated sound before the first game's game: x 3
};
// The volume a place applies for a level; level 6 gives 0 everywhere.
float volumeForLevel(int level, VolumeScale scale);
