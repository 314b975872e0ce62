// The media player the long-audio sources play their files through, over one TNSystemSound. A
// file that cannot be opened still gives a player, one without a sound: it plays nothing and
// answers false or 0. Also the audio session, which is absent here (sharedInstance is null), and
// the session property query, which fills nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tonal/TNSystemSound.h"

namespace Tonal {

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer* player, bool successfully) {}
    virtual void audioPlayerBeginInterruption(AVAudioPlayer* player) {}
    virtual void audioPlayerEndInterruption(AVAudioPlayer* player) {}
};

class AVAudioPlayer {
public:
    // The error out-parameter is never written.
    static std::unique_ptr<AVAudioPlayer> initWithContentsOfURL(const std::string& path, int* outError);
    static std::unique_ptr<AVAudioPlayer> initWithData(const std::vector<uint8_t>& data, int* outError);
    ~AVAudioPlayer() = default;
    AVAudioPlayer(const AVAudioPlayer&) = delete;
    AVAudioPlayer& operator=(const AVAudioPlayer&) = delete;

    // The sound's end of play, passed on to the delegate.
    void soundDidFinishPlaying(bool finished);

    bool play();
    void pause();
    void stop();
    bool isPlaying();
    void setVolume(float volume);
    float volume();
    // Negative loops without end; 0 or more plays once.
    void setNumberOfLoops(int64_t loops);
    int64_t numberOfLoops();
    void setCurrentTime(double seconds);
    double currentTime();
    double duration();
    bool prepareToPlay() { return true; }
    // Answers true and starts nothing.
    bool playAtTime(double time) { return true; }
    void setMeteringEnabled(bool enabled) {}
    bool isMeteringEnabled() { return false; }
    void updateMeters() {}
    float peakPowerForChannel(uint64_t channel) { return 0.0f; }
    float averagePowerForChannel(uint64_t channel) { return 0.0f; }

    AVAudioPlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(AVAudioPlayerDelegate* delegate) { delegate_ = delegate; }
    uint64_t numberOfChannels() const { return numberOfChannels_; }
    float pan() const { return pan_; }
    // Stored only; the sound is not panned.
    void setPan(float pan) { pan_ = pan; }
    double deviceCurrentTime() const { return deviceCurrentTime_; }
    // Never set: empty for a player from a file and from data alike.
    const std::string& url() const { return url_; }
    const std::vector<uint8_t>* data() const { return nullptr; }

    bool hasSound() const { return player_ != nullptr; }

private:
    AVAudioPlayer() = default;
    void adopt(std::unique_ptr<TNSystemSound> sound);

    AVAudioPlayerDelegate* delegate_ = nullptr;
    uint64_t numberOfChannels_ = 0;
    float pan_ = 0.0f;
    double deviceCurrentTime_ = 0.0;
    std::string url_;
    std::unique_ptr<TNSystemSound> player_;
};

class AVAudioSessionDelegate {
public:
    virtual ~AVAudioSessionDelegate() = default;
};

class AVAudioSession {
public:
    // No session on this platform.
    static AVAudioSession* sharedInstance() { return nullptr; }
    bool setActive(bool active, int* outError) { return true; }
    bool setActive(bool active, uint32_t flags, int* outError) { return true; }
    bool setCategory(const std::string& category, int* outError) { return true; }
    bool setPreferredHardwareSampleRate(double rate, int* outError) { return true; }
    bool setPreferredIOBufferDuration(double duration, int* outError) { return true; }
    AVAudioSessionDelegate* delegate() const { return delegate_; }
    void setDelegate(AVAudioSessionDelegate* delegate) { delegate_ = delegate; }

private:
    AVAudioSessionDelegate* delegate_ = nullptr;
};

// Answers 0 and writes neither the size nor the value.
int32_t TNGetAudioSessionProperty(uint32_t propertyId, uint32_t* ioDataSize, void* outData);

}  // namespace Tonal
