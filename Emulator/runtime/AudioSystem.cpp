/*
 * Moves interleaved samples from an emulation thread to a device thread through a ring guarded by
 * ringMutex_. generate() has the generator produce a frame and write() appends it, while read()
 * drains the ring from the device side and pads with silence when it is empty. init() must come
 * first: it closes any earlier output, allocates a ring of channels × 4096 samples and opens the
 * device through the derived class. lockToFrameRate() makes generate() produce a fixed frame that
 * the RateAdapter stretches. The fed_, dry_ and played_ flags decide whether an empty ring counts
 * as an underrun, and reset(), pause() and releaseBuffers() clear them.
 */
#include "Emulator/runtime/AudioSystem.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include "engine/base/GxLog.h"
#include "log/Log.h"

namespace {
int fullVolume() { return 100; }
}  // namespace

template <typename T>
std::atomic<int (*)()> AudioSystem<T>::volumeSource_{fullVolume};

template <typename T>
void AudioSystem<T>::setVolumeSource(int (*source)()) {
    // A null source restores the default, so volume() never calls through a null pointer.
    volumeSource_.store(source ? source : fullVolume);
}

template <typename T>
int AudioSystem<T>::volume() {
    return volumeSource_.load()();
}

template <typename T>
AudioSystem<T>::AudioSystem() {
    pthread_mutex_init(&ringMutex_, nullptr);
}

template <typename T>
AudioSystem<T>::~AudioSystem() {
    // The device is closed by the derived destructor; only the buffers are left here.
    g2d::debugLog("AudioSystem::close\n");
    // releaseBuffers locks ringMutex_, so it has to run before the mutex is destroyed.
    releaseBuffers();
    initialised_ = false;
    pthread_mutex_destroy(&ringMutex_);
}

template <typename T>
void AudioSystem<T>::releaseBuffers() {
    pthread_mutex_lock(&ringMutex_);
    delete[] ring_;
    ring_ = nullptr;
    delete[] generationBuffer_;
    generationBuffer_ = nullptr;
    delete[] stretchBuffer_;
    stretchBuffer_ = nullptr;
    lockedFrameRate_ = 0.0f;
    writeIndex_ = readIndex_ = buffered_ = 0;
    fed_ = dry_ = false;
    played_ = 0;
    pthread_mutex_unlock(&ringMutex_);
}

template <typename T>
bool AudioSystem<T>::init(int sampleRate, int channels, int samplesPerFrame, Generator generator) {
    g2d::debugLog("AudioSystem::init\n");
    // Closing first frees the ring and device of an earlier init, since close() only acts when
    // initialised.
    close();
    if (channels < 1) channels = 1;
    sampleRate_ = sampleRate;
    channels_ = channels;
    samplesPerFrame_ = samplesPerFrame;
    generator_ = std::move(generator);
    pthread_mutex_lock(&ringMutex_);
    // Example: 2 channels give 8192 samples, which is 4096 sample frames, zero-initialised by the
    // trailing ().
    capacity_ = channels * 4096;
    ring_ = new T[capacity_]();
    writeIndex_ = readIndex_ = buffered_ = 0;
    fed_ = dry_ = false;
    played_ = 0;
    pthread_mutex_unlock(&ringMutex_);
    initialised_ = true;
    // init reports success even when no device opens; heard_ only silences the overrun and
    // underrun warnings.
    heard_ = openOutput();
    return true;
}

template <typename T>
void AudioSystem<T>::close() {
    g2d::debugLog("AudioSystem::close\n");
    if (!initialised_) return;
    closeOutput();
    heard_ = false;
    releaseBuffers();
    initialised_ = false;
}

template <typename T>
void AudioSystem<T>::reset() {
    if (!initialised_) {
        printf("AudioSystem not initialized !\n");
        return;
    }
    g2d::debugLog("AudioSystem::reset\n");
    pthread_mutex_lock(&ringMutex_);
    writeIndex_ = readIndex_ = buffered_ = 0;
    fed_ = dry_ = false;
    played_ = 0;
    pthread_mutex_unlock(&ringMutex_);
    // freeChunks and pause run after the lock is released.
    freeChunks();
    pause();
}

