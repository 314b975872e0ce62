// A board's audio output: a ring of interleaved samples that the emulation thread fills once per
// frame from the board's sample generator and the audio device's thread drains.
#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>

#include "Emulator/runtime/RateAdapter.h"

template <typename T>
class AudioSystem {
public:
    // Writes count sample frames (count x channels samples) into the pointer.
    using Generator = std::function<void(int count, T* samples)>;

    AudioSystem();
    virtual ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool init(int sampleRate, int channels, int samplesPerFrame, Generator generator);
    void close();
    // Empties the ring, frees the sound files, pauses the output.
    void reset();
    // One frame of sound: with fill, as much as the ring can take (at most two frames' worth)
    // appended to the ring; without, exactly one frame generated and dropped. A frame-locked
    // output (below) generates exactly one frame's worth in both cases.
    void generate(bool fill);

    // Frame-locked output, after init: every frame generates exactly samples-per-frame sample
    // frames, and with fill they are stretched to sample rate / frameRate and steered on the
    // ring's level (RateAdapter), so the generator's work per frame never depends on the device.
    // False (nothing changed) for a rate that is not positive or an output not initialised.
    bool lockToFrameRate(float frameRate);
    float lockedFrameRate() const { return lockedFrameRate_; }

    // Channel, then pairs of (const char* path, int loop) ended by a null (or empty) path.
    virtual bool playFilesInChannel(int channel, ...) { return false; }
    virtual bool preloadFile(const char* path) { return false; }
    virtual void play();
    virtual void pause();

    // Ring access (write: the generating thread; read: the device thread). Counts in samples.
    void write(const T* samples, int count);
    int read(T* destination, int count);

    bool initialised() const { return initialised_.load(); }
    bool outputPaused() const { return outputPaused_.load(); }
    int capacity() const { return capacity_; }
    int buffered();

    // The front end's sound level (0 to 100) is read through this at the moment of use; the
    // runner installs its own (defaults to 100).
    static void setVolumeSource(int (*source)());
    static int volume();
    static int emulatedVolume(int level) { return level * 128 / 100; }
    static int channelVolume(int level) { return level * 128 / 500; }

protected:
    virtual bool openOutput() = 0;
    virtual void closeOutput() = 0;
    virtual void frameHook() = 0;
    virtual void resumeOutput() = 0;
    virtual void pauseOutput() = 0;
    virtual void freeChunks() = 0;

    int channels_ = 0;
    int sampleRate_ = 0;
    int samplesPerFrame_ = 0;
    int bytesPerSample_ = sizeof(T);
    int capacity_ = 0;
    T* ring_ = nullptr;
    T* generationBuffer_ = nullptr;
    Generator generator_;
    pthread_mutex_t ringMutex_;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    int buffered_ = 0;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> outputPaused_{true};
    // False when no device could be opened: the ring is then drained at the device's pace and
    // nobody hears a gap, so neither overruns nor underruns are said.
    std::atomic<bool> heard_{false};
    // An underrun is the ring running dry while the game still writes: the device, a second of
    // samples after the output (re)started (played_), read a sample (fed_), then found the ring
    // empty (dry_), and the game wrote again. A game that pauses or stops leaves the ring dry
    // without writing: no underrun.
    std::atomic<bool> fed_{false};
    std::atomic<bool> dry_{false};
    std::atomic<int> played_{0};  // samples read since the (re)start, up to a second's
    // Frame-locked output: 0 when the output fills as much as the ring takes.
    float lockedFrameRate_ = 0.0f;
    RateAdapter adapter_;
    int16_t* stretchBuffer_ = nullptr;  // capacity samples, allocated when locked

private:
    void releaseBuffers();
    static std::atomic<int (*)()> volumeSource_;
};

extern template class AudioSystem<short>;
