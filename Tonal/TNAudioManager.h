// The audio library's singleton: owns the effects engine and two long-audio channels (channel 0
// is the background music), picks the audio-session mode that decides whether music may play,
// and spreads mute and enable over all it owns. The audio session is absent on this platform:
// its requests change nothing and answer false, and no interruption is ever delivered.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tonal/AVAudioPlayer.h"
#include "Tonal/TNAudioInterruptProtocol.h"
#include "Tonal/TNLongAudioSource.h"

namespace Tonal {

class TNSoundEngine;

class TNAudioManager : public TNLongAudioSourceDelegate, public TNAudioInterruptProtocol, public AVAudioSessionDelegate {
public:
    // Created on first use, in the configured mode or 2; posts "kTNN_AudioManagerInitialised".
    static TNAudioManager* sharedManager();
    // 0 not created, 1 being created in the background, 2 created.
    static int sharedManagerState();
    static void configure(int mode);
    // Creates the manager on a thread of its own, once.
    static void initAsynchronously(int mode);
    // Joins a background creation, then destroys the manager with its threads, contexts and
    // device; the state is left as it is. Runs by itself at process exit (or return from main)
    // when nothing called it.
    static void end();

    ~TNAudioManager() override;
    TNAudioManager(const TNAudioManager&) = delete;
    TNAudioManager& operator=(const TNAudioManager&) = delete;

    TNSoundEngine* soundEngine() const { return soundEngine_.get(); }
    TNLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    const std::string& audioSessionCategory() const { return audioSessionCategory_; }
    int mode() const { return mode_; }

    void setMode(int mode);
    bool isOtherAudioPlaying();
    bool isDeviceMuted();
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);

    // Channels 0 and 1; null for any other index.
    TNLongAudioSource* audioSourceForChannel(int index);
    TNLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();

    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // Called on the main thread when the background music ends by itself.
    void setBackgroundMusicCompletionListener(const void* listener, std::function<void()> selector);
    void tnAudioSourceDidFinishPlaying(TNLongAudioSource* audioSource) override;

    // 0 nothing, 1 stop and resume later, 2 stop. With autoHandle the application notifications
    // ("UIApplicationWillResignActiveNotification" and the two others) are observed, once.
    void setResignBehavior(int resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void beginInterruption();
    void endInterruption();
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();

private:
    explicit TNAudioManager(int mode);

    std::unique_ptr<TNSoundEngine> soundEngine_;
    TNLongAudioSource* backgroundMusic_ = nullptr;
    std::vector<std::unique_ptr<TNLongAudioSource>> audioSourceChannels_;
    std::string audioSessionCategory_;
    bool audioWasPlayingAtStartup_ = false;
    int mode_ = 2;
    std::function<void()> backgroundMusicCompletionSelector_;
    const void* backgroundMusicCompletionListener_ = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int resignBehavior_ = 0;
};

}  // namespace Tonal