template <typename T>
void AudioSystem<T>::play() {
    if (!initialised_) {
        printf("AudioSystem not initialized !\n");
        return;
    }
    if (outputPaused_) {
        g2d::debugLog("AudioSystem::play\n");
        resumeOutput();
        outputPaused_ = false;
    }
}

template <typename T>
void AudioSystem<T>::pause() {
    if (!initialised_) {
        printf("AudioSystem not initialized !\n");
        return;
    }
    if (!outputPaused_) {
        g2d::debugLog("AudioSystem::pause\n");
        pauseOutput();
        outputPaused_ = true;
    }
    // Cleared even when already paused, so the next second of reads after play() cannot be taken
    // for an underrun.
    fed_ = dry_ = false;
    played_ = 0;
}

template <typename T>
int AudioSystem<T>::buffered() {
    pthread_mutex_lock(&ringMutex_);
    int b = buffered_;
    pthread_mutex_unlock(&ringMutex_);
    return b;
}

template <typename T>
bool AudioSystem<T>::lockToFrameRate(float frameRate) {
    // Only the int16_t instance can lock, because the stretch buffer is int16_t. The negated test
    // also rejects NaN.
    if (!std::is_same<T, int16_t>::value || !initialised_ || !(frameRate > 0.0f) || sampleRate_ <= 0) return false;
    pthread_mutex_lock(&ringMutex_);
    if (!stretchBuffer_) stretchBuffer_ = new int16_t[capacity_]();
    pthread_mutex_unlock(&ringMutex_);
    // The level seen before a frame's write swings by a device period with the phase of the
    // device's reads, and the write adds a frame's worth on top: steered to the middle of what is
    // left, it has as much margin against running dry as against overflowing.
    const double perFrame = double(sampleRate_) / double(frameRate);
    // Example: 48000 Hz at 60 fps gives perFrame 800; with capacity 8192 and 2 channels, (4095 −
    // 800) / 2 truncates to 1647 sample frames.
    const int target = int((double(capacity_ / channels_ - 1) - perFrame) / 2.0);
    adapter_.configure(channels_, perFrame, target);
    lockedFrameRate_ = frameRate;
    return true;
}

template <typename T>
void AudioSystem<T>::generate(bool fill) {
    if (!initialised_) {
        printf("AudioSystem not initialized !\n");
        return;
    }
    // Allocated once, lazily, holding one second of samples (a single frame if the rate is not
    // positive).
    if (!generationBuffer_) generationBuffer_ = new T[(size_t)channels_ * (sampleRate_ > 0 ? sampleRate_ : 1)]();
    if constexpr (std::is_same<T, int16_t>::value) {
        if (lockedFrameRate_ > 0.0f && stretchBuffer_) {
            int n = samplesPerFrame_ < sampleRate_ ? samplesPerFrame_ : sampleRate_;
            if (n < 0) n = 0;
            if (generator_) generator_(n, generationBuffer_);
            if (fill) {
                int level = buffered();
                // Room in sample frames, less one so the write index never lands on the read
                // index, which would read as empty. Example: capacity 8192, level 8190, 2 channels
                // gives 0.
                int room = (capacity_ - level) / channels_ - 1;
                int out = adapter_.process(generationBuffer_, n, level / channels_, stretchBuffer_, room);
                write(stretchBuffer_, out * channels_);
            }
            if (!outputPaused_) frameHook();
            return;
        }
    }
    int n;
    if (fill) {
        // Example: capacity 8192, 1000 buffered, 2 channels gives 3595 frames, then capped at two
        // frames' worth, such as 1600 for 800 per frame.
        n = (capacity_ - buffered()) / channels_ - 1;
        if (n > 2 * samplesPerFrame_) n = 2 * samplesPerFrame_;
    } else {
        // Generated but not written, so the generator still advances one frame.
        n = samplesPerFrame_;
    }
    if (n < 0) {
        // Cannot happen while the writer keeps one frame free; refuse the frame rather than end.
        std::puts("negative number of samples");
        return;
    }
    if (n > sampleRate_) n = sampleRate_;  // the generation buffer holds one second
    if (generator_) generator_(n, generationBuffer_);
    if (fill) write(generationBuffer_, n * channels_);
    if (!outputPaused_) frameHook();
}

