// The system sound the music player plays through: one decoded file streamed to an OpenAL source
// in the music's own context (so the effects' listener gain never scales it), fed by a thread of
// its own. Calls made on the caller's thread switch to the music context only for that thread
// and only for the call, so the context that was current stays current. The end of play is
// reported on the main thread, through the library's main-thread queue.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tonal/TNSoundFile.h"

namespace Tonal {

class TNSystemSound {
public:
    // Null when the file or data cannot be opened or decoded (or is of a kind soundKindKnown
    // refuses), has more than two channels, or no output device can be had.
    static std::unique_ptr<TNSystemSound> soundWithContentsOfFile(const std::string& path);
    static std::unique_ptr<TNSystemSound> soundWithData(const std::vector<uint8_t>& data);
    ~TNSystemSound();
    TNSystemSound(const TNSystemSound&) = delete;
    TNSystemSound& operator=(const TNSystemSound&) = delete;

    // Called on the main thread when the sound ends by itself (never after stop or destruction).
    void setDidFinishPlaying(std::function<void(bool finished)> callback);

    // Starts a stopped sound from its current position; false when playing or paused.
    bool play();
    // Continues a paused sound; false otherwise.
    bool resume();
    bool pause();
    // Stops and goes back to the start.
    bool stop();
    bool isPlaying();
    void setVolume(float volume);
    float volume();
    // A looping sound starts again from the beginning each time it ends.
    void setLoops(bool loops);
    bool loops();
    void setCurrentTime(double seconds);
    double currentTime();
    double duration();

private:
    enum class State { Stopped, Playing, Paused };
    static constexpr int kBuffers = 4;
    // About 0.75 s queued at 44100 Hz: the feeding thread may be held up that long without a gap.
    static constexpr int kChunkFrames = 8192;

    struct Span {
        int64_t start = 0;
        int frames = 0;
    };

    TNSystemSound() = default;
    bool open(const std::string* path, const std::vector<uint8_t>* data);
    void feederMain();
    // The following run under mutex_ with the music context current on the calling thread.
    void service();
    bool queueOneChunk();
    void prime();
    void unqueueAll();
    void seekDecoder(int64_t frame);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread feeder_;
    bool quit_ = false;
    bool kick_ = false;

    SNDFILE* file_ = nullptr;  // disk_'s decoder, or one reading memory_
    SF_INFO info_{};
    std::unique_ptr<TNSoundFile> disk_;  // the file a sound made from a file reads
    std::shared_ptr<void> memory_;  // the bytes a sound made from data reads
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    ALuint buffers_[kBuffers] = {};
    ALuint freeBuffers_[kBuffers] = {};
    int freeCount_ = 0;
    Span spans_[kBuffers];
    int spanHead_ = 0, spanCount_ = 0;
    std::vector<short> chunk_;
    int64_t decodePos_ = 0;
    bool eof_ = false;
    bool loops_ = false;
    float volume_ = 1.0f;
    State state_ = State::Stopped;

    std::function<void(bool)> didFinish_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tonal
