/*
 * The effects engine over OpenAL. It has its own context on the shared device, a fixed table of
 * sources and a growable table of buffers indexed by sound id. Sources are split into groups.
 * playSound picks a free source in a group round-robin, binds the loaded buffer to it and plays
 * it. A TNSoundSource handle locks its source so that group allocation skips it until the handle
 * is released. Buffer loads, lookups and plays share a recursive mutex, so background loaders can
 * fill buffers while sounds play. If OpenAL fails to start, functioning_ stays false and the calls
 * that check it do nothing or refuse.
 */
#include "Tonal/TNSoundEngine.h"

#include <cstdlib>
#include <new>

#include "Tonal/TNAsynchBufferLoader.h"
#include "Tonal/TNAudioFileReader.h"
#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNOpenALDevice.h"
#include "Tonal/TNSoundSource.h"
#include "Tonal/TNUtilities.h"

namespace Tonal {

namespace {

// Shared by every engine in the process; meant to be set before an engine starts. The first start
// without a set rate fixes it at 44100.
bool g_mixerRateSet = false;
float g_mixerRate = 0.0f;

// The buffer table starts with 64 slots and grows in steps of 16 when a sound id beyond it is
// loaded.
constexpr int kInitialBufferTotal = 64;
constexpr int kBufferGrowth = 16;

}  // namespace

void TNSoundEngine::setMixerSampleRate(float rate) {
    g_mixerRateSet = true;
    g_mixerRate = rate;
}

TNSoundEngine::TNSoundEngine() {
    asynchLoadProgress_ = 0.0f;
    bufferTotal_ = kInitialBufferTotal;
    // The table is sized before OpenAL starts, because _initOpenAL names every slot.
    buffers_.resize(size_t(bufferTotal_));
    if (_initOpenAL()) {
        int sizes[1] = {sourceTotal_};
        // Until defineSourceGroups is called, all sources form a single group 0, so playSound
        // works at once.
        _setUpSourceGroups(sizes, 1);
        functioning_ = true;
        // The listener's starting gain becomes the pre-mute gain, so the first mute and unmute
        // round-trip restores it.
        alGetListenerf(AL_GAIN, &preMuteGain_);
        mute_ = false;
        enabled_ = true;
        _testGetGain();
    } else {
        functioning_ = false;
    }
}

TNSoundEngine::~TNSoundEngine() {
    // Background loads use the engine until they end.
    for (auto& loader : loaders_) loader->join();
    loaders_.clear();
    // Each handle still alive is told the engine is going before its sources are deleted.
    for (TNSoundSource* handle : liveHandles_) handle->_engineGone();
    liveHandles_.clear();
    if (!functioning_) return;
    // Teardown works on the engine's own sources and buffers, whichever context is current now.
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(context_);
    stopAllSounds();
    _freeSourceGroups();
    for (int i = 0; i < sourceTotal_; ++i) {
        alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &sources_[i].sourceId);
        lastErrorCode_ = alGetError();
    }
    for (BufferInfo& b : buffers_)
        if (b.bufferId) alDeleteBuffers(1, &b.bufferId);
    buffers_.clear();
    // The context about to be destroyed must not stay current. If it was the current one, none is
    // left current; otherwise the earlier context is restored.
    alcMakeContextCurrent(previous == context_ ? nullptr : previous);
    alcDestroyContext(context_);
    context_ = nullptr;
    // Lowers the shared device count; the device closes only when the music player has also let it
    // go.
    TNOpenALDevice::release(device_);
    device_ = nullptr;
}

bool TNSoundEngine::_initOpenAL() {
    context_ = nullptr;
    if (!g_mixerRateSet) {
        g_mixerRate = 44100.0f;
        g_mixerRateSet = true;
    }
    // The mixer rate is set before the device opens.
    TNSetMixerOutputRate(g_mixerRate);
    device_ = TNOpenALDevice::acquire();
    if (!device_) return false;
    context_ = alcCreateContext(device_, nullptr);
    if (!context_) {
        // A context failure hands the device back, so the shared count stays right.
        TNOpenALDevice::release(device_);
        device_ = nullptr;
        return false;
    }
    // The context is made current first, because buffer and source generation act on the current
    // context.
    alcMakeContextCurrent(context_);
    _generateBuffers(0, bufferTotal_ - 1);
    _generateSources();
    // Clears any error left by generation, so later checks see only their own calls.
    alGetError();
    return true;
}

