// The effects engine: one OpenAL context on the shared output device, a fixed pool of at most 32
// sources split into source groups, and a table of buffers (64 entries, growing by 16) filled
// from sound files or PCM in memory. A play takes the next source of its group in rotation; the
// master gain is the context's listener gain. Handles (TNSoundSource) withdraw single sources
// from rotation while they live.
//
// Play results: the OpenAL source name; kTNSoundRefused (0xFEEDBAB) when nothing was played
// (disabled, not functioning, buffer not loaded, group silenced); kTNSoundNoSource (0xFEEDFAC)
// when no source was free, the group id is outside the table, or OpenAL failed.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Tonal/TNAudioInterruptProtocol.h"

namespace Tonal {

class TNSoundSource;
class TNBufferLoadRequest;

constexpr ALuint kTNSoundRefused = 0xFEEDBAB;
constexpr ALuint kTNSoundNoSource = 0xFEEDFAC;
constexpr int kTNMaxSources = 32;

class TNSoundEngine : public TNAudioInterruptProtocol {
public:
    // Used by engines created afterwards.
    static void setMixerSampleRate(float rate);

    TNSoundEngine();
    ~TNSoundEngine() override;
    TNSoundEngine(const TNSoundEngine&) = delete;
    TNSoundEngine& operator=(const TNSoundEngine&) = delete;

    // Buffers.
    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);
    // Loads the requests in order on a thread of its own; progress in asynchLoadProgress, then
    // "kTNN_AsynchLoadComplete" posted from that thread.
    void loadBuffersAsynchronously(const std::vector<TNBufferLoadRequest>& loadRequests);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    int bufferTotal() const { return bufferTotal_; }

    // Source groups: consecutive runs of source indices, group 0 first. A definition whose sizes
    // are not all at least 1 or add up to more than sourceTotal is refused and the groups stay.
    void defineSourceGroups(const int* sourceGroupDefinitions, int total);
    void defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    int sourceGroupTotal() const { return int(sourceGroups_.size()); }
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // true silences the group (and stops it); false lets it play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // The group's silenced flag; false for a group outside the table.
    bool sourceGroupEnabled(int sourceGroupId);
    void stopSourceGroup(int sourceGroupId);

    // Playing.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // A handle on the group's next source with the buffer attached; null when none.
    std::unique_ptr<TNSoundSource> soundSourceForSound(int soundId, int sourceGroupId);

    // Gain and state.
    float masterGain();
    void setMasterGain(float newGainValue);
    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    ALCcontext* openALContext() const { return context_; }
    ALenum lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }

    // The OpenAL source name at a source index; 0 outside the usable sources.
    ALuint sourceNameAtIndex(int sourceIndex) const;

    // Steps the handles use.
    bool _soundSourceAttachToBuffer(TNSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(TNSoundSource* soundSource);

private:
    struct BufferInfo {
        ALuint bufferId = 0;
        int bufferState = 0;  // 0 empty, 1 loaded, 2 failed
        void* bufferData = nullptr;
        ALenum format = 0;
        ALsizei sizeInBytes = 0;
        ALsizei frequencyInHertz = 0;
    };
    struct SourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool enabled = false;  // the silenced flag
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses;  // source index * 2, plus 1 while locked by a handle
    };

    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    void _testGetGain();
    bool _setUpSourceGroups(const int* definitions, int total);
    void _redefineSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    bool _resizeBuffers(int increment);
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);
    bool validGroup(int sourceGroupId) const {
        return sourceGroupId >= 0 && sourceGroupId < int(sourceGroups_.size());
    }

    std::vector<BufferInfo> buffers_;
    SourceInfo sources_[kTNMaxSources];
    std::vector<SourceGroup> sourceGroups_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    float preMuteGain_ = 1.0f;
    // Held while a buffer is filled or the table grows, and for every look at the table, since
    // background loading may grow it.
    std::recursive_mutex mutexBufferLoad_;
    std::mutex engineLock_;
    bool mute_ = false;
    bool enabled_ = true;
    ALenum lastErrorCode_ = AL_NO_ERROR;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int bufferTotal_ = 0;
    std::set<TNSoundSource*> liveHandles_;
    std::vector<std::shared_ptr<class TNAsynchBufferLoader>> loaders_;
};

}  // namespace Tonal
