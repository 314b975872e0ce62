// The game's one entry point to audio: one background-music track and short effects by resource
// name. Names are resolved through the engine's file utilities and forwarded to the platform
// object, which ties the audio manager, its sound engine and a buffer manager together. Effects
// play on source group 0; a sound id is the OpenAL source the effect started on, 0xFEEDBAB when
// nothing played and 0xFEEDFAC when no source was free or the play failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Tonal/TNAudioInterruptProtocol.h"
#include "Tonal/TypeInfo.h"

namespace Tonal {

class TNAudioManager;
class TNBufferManager;
class TNSoundEngine;
class TNSoundSource;

class SimpleAudioEngine final : public TypeInfo {
public:
    static SimpleAudioEngine* sharedEngine();
    // The library's shutdown: stops the music, joins its feeder thread and any background
    // creation or loading, and closes every OpenAL context and the device. Safe from the main
    // thread at any time and more than once; a later call to the facade starts afresh. It also
    // runs by itself at process exit when nothing called it.
    static void end();

    void preloadBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic(const char* pszFilePath, bool bLoop = false);
    // The argument is ignored.
    void stopBackgroundMusic(bool bReleaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    // Clamped to 0..1 (a NaN becomes 1).
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* pszFilePath, bool bLoop = false);
    void stopEffect(unsigned int nSoundId);
    void pauseEffect(unsigned int nSoundId);
    void resumeEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const char* pszFilePath);
    void unloadEffect(const char* pszFilePath);

    // Fold of the class's type name, computed on every call.
    uint32_t getClassTypeInfo() override;
};

namespace platform {

// The platform object behind the facade; created on the first forwarded call.
class SimpleAudioEngine : public TNAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();
    // The objects the platform object works with; null before it exists.
    static TNAudioManager* audioManager();
    static TNSoundEngine* soundEngine();
    static TNBufferManager* bufferManager();

    ~SimpleAudioEngine() override;

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void playBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    uint32_t playEffect(const std::string& filePath, bool loop);
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);
    std::unique_ptr<TNSoundSource> soundSourceForFile(const std::string& filePath);

private:
    SimpleAudioEngine();
    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace platform

}  // namespace Tonal
