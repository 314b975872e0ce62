// The SDL_mixer back end of the audio output: the ring is pulled through SDL_mixer's music hook,
// and whole sound files play on ten channels with per-channel queues (an intro, then its loop).
#pragma once

#include <SDL/SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Emulator/runtime/AudioSystem.h"

template <typename T>
class AudioSystemSDLMixer : public AudioSystem<T> {
public:
    AudioSystemSDLMixer() = default;
    ~AudioSystemSDLMixer() override;

    // Sample frames the device asks for at a time, whatever the channel count: the ring holds
    // 4096 sample frames, so a stereo period of 4096 frames could never be met in full.
    static constexpr int kDeviceFrames = 2048;

    bool playFilesInChannel(int channel, ...) override;
    bool preloadFile(const char* path) override;

    static void musicHook(void* userData, Uint8* stream, int length);
    static void haltChannel(int channel);

    // True when the device opened; otherwise the ring is drained at the device's pace by a
    // thread of ours and the sound is discarded.
    bool deviceOpen() const { return deviceOpen_.load(); }

    // Inspection of the process-wide queues and cache (under the audio lock).
    static int queueLength(int channel);  // -1 when the channel has no queue
    static Mix_Chunk* cachedChunk(const char* path);
    // Every chunk this back end frees goes through this (tests watch it).
    static void (*freeChunk)(Mix_Chunk* chunk);

protected:
    bool openOutput() override;
    void closeOutput() override;
    void frameHook() override {}
    void resumeOutput() override;
    void pauseOutput() override;
    void freeChunks() override;

private:
    void serviceLoop();
    void startService(bool drain);
    void stopService();

    T* hookBuffer_ = nullptr;
    int hookBufferSamples_ = 0;
    std::atomic<bool> deviceOpen_{false};
    std::thread service_;
    bool serviceStop_ = false;
    bool drain_ = false;
};

extern template class AudioSystemSDLMixer<short>;