// Generates sources one at a time up to kTNMaxSources, stopping at the first error. sourceTotal_
// therefore ends as the number the implementation gave, and the slots past it are marked unusable.
void TNSoundEngine::_generateSources() {
    sourceTotal_ = 0;
    alGetError();
    while (sourceTotal_ < kTNMaxSources) {
        SourceInfo& s = sources_[sourceTotal_];
        alGenSources(1, &s.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            s.usable = false;
            break;
        }
        alSourcei(s.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) break;
        s.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kTNMaxSources; ++i) sources_[i].usable = false;
}

// Names every slot from startIndex to endIndex inclusive. A slot whose generation failed gets
// state 2, and the others get 0. States are 0 empty, 1 loaded, 2 failed.
void TNSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    if (buffers_.empty()) return;
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        BufferInfo& b = buffers_[size_t(i)];
        alGenBuffers(1, &b.bufferId);
        b.bufferData = nullptr;
        b.bufferState = alGetError() != AL_NO_ERROR ? 2 : 0;
    }
}

// Writes 0 and then 0.7 to source 0 and reads the gain back. getGainWorks_ is true only when
// exactly 0.7 comes back.
void TNSoundEngine::_testGetGain() {
    if (sourceTotal_ < 1) return;
    ALuint s = sources_[0].sourceId;
    alSourcef(s, AL_GAIN, 0.0f);
    alSourcef(s, AL_GAIN, 0.7f);
    float read = 0.0f;
    alGetSourcef(s, AL_GAIN, &read);
    getGainWorks_ = read == 0.7f;
}

// Each status packs a source index and a lock bit as index·2 + lock, and groups take consecutive
// sources. Example: sizes {4, 2} give group 0 the statuses 0, 2, 4, 6 (sources 0 to 3) and group 1
// the statuses 8, 10 (sources 4 and 5). The groups are built aside and moved in at the end, so a
// failed allocation leaves sourceGroups_ untouched by this call.
bool TNSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    std::vector<SourceGroup> groups;
    try {
        groups.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        return false;
    }
    int base = 0;
    for (int i = 0; i < total; ++i) {
        SourceGroup& g = groups[size_t(i)];
        g.totalSources = definitions[i];
        g.sourceStatuses.resize(size_t(definitions[i] > 0 ? definitions[i] : 0));
        for (int j = 0; j < g.totalSources; ++j) g.sourceStatuses[size_t(j)] = (base + j) * 2;
        base += g.totalSources;
    }
    sourceGroups_ = std::move(groups);
    return true;
}

void TNSoundEngine::_freeSourceGroups() { sourceGroups_.clear(); }

void TNSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    if (!sourceGroups_.empty()) {
        // Every sound is stopped before the old layout and its lock bits are dropped.
        stopAllSounds();
        _freeSourceGroups();
    }
    _setUpSourceGroups(definitions, total);
}

void TNSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    if (!functioning_ || !sourceGroupDefinitions || total < 1) return;
    // Groups index the fixed source table: sizes that do not fit it are refused.
    long sum = 0;
    for (int i = 0; i < total; ++i) {
        // Example with 32 sources: {16, 8, 8} is accepted, {16, 17} is refused because 33 > 32,
        // and {0, 4} is refused because of the zero.
        if (sourceGroupDefinitions[i] < 1) return;
        sum += sourceGroupDefinitions[i];
        if (sum > sourceTotal_) return;
    }
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

void TNSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions) {
    defineSourceGroups(sourceGroupDefinitions.data(), int(sourceGroupDefinitions.size()));
}

void TNSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (!validGroup(sourceGroupId)) return;
    sourceGroups_[size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void TNSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!validGroup(sourceGroupId)) return;
    sourceGroups_[size_t(sourceGroupId)].enabled = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool TNSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (!validGroup(sourceGroupId)) return false;
    return sourceGroups_[size_t(sourceGroupId)].enabled;
}

void TNSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || !validGroup(sourceGroupId)) return;
    for (int status : sourceGroups_[size_t(sourceGroupId)].sourceStatuses)
        alSourceStop(sources_[status >> 1].sourceId);
    alGetError();
}

// Round-robin search from startIndex. The first unlocked source is taken; in a non-interruptible
// group it must also not be playing. startIndex then moves just past the chosen source. Example: 3
// sources, startIndex 1, source at 1 locked: slot 1 is skipped, slot 2 is taken, and startIndex
// wraps to 0. After a full lap with nothing free, the result is kTNSoundNoSource.
int TNSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (!validGroup(sourceGroupId)) return int(kTNSoundNoSource);
    SourceGroup& g = sourceGroups_[size_t(sourceGroupId)];
    if (g.totalSources < 1) return int(kTNSoundNoSource);
    g.currentIndex = g.startIndex;
    for (;;) {
        int status = g.sourceStatuses[size_t(g.currentIndex)];
        bool chosen = false;
        int sourceIndex = status >> 1;
        // Bit 0 is the lock bit set by _lockSource for a source held by a handle.
        if (!(status & 1)) {
            if (!g.nonInterruptible) {
                chosen = true;
            } else {
                ALint state = 0;
                alGetSourcei(sources_[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
                chosen = state != AL_PLAYING;
            }
        }
        if (chosen) {
            g.startIndex = g.currentIndex + 1;
            if (g.startIndex >= g.totalSources) g.startIndex = 0;
            return sourceIndex;
        }
        if (++g.currentIndex >= g.totalSources) g.currentIndex = 0;
        if (g.currentIndex == g.startIndex) {
            if (g.startIndex >= g.totalSources) g.startIndex = 0;
            return int(kTNSoundNoSource);
        }
    }
}

// Sets or clears the lock bit of the first status that names this source, searching every group.
void TNSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (SourceGroup& g : sourceGroups_)
        for (int& status : g.sourceStatuses)
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
}

// On success returns the OpenAL source name. Returns kTNSoundRefused for a disabled or
// non-functioning engine or an id whose buffer is not loaded, and kTNSoundNoSource for an unknown
// group, no free source or a failed play.
ALuint TNSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    if (!enabled_ || !functioning_) return kTNSoundRefused;
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    // Only a slot in state 1 (loaded) can be played.
    if (soundId < 0 || soundId >= bufferTotal_ || buffers_[size_t(soundId)].bufferState != 1) return kTNSoundRefused;
    if (!validGroup(sourceGroupId)) return kTNSoundNoSource;
    if (sourceGroups_[size_t(sourceGroupId)].enabled) return kTNSoundRefused;
    int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == int(kTNSoundNoSource)) return kTNSoundNoSource;

    ALuint source = sources_[index].sourceId;
    ALuint buffer = buffers_[size_t(soundId)].bufferId;
    alGetError();
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A playing source is stopped before its buffer is changed.
    if (state == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the source's x position; y and z stay at 0.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the set-up calls are cleared, so the check below sees only the play's own error.
    alGetError();
    alSourcePlay(source);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // The bound buffer is recorded so that unloadBuffer can detach it from this source.
        sources_[index].attachedBufferId = buffer;
        return source;
    }
    // A failure with no current context is reported to observers as kTNN_BadAlContext.
    if (!alcGetCurrentContext()) TNNotificationCenter::defaultCenter().postNotification(kTNN_BadAlContext);
    return kTNSoundNoSource;
}

bool TNSoundEngine::_resizeBuffers(int increment) {
    size_t newTotal = size_t(bufferTotal_) + size_t(increment);
    try {
        buffers_.resize(newTotal);
    } catch (const std::bad_alloc&) {
        // On allocation failure the table is set back to its old size and bufferTotal_ is
        // unchanged.
        buffers_.resize(size_t(bufferTotal_));
        return false;
    }
    int oldTotal = bufferTotal_;
    bufferTotal_ = int(newTotal);
    // Only the new slots get names; the existing ones keep theirs.
    _generateBuffers(oldTotal, bufferTotal_ - 1);
    return true;
}

