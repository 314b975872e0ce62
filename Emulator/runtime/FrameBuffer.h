// The double-buffered screen image between the emulation thread (which fills one buffer per
// frame) and the game layer (which uploads the newest complete one). Each buffer has its own
// mutex; no code holds both.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/base/GxLog.h"

template <typename T>
class FrameBuffer {
public:
    explicit FrameBuffer(int scale) : scale_(scale) {
        pthread_mutex_init(&mutex_[0], nullptr);
        pthread_mutex_init(&mutex_[1], nullptr);
    }
    virtual ~FrameBuffer() {
        close();
        pthread_mutex_destroy(&mutex_[0]);
        pthread_mutex_destroy(&mutex_[1]);
    }
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Allocates both buffers of width x height pixels of 2 x scale bytes (contents undefined).
    void init(int width, int height) {
        g2d::debugLog("FrameBuffer::init(%d,%d)\n", width, height);
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        size_t bytes = size_t(width) * size_t(height) * size_t(scale_) * 2;
        for (int i = 0; i < 2; ++i) {
            pthread_mutex_lock(&mutex_[i]);
            std::free(buffer_[i]);
            buffer_[i] = static_cast<T*>(std::malloc(bytes ? bytes : 1));
            pthread_mutex_unlock(&mutex_[i]);
        }
        width_ = width;
        height_ = height;
        lockedIndex_ = 0;
        writeIndex_.store(0);
        readIndex_.store(0);
        initialised_ = true;
    }

    void reset() {
        if (!initialised_) {
            std::puts("FrameBuffer not initialized !");
            return;
        }
        g2d::debugLog("FrameBuffer::reset");
        readIndex_.store(0);
        writeIndex_.store(0);
        lockedIndex_ = 0;
    }

    void close() {
        g2d::debugLog("FrameBuffer::close");
        if (!initialised_) return;
        for (int i = 0; i < 2; ++i) {
            pthread_mutex_lock(&mutex_[i]);
            std::free(buffer_[i]);
            buffer_[i] = nullptr;
            pthread_mutex_unlock(&mutex_[i]);
        }
        width_ = 0;
        height_ = 0;
        lockedIndex_ = 0;
        writeIndex_.store(0);
        initialised_ = false;
    }

    // Writer side (emulation thread): lock the write buffer, fill it, unlock, publish.
    T* lockWriteBuffer() {
        int i = writeIndex_.load();
        pthread_mutex_lock(&mutex_[i]);
        return buffer_[i];
    }
    void unlockWriteBuffer() { pthread_mutex_unlock(&mutex_[writeIndex_.load()]); }
    // The filled buffer becomes the newest; the writer moves to the other one.
    void publish() {
        int w = writeIndex_.load();
        readIndex_.store(w);
        writeIndex_.store((w & 1) ^ 1);
    }

    // Reader side (main thread). Every lock is followed by unlockReadBuffer, also when the pixels
    // are null; the unlock uses the index the lock took, whatever the writer did meanwhile.
    T* lockReadBuffer() {
        lockedIndex_ = readIndex_.load();
        pthread_mutex_lock(&mutex_[lockedIndex_]);
        return buffer_[lockedIndex_];
    }
    void unlockReadBuffer() { pthread_mutex_unlock(&mutex_[lockedIndex_]); }

    bool isInitialised() const { return initialised_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getScale() const { return scale_; }
    int getReadIndex() const { return readIndex_.load(); }
    int getWriteIndex() const { return writeIndex_.load(); }
    int getLockedIndex() const { return lockedIndex_; }

private:
    T* buffer_[2] = {nullptr, nullptr};
    pthread_mutex_t mutex_[2];
    int lockedIndex_ = 0;
    std::atomic<int> writeIndex_{0};
    std::atomic<int> readIndex_{0};
    int width_ = 0;
    int height_ = 0;
    bool initialised_ = false;
    int scale_ = 1;
};
