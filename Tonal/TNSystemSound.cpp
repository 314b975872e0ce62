/*
 * Streams one decoded sound, read by libsndfile from a file or from bytes in memory, through four
 * OpenAL buffers queued in turn on a single source. The source lives in a context that all system
 * sounds share; the first acquire creates it and the last release destroys it. Once open has made
 * everything, a feeder thread wakes every 20 ms, or when kicked, to reclaim played buffers, refill
 * them and restart a stalled source. The public calls and the feeder share all state under mutex_,
 * and a ring of spans records where each queued buffer starts in the file.
 */
#include "Tonal/TNSystemSound.h"

#include <chrono>
#include <cstring>

#include "platform/MainThreadQueue.h"
#include "Tonal/TNOpenALDevice.h"
#include "Tonal/TNUtilities.h"

namespace Tonal {

namespace {

// The music's context on the shared device, made by the first sound and destroyed with the last.
std::mutex g_contextMutex;
ALCdevice* g_musicDevice = nullptr;
ALCcontext* g_musicContext = nullptr;
int g_contextUsers = 0;

using SetThreadContextFn = ALCboolean (*)(ALCcontext*);
using GetThreadContextFn = ALCcontext* (*)();

SetThreadContextFn setThreadContext() {
    static SetThreadContextFn fn = reinterpret_cast<SetThreadContextFn>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return fn;
}

GetThreadContextFn getThreadContext() {
    static GetThreadContextFn fn = reinterpret_cast<GetThreadContextFn>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    return fn;
}

// On any failure no user is counted, so a caller that got null must not call releaseMusicContext.
ALCcontext* acquireMusicContext() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // Without thread contexts the music could only be reached by changing the process-wide one.
    if (!setThreadContext() || !getThreadContext()) return nullptr;
    if (!g_musicContext) {
        g_musicDevice = TNOpenALDevice::acquire();
        if (!g_musicDevice) return nullptr;
        g_musicContext = alcCreateContext(g_musicDevice, nullptr);
        if (!g_musicContext) {
            TNOpenALDevice::release(g_musicDevice);
            g_musicDevice = nullptr;
            return nullptr;
        }
    }
    ++g_contextUsers;
    return g_musicContext;
}

void releaseMusicContext() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // A release with no user left is ignored, so the count never goes negative; only the release
    // that takes it from 1 to 0 tears down.
    if (g_contextUsers == 0 || --g_contextUsers > 0) return;
    alcDestroyContext(g_musicContext);
    g_musicContext = nullptr;
    TNOpenALDevice::release(g_musicDevice);
    g_musicDevice = nullptr;
}

// The music context, current on this thread for the scope's life; the thread's earlier one after.
class MusicScope {
public:
    // The thread's previous context is read before the switch and restored by the destructor, so
    // other threads are not affected.
    explicit MusicScope(ALCcontext* context) : previous_(getThreadContext()()) { setThreadContext()(context); }
    ~MusicScope() { setThreadContext()(previous_); }
    MusicScope(const MusicScope&) = delete;
    MusicScope& operator=(const MusicScope&) = delete;

private:
    ALCcontext* previous_;
};

struct MemoryIo {
    static sf_count_t length(void* user) { return sf_count_t(file(user).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        auto& f = file(user);
        // On 1000 bytes at pos 200, seek(-300, SEEK_CUR) gives -100 and fails with pos unchanged,
        // while seek(0, SEEK_END) moves to 1000.
        sf_count_t base = whence == SEEK_CUR ? f.pos : whence == SEEK_END ? sf_count_t(f.bytes.size()) : 0;
        sf_count_t to = base + offset;
        if (to < 0 || to > sf_count_t(f.bytes.size())) return -1;
        f.pos = to;
        return f.pos;
    }
    static sf_count_t read(void* ptr, sf_count_t count, void* user) {
        auto& f = file(user);
        // At pos 900 of 1000, a request for 256 copies 100; the next read returns 0, which the
        // decoder takes as the end.
        sf_count_t left = sf_count_t(f.bytes.size()) - f.pos;
        if (count > left) count = left;
        if (count <= 0) return 0;
        std::memcpy(ptr, f.bytes.data() + f.pos, size_t(count));
        f.pos += count;
        return count;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return file(user).pos; }
    struct File {
        std::vector<uint8_t> bytes;
        sf_count_t pos;
    };
    static File& file(void* user) { return *static_cast<File*>(user); }
};

}  // namespace

std::unique_ptr<TNSystemSound> TNSystemSound::soundWithContentsOfFile(const std::string& path) {
    std::unique_ptr<TNSystemSound> sound(new TNSystemSound());
    // On failure the unique_ptr destroys the half-opened sound, and the destructor frees whatever
    // open had made.
    if (!sound->open(&path, nullptr)) return nullptr;
    return sound;
}

std::unique_ptr<TNSystemSound> TNSystemSound::soundWithData(const std::vector<uint8_t>& data) {
    std::unique_ptr<TNSystemSound> sound(new TNSystemSound());
    if (!sound->open(nullptr, &data)) return nullptr;
    return sound;
}