bool TNSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= bufferTotal_) {
        long increment = 0;
        while (soundId >= bufferTotal_ + increment) increment += kBufferGrowth;
        // The growth is refused when the new total would pass the int range.
        if (increment > 0x7FFFFFFF - bufferTotal_ || !_resizeBuffers(int(increment))) return false;
    }
    BufferInfo& b = buffers_[size_t(soundId)];
    if (!soundData) {
        // No data, such as a file that could not be read, marks the slot as failed.
        b.bufferState = 2;
        return false;
    }
    // A slot that is loaded or failed is first reset to empty with a fresh name.
    if (b.bufferState != 0 && !unloadBuffer(soundId)) return false;
    alGetError();
    alBufferData(b.bufferId, format, soundData, size, freq);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        b.bufferState = 2;
        return false;
    }
    b.format = format;
    b.sizeInBytes = size;
    b.frequencyInHertz = freq;
    b.bufferState = 1;
    return true;
}

bool TNSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    std::string path = TNUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    uint32_t size = 0, format = 0;
    int32_t freq = 0;
    void* data = TNReadAudioFileToPCM(path.c_str(), &size, &format, &freq);
    bool ok = loadBufferFromData(soundId, data, ALenum(format), ALsizei(size), ALsizei(freq));
    // The decoded PCM is freed right after, since alBufferData copies it into the buffer.
    std::free(data);
    return ok;
}

// Detaches the buffer from every source still bound to it, then deletes and regenerates its OpenAL
// name, which returns the slot to state 0 ready for another load. A failed delete or regenerate
// marks the slot 2.
bool TNSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= bufferTotal_) return false;
    BufferInfo& b = buffers_[size_t(soundId)];
    if (b.bufferId != 0) {
        for (int i = 0; i < sourceTotal_; ++i) {
            if (sources_[i].attachedBufferId != b.bufferId) continue;
            alSourceStop(sources_[i].sourceId);
            alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
            ALenum err = alGetError();
            if (err == AL_NO_ERROR)
                sources_[i].attachedBufferId = 0;
            else
                lastErrorCode_ = err;
        }
    }
    alDeleteBuffers(1, &b.bufferId);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        b.bufferState = 2;
        return false;
    }
    alGenBuffers(1, &b.bufferId);
    err = alGetError();
    if (err != AL_NO_ERROR) {
        lastErrorCode_ = err;
        b.bufferState = 2;
        return false;
    }
    b.bufferState = 0;
    return true;
}

void TNSoundEngine::loadBuffersAsynchronously(const std::vector<TNBufferLoadRequest>& loadRequests) {
    // The loader is kept in loaders_ so the destructor can join it. Progress restarts at 0 for
    // each new batch.
    std::lock_guard<std::mutex> lock(engineLock_);
    asynchLoadProgress_ = 0.0f;
    auto loader = std::make_shared<TNAsynchBufferLoader>(loadRequests, this);
    loaders_.push_back(loader);
    loader->start();
}

bool TNSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    return soundId >= 0 && soundId < bufferTotal_ && buffers_[size_t(soundId)].bufferState == 1;
}

float TNSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    if (!validateBufferId(soundId)) return -1.0f;
    const BufferInfo& b = buffers_[size_t(soundId)];
    float factor = 0.0f;
    // The factor turns bytes into frames: 1 byte per mono 8-bit frame, 2 per mono 16-bit or stereo
    // 8-bit, 4 per stereo 16-bit. An unknown format gives 0 seconds.
    switch (b.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16: factor = 0.5f; break;
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: factor = 0.0f; break;
    }
    if (b.frequencyInHertz == 0) return 0.0f;
    // Example: 88200 bytes of mono 16-bit at 44100 Hz gives 88200 / 44100 · 0.5 = 1 second.
    return float(b.sizeInBytes) / float(b.frequencyInHertz) * factor;
}