template <typename T>
void AudioSystem<T>::write(const T* samples, int count) {
    pthread_mutex_lock(&ringMutex_);
    if (!ring_ || count <= 0) {
        pthread_mutex_unlock(&ringMutex_);
        return;
    }
    if (count > capacity_) count = capacity_;
    const int oldWrite = writeIndex_;
    int newWrite;
    // A write ending exactly at capacity takes the wrapping branch: the second copy is empty and
    // newWrite becomes 0.
    if (oldWrite + count < capacity_) {
        std::memcpy(ring_ + oldWrite, samples, sizeof(T) * (size_t)count);
        newWrite = oldWrite + count;
    } else {
        int first = capacity_ - oldWrite;
        std::memcpy(ring_ + oldWrite, samples, sizeof(T) * (size_t)first);
        std::memcpy(ring_, samples + first, sizeof(T) * (size_t)(count - first));
        newWrite = oldWrite + count - capacity_;
    }
    // An overrun is flagged when the read index lies strictly between the old and new write
    // positions.
    const bool overrun = oldWrite < readIndex_ && readIndex_ < newWrite;
    writeIndex_ = newWrite;
    buffered_ += count;
    // exchange clears dry_, so one dry spell is reported at most once.
    const bool underrun = dry_.exchange(false);
    pthread_mutex_unlock(&ringMutex_);
    // Said outside the ring's lock, which the device thread waits on; only where a device plays.
    if (overrun && heard_) vy::log::warning("sound buffer overrun");
    if (underrun && heard_) vy::log::warning("sound buffer underrun");
}

template <typename T>
int AudioSystem<T>::read(T* destination, int count) {
    if (count <= 0) return 0;
    pthread_mutex_lock(&ringMutex_);
    // Emptiness is tested under the mutex too: the writer may be moving the write index.
    if (!ring_ || writeIndex_ == readIndex_) {
        // The first second after a (re)start fills the device's own buffers: a ring found empty
        // then is the start, not an underrun.
        if (fed_.exchange(false) && played_.load() >= sampleRate_ * channels_) dry_ = true;
        pthread_mutex_unlock(&ringMutex_);
        // Returns half the request as silence. Example: a request for 512 yields 256 zeroed
        // samples.
        int half = count / 2;
        if (half > 0) std::memset(destination, 0, sizeof(T) * (size_t)half);
        return half;
    }
    fed_ = true;
    // The two indices are unequal here, so available is at least 1.
    int available = readIndex_ < writeIndex_ ? writeIndex_ - readIndex_ : capacity_ - readIndex_ + writeIndex_;
    if (count > available) count = available;
    if (played_.load() < sampleRate_ * channels_) played_ += count;
    if (readIndex_ + count < capacity_) {
        std::memcpy(destination, ring_ + readIndex_, sizeof(T) * (size_t)count);
    } else {
        int first = capacity_ - readIndex_;
        std::memcpy(destination, ring_ + readIndex_, sizeof(T) * (size_t)first);
        std::memcpy(destination + first, ring_, sizeof(T) * (size_t)(count - first));
    }
    // Wraps the read index. Example: 8000 + 400 with capacity 8192 gives 208.
    readIndex_ = (readIndex_ + count) % capacity_;
    buffered_ -= count;
    pthread_mutex_unlock(&ringMutex_);
    return count;
}

// Only the short instance is compiled here, matching the extern template in the header.
template class AudioSystem<short>;