bool TNSystemSound::open(const std::string* path, const std::vector<uint8_t>* data) {
    if (path) {
        std::string reason;
        disk_ = TNSoundFile::open(*path, &reason);
        if (!disk_) {
            TNUtilities::reportUnusableSoundFile(*path, reason);
            return false;
        }
        file_ = disk_->handle();
        info_ = disk_->info();
    } else {
        auto mem = std::make_shared<MemoryIo::File>();
        // The caller's bytes are copied, and memory_ keeps the copy alive as long as the decoder
        // that reads it.
        mem->bytes = *data;
        mem->pos = 0;
        // Refused before the decoder sees it, as a file's bytes are (see soundKindKnown); told by
        // the copy the decoder reads.
        if (!soundKindKnown(mem->bytes.data(), mem->bytes.size())) return false;
        static SF_VIRTUAL_IO io = {MemoryIo::length, MemoryIo::seek, MemoryIo::read, MemoryIo::write, MemoryIo::tell};
        file_ = sf_open_virtual(&io, SFM_READ, &info_, mem.get());
        memory_ = mem;
    }
    // A sound made from data has no file name to report.
    if (!file_) return false;
    // Only mono and stereo have a 16-bit OpenAL format in queueOneChunk.
    if (info_.channels < 1 || info_.channels > 2) {
        if (path) TNUtilities::reportUnusableSoundFile(*path, TNUtilities::channelCountReason(info_.channels));
        return false;
    }
    if (info_.samplerate <= 0 || info_.frames < 0) {
        if (path) TNUtilities::reportUnusableSoundFile(*path, "it states no sample rate or length");
        return false;
    }
    chunk_.assign(size_t(kChunkFrames) * size_t(info_.channels), 0);
    context_ = acquireMusicContext();
    if (!context_) return false;
    {
        MusicScope scope(context_);
        alGetError();
        alGenSources(1, &source_);
        if (alGetError() != AL_NO_ERROR) {
            // A zeroed id tells the destructor there is nothing to delete.
            source_ = 0;
            return false;
        }
        alGenBuffers(kBuffers, buffers_);
        if (alGetError() != AL_NO_ERROR) {
            for (ALuint& b : buffers_) b = 0;
            return false;
        }
        // The music is not placed in space: it plays as recorded.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alGetError();
    }
    for (int i = 0; i < kBuffers; ++i) freeBuffers_[i] = buffers_[i];
    freeCount_ = kBuffers;
    feeder_ = std::thread([this] { feederMain(); });
    return true;
}

TNSystemSound::~TNSystemSound() {
    // The feeder is joined first so that it no longer touches the source while the source is
    // deleted below.
    if (feeder_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        feeder_.join();
    }
    if (context_) {
        {
            MusicScope scope(context_);
            if (source_) {
                alSourceStop(source_);
                // Detaching the queue from the stopped source leaves the buffers unused, so they
                // can be deleted.
                alSourcei(source_, AL_BUFFER, 0);
                alDeleteSources(1, &source_);
            }
            if (buffers_[0]) alDeleteBuffers(kBuffers, buffers_);
            alGetError();
        }
        releaseMusicContext();
    }
    if (disk_)
        disk_.reset();  // closes its decoder, then the file
    else if (file_)
        sf_close(file_);
}

void TNSystemSound::setDidFinishPlaying(std::function<void(bool)> callback) { didFinish_ = std::move(callback); }

void TNSystemSound::feederMain() {
    // The context stays current on this thread for the feeder's whole life, with no scope per
    // pass.
    setThreadContext()(context_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        // The wait releases the lock, so public calls run between passes.
        wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return quit_ || kick_; });
        kick_ = false;
        if (quit_) break;
        if (state_ == State::Playing) service();
    }
    lock.unlock();
    setThreadContext()(nullptr);
}

// With 1000 frames, 1500 seeks to 1000 and -5 to 0; eof_ is cleared so that decoding may go on.
void TNSystemSound::seekDecoder(int64_t frame) {
    if (frame < 0) frame = 0;
    if (frame > info_.frames) frame = info_.frames;
    sf_seek(file_, frame, SEEK_SET);
    decodePos_ = frame;
    eof_ = false;
}

bool TNSystemSound::queueOneChunk() {
    if (freeCount_ == 0 || eof_) return false;
    int got = 0;
    // A chunk that wraps around a loop keeps its start from before the wrap, so currentTime
    // reduces start plus offset modulo the length.
    const int64_t start = decodePos_;
    while (got < kChunkFrames) {
        sf_count_t n = sf_readf_short(file_, chunk_.data() + size_t(got) * size_t(info_.channels), kChunkFrames - got);
        if (n > 0) {
            got += int(n);
            decodePos_ += n;
            continue;
        }
        // The end of the file: start again when looping (an empty file never loops).
        if (loops_ && info_.frames > 0 && decodePos_ > 0) {
            seekDecoder(0);
            continue;
        }
        eof_ = true;
        break;
    }
    if (got == 0) return false;
    ALuint buffer = freeBuffers_[--freeCount_];
    ALenum format = info_.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The size in bytes is frames × channels × 2 for 16-bit samples, e.g. 32768 for a full stereo
    // chunk.
    alBufferData(buffer, format, chunk_.data(), ALsizei(size_t(got) * size_t(info_.channels) * 2), info_.samplerate);
    alSourceQueueBuffers(source_, 1, &buffer);
    // The buffer goes back to the free stack, and eof_ stops further filling until the next seek.
    if (alGetError() != AL_NO_ERROR) {
        freeBuffers_[freeCount_++] = buffer;
        eof_ = true;
        return false;
    }
    // The new span goes after the last one in the ring: head 3 with 2 spans writes slot 1.
    Span& span = spans_[(spanHead_ + spanCount_) % kBuffers];
    span.start = start;
    span.frames = got;
    ++spanCount_;
    return true;
}