ALsizei TNSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    // -1 when the id is not loaded.
    return validateBufferId(soundId) ? buffers_[size_t(soundId)].sizeInBytes : -1;
}

ALsizei TNSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    return validateBufferId(soundId) ? buffers_[size_t(soundId)].frequencyInHertz : -1;
}

void TNSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

void TNSoundEngine::pauseSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourcePause(sourceId);
    alGetError();
}

void TNSoundEngine::resumeSound(ALuint sourceId) {
    if (!functioning_) return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is restarted; a stopped or playing one is left as it is.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
    alGetError();
}

void TNSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(sources_[i].sourceId);
    alGetError();
}

void TNSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) pauseSound(sources_[i].sourceId);
    alGetError();
}

void TNSoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) resumeSound(sources_[i].sourceId);
    alGetError();
}

float TNSoundEngine::masterGain() {
    // While muted, the stored pre-mute gain is reported, not the listener's 0.
    if (mute_ || !functioning_) return preMuteGain_;
    float gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void TNSoundEngine::setMasterGain(float newGainValue) {
    if (mute_ || !functioning_) {
        // While muted, the value waits in preMuteGain_. Example: mute, set 0.5, unmute, and the
        // listener goes to 0.5.
        preMuteGain_ = newGainValue;
        return;
    }
    alListenerf(AL_GAIN, newGainValue);
}

void TNSoundEngine::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        // The live gain is saved before zeroing, so that unmuting restores it.
        if (functioning_) alGetListenerf(AL_GAIN, &preMuteGain_);
        mute_ = true;
        if (functioning_) alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        if (functioning_) alListenerf(AL_GAIN, preMuteGain_);
    }
}

void TNSoundEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Disabling stops every source; playSound refuses until the engine is enabled again.
    if (!enabled_) stopAllSounds();
}

ALuint TNSoundEngine::sourceNameAtIndex(int sourceIndex) const {
    // 0 for an index outside the generated sources.
    if (sourceIndex < 0 || sourceIndex >= sourceTotal_) return 0;
    return sources_[sourceIndex].sourceId;
}

// Takes a free source from the group and wraps it in a tracked handle. The source is locked so
// group allocation skips it for the handle's life. The handle starts at pitch 1, pan 0, gain 1 and
// not looping. Returns null when the engine is not functioning, no source is free or the buffer
// cannot be bound.
std::unique_ptr<TNSoundSource> TNSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == int(kTNSoundNoSource)) return nullptr;
    auto handle = std::make_unique<TNSoundSource>(sources_[index].sourceId, index, this);
    liveHandles_.insert(handle.get());
    _lockSource(index, true);
    if (!_soundSourceAttachToBuffer(handle.get(), soundId)) return nullptr;  // the handle's end unlocks
    handle->setPitch(1.0f);
    handle->setPan(0.0f);
    handle->setGain(1.0f);
    handle->setLooping(false);
    return handle;
}

bool TNSoundEngine::_soundSourceAttachToBuffer(TNSoundSource* soundSource, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(mutexBufferLoad_);
    // Only the id's range is checked here, not whether the slot is loaded.
    if (soundId < 0 || soundId >= bufferTotal_) return false;
    ALuint source = soundSource->sourceId();
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(source);
    alGetError();
    ALuint buffer = buffers_[size_t(soundId)].bufferId;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    if (alGetError() != AL_NO_ERROR) return false;
    // The buffer is recorded against the source so that unloadBuffer can detach it later.
    sources_[soundSource->sourceIndex()].attachedBufferId = buffer;
    // The handle learns its id without binding the buffer a second time.
    soundSource->_setSoundIdWithoutAttaching(soundId);
    return true;
}

void TNSoundEngine::_soundSourcePreRelease(TNSoundSource* soundSource) {
    // Unlocks the source for group allocation and stops tracking the handle, so the destructor
    // will not signal it.
    _lockSource(soundSource->sourceIndex(), false);
    liveHandles_.erase(soundSource);
}

}  // namespace Tonal
