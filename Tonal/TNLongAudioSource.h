// One long sound (music): a file played through an AVAudioPlayer, with its own stored volume,
// mute, enable, pause and loop state. Loading the same path again rewinds the player it has;
// another path replaces the player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Tonal/AVAudioPlayer.h"
#include "Tonal/TNAudioInterruptProtocol.h"

namespace Tonal {

class TNLongAudioSource;

// Receives events from a long-audio source. Both methods default to doing nothing, so a delegate
// overrides only what it needs.
class TNLongAudioSourceDelegate {
public:
    virtual ~TNLongAudioSourceDelegate() = default;
    // Passed on from the player's end-of-play callback.
    virtual void tnAudioSourceDidFinishPlaying(TNLongAudioSource* audioSource) {}
    // Called after load opens a new path without error; a rewind of the same path does not call
    // it.
    virtual void tnAudioSourceFileDidChange(TNLongAudioSource* audioSource) {}
};

class TNLongAudioSource : public AVAudioPlayerDelegate, public TNAudioInterruptProtocol {
public:
    TNLongAudioSource() = default;
    ~TNLongAudioSource() override = default;
    // Not copyable: load registers this object's address as its player's delegate.
    TNLongAudioSource(const TNLongAudioSource&) = delete;
    TNLongAudioSource& operator=(const TNLongAudioSource&) = delete;

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void rewind();
    void resume();
    bool isPlaying();
    void setVolume(float newVolume);
    float volume() const { return volume_; }
    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    void setNumberOfLoops(int64_t loops);
    int64_t numberOfLoops() const { return numberOfLoops_; }

    void audioPlayerDidFinishPlaying(AVAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AVAudioPlayer* player) override {}
    void audioPlayerEndInterruption(AVAudioPlayer* player) override;

    AVAudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    TNLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(TNLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    // Marks the source as the background channel; only then is the will-play query consulted when
    // an interruption ends.
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool value) { backgroundMusic_ = value; }
    bool paused() const { return paused_; }
    // Cleared by play; set only through setSystemPaused.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool value) { systemPaused_ = value; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }
    int state() const { return state_; }

    // Consulted when the player's interruption ends on the background channel.
    void setWillPlayBackgroundMusicQuery(bool (*query)(void*), void* owner) {
        willPlayQuery_ = query;
        willPlayOwner_ = owner;
    }

private:
    // Owned player; null until load creates one.
    std::unique_ptr<AVAudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    // Loop count kept on the source so it survives a change of player.
    int64_t numberOfLoops_ = 0;
    // The wanted volume, kept while muted so that unmuting restores it.
    float volume_ = 1.0f;
    TNLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    // Set by pause; cleared by play, stop, rewind and resume.
    bool paused_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0.0;
    int state_ = 0;  // 0 unloaded, 1 loaded
    // Called with willPlayOwner_ as its argument; a false answer keeps the background player
    // stopped after an interruption.
    bool (*willPlayQuery_)(void*) = nullptr;
    void* willPlayOwner_ = nullptr;
};

}  // namespace Tonal