void TNSystemSound::prime() {
    while (queueOneChunk()) {
    }
}

void TNSystemSound::unqueueAll() {
    alSourceStop(source_);
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        if (b && freeCount_ < kBuffers) freeBuffers_[freeCount_++] = b;
    }
    // Back to the initial state: a stopped source counts every buffer queued on it as played.
    alSourceRewind(source_);
    alGetError();
    spanHead_ = spanCount_ = 0;
}

void TNSystemSound::service() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        if (b && freeCount_ < kBuffers) freeBuffers_[freeCount_++] = b;
        if (spanCount_ > 0) {
            // Buffers finish in queue order, so each one unqueued retires the oldest span.
            spanHead_ = (spanHead_ + 1) % kBuffers;
            --spanCount_;
        }
    }
    prime();
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0 && eof_) {
        // Played to its end: stopped and back at the start, and the owner is told on the main thread.
        state_ = State::Stopped;
        unqueueAll();
        seekDecoder(0);
        // alive_ dies with the sound, so a task that runs after that does not call didFinish_.
        std::weak_ptr<bool> alive = alive_;
        vy::runOnMainThread([this, alive] {
            if (alive.lock() && didFinish_) didFinish_(true);
        });
        return;
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && queued > 0) alSourcePlay(source_);  // started, or caught up after a stall
    alGetError();
}

// The first service runs on the caller's thread, so the source starts without waiting for the
// feeder.
bool TNSystemSound::play() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Stopped) return false;
    MusicScope scope(context_);
    alSourcef(source_, AL_GAIN, volume_);
    state_ = State::Playing;
    service();
    kick_ = true;
    wake_.notify_all();
    return true;
}

bool TNSystemSound::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Paused) return false;
    MusicScope scope(context_);
    state_ = State::Playing;
    service();
    kick_ = true;
    wake_.notify_all();
    return true;
}

bool TNSystemSound::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Playing) return false;
    MusicScope scope(context_);
    // The queue stays in place, so resume continues from the same sample.
    alSourcePause(source_);
    alGetError();
    state_ = State::Paused;
    return true;
}

bool TNSystemSound::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // True when the sound was playing or paused; either way the queue is dropped and the decoder
    // goes back to frame 0.
    bool was = state_ != State::Stopped;
    MusicScope scope(context_);
    unqueueAll();
    seekDecoder(0);
    state_ = State::Stopped;
    return was;
}

bool TNSystemSound::isPlaying() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Playing;
}

void TNSystemSound::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    // 1.5 becomes 1 and -0.2 becomes 0.
    volume_ = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    MusicScope scope(context_);
    alSourcef(source_, AL_GAIN, volume_);
    alGetError();
}

float TNSystemSound::volume() {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void TNSystemSound::setLoops(bool loops) {
    std::lock_guard<std::mutex> lock(mutex_);
    loops_ = loops;
}

bool TNSystemSound::loops() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loops_;
}

void TNSystemSound::setCurrentTime(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!(seconds >= 0.0)) seconds = 0.0;  // a NaN too
    // 2.5 s at 44100 Hz is frame 110250; a time at or past the end seeks to the frame count.
    double frame = seconds * double(info_.samplerate);
    MusicScope scope(context_);
    unqueueAll();
    seekDecoder(frame >= double(info_.frames) ? info_.frames : int64_t(frame));
    // A playing sound refills and restarts at once, a paused one only fills, and a stopped one
    // queues nothing until play.
    if (state_ == State::Playing) {
        service();
    } else if (state_ == State::Paused) {
        prime();  // resume plays the queue from here
    }
}

double TNSystemSound::currentTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t frame = decodePos_;
    // AL_SAMPLE_OFFSET counts from the oldest queued buffer, the head span: start 16384 plus
    // offset 1000 is frame 17384, about 0.394 s at 44100 Hz.
    if (spanCount_ > 0) {
        MusicScope scope(context_);
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alGetError();
        frame = spans_[spanHead_].start + offset;
        // A looped position wraps: with 20000 frames, 16384 + 5000 becomes 1384.
        if (info_.frames > 0) frame %= info_.frames;
    }
    return double(frame) / double(info_.samplerate);
}

double TNSystemSound::duration() {
    std::lock_guard<std::mutex> lock(mutex_);
    return double(info_.frames) / double(info_.samplerate);
}

}  // namespace Tonal
