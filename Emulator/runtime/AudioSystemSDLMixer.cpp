#include "Emulator/runtime/AudioSystemSDLMixer.h"

#include <SDL/SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "engine/base/GxLog.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"
#include "Tonal/TNSoundLibraries.h"

namespace {

struct QueueEntry {
    std::string path;
    Mix_Chunk* chunk;
    bool loop;
};

// Shared by every output object: only one device is open at a time. The cache and the queues
// are touched only under SDL's audio lock; the finished-channel mask under `mutex`.
struct BackEnd {
    std::map<std::string, Mix_Chunk*> cache;
    std::map<int, std::list<QueueEntry>> queues;
    std::atomic<int> halting{-2};
    std::atomic<bool> shuttingDown{false};
    // Successful opens not yet closed. SDL_mixer's channel calls index its channel table,
    // which Mix_CloseAudio frees, so none of them is made while this is 0.
    std::atomic<int> mixerOpens{0};
    std::mutex mutex;
    std::condition_variable wake;
    uint32_t finished = 0;  // channels whose playback ended, for the service thread
};

BackEnd& backEnd() {
    // Never destroyed: static output objects use it from their destructors at exit.
    static BackEnd* b = new BackEnd;
    return *b;
}

void clearFinished(int channel) {
    if (channel < 0 || channel >= 32) return;
    std::lock_guard<std::mutex> lock(backEnd().mutex);
    backEnd().finished &= ~(1u << channel);
}

// SDL_mixer's channel-finished callback. SDL_mixer forbids calling into it from here, so the
// next queued chunk is started by the service thread.
void channelDone(int channel) {
    BackEnd& b = backEnd();
    if (b.shuttingDown || b.halting >= 0 || b.queues.empty()) return;
    if (channel < 0 || channel >= 32) return;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.finished |= 1u << channel;
    }
    b.wake.notify_one();
}

Mix_Chunk* loadFile(const std::string& path) {
    // Opened here, not by SDL by name: its open would wait for ever on a named pipe.
    FILE* file = vy::openRegularStream(path.c_str(), "rb");
    if (!file) {
        SDL_SetError("%s: %s", path.c_str(), vy::fileErrorText(errno).c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, 1);
    if (!rw) {
        std::fclose(file);
        return nullptr;
    }
    return Mix_LoadWAV_RW(rw, 1);
}

// Adds count samples at level / 128 into the stream, as SDL_MixAudio does up to its largest level
// (128): the sequels play louder than that (up to 320), and past it SDL_MixAudio scales each sample
// in 16 bits before its clip, so a loud sample came out with the other sign. Here the scaled sum
// is held in 32 bits and clipped once, to full scale with its own sign.
template <typename T>
void mixAtLevel(Uint8* stream, const T* samples, int count, int level) {
    if (level <= 0) return;
    T* into = reinterpret_cast<T*>(stream);
    const int32_t lowest = std::numeric_limits<T>::min(), highest = std::numeric_limits<T>::max();
    for (int i = 0; i < count; ++i) {
        const int32_t sum = int32_t(into[i]) + int32_t(samples[i]) * level / SDL_MIX_MAXVOLUME;
        into[i] = T(sum < lowest ? lowest : sum > highest ? highest : sum);
    }
}

int currentChannelVolume() { return AudioSystem<short>::channelVolume(AudioSystem<short>::volume()); }

void freeMixChunk(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }

}  // namespace

template <typename T>
void (*AudioSystemSDLMixer<T>::freeChunk)(Mix_Chunk*) = freeMixChunk;

template <typename T>
AudioSystemSDLMixer<T>::~AudioSystemSDLMixer() {
    backEnd().shuttingDown = true;
    freeChunks();
    AudioSystem<T>::close();
    stopService();
    delete[] hookBuffer_;
    hookBuffer_ = nullptr;
}

template <typename T>
bool AudioSystemSDLMixer<T>::openOutput() {
    const int ch = this->channels_;
    Tonal::TNQuietSoundLibraries();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, ch, kDeviceFrames) < 0) {
        // No sound device (no sound server, a headless machine): the game goes on and its
        // sound is discarded at the device's pace, so the emulated chips still advance.
        Tonal::TNReportNoSoundDevice(SDL_GetError());
        // SDL keeps its audio subsystem marked as started after a failed open, which would
        // make every later open fail too; stop it so the next boot tries the device again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen_ = false;
        startService(true);
        return false;
    }
    backEnd().shuttingDown = false;  // a device opened again after an output was destroyed
    backEnd().mixerOpens++;
    Mix_HookMusic(musicHook, this);
    Mix_ChannelFinished(channelDone);
    Mix_AllocateChannels(10);
    Mix_GroupChannels(0, 9, 1);
    deviceOpen_ = true;
    startService(false);
    return true;
}

template <typename T>
void AudioSystemSDLMixer<T>::closeOutput() {
    pauseOutput();
    stopService();
    if (deviceOpen_) {
        // The chunks were converted for this device and the queues name its channels: both go
        // while the mixer is still open, so nothing is left for the destructor to halt.
        freeChunks();
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        backEnd().mixerOpens--;
        deviceOpen_ = false;
    }
}

template <typename T>
void AudioSystemSDLMixer<T>::resumeOutput() {
    if (!deviceOpen_) return;
    Mix_ResumeMusic();
    Mix_Resume(-1);
    Mix_Volume(-1, currentChannelVolume());
}

template <typename T>
void AudioSystemSDLMixer<T>::pauseOutput() {
    if (!deviceOpen_) return;
    Mix_PauseMusic();
    Mix_Pause(-1);
}

template <typename T>
void AudioSystemSDLMixer<T>::musicHook(void* userData, Uint8* stream, int length) {
    auto* self = static_cast<AudioSystemSDLMixer<T>*>(userData);
    if (!self->hookBuffer_) {
        self->hookBufferSamples_ = self->channels_ * (self->sampleRate_ > 0 ? self->sampleRate_ : 44100);
        self->hookBuffer_ = new T[self->hookBufferSamples_]();
    }
    const int level = AudioSystem<T>::emulatedVolume(AudioSystem<T>::volume());
    int samples = length / (int)sizeof(T);
    while (samples > 0) {
        int piece = samples < self->hookBufferSamples_ ? samples : self->hookBufferSamples_;
        int k = self->read(self->hookBuffer_, piece);
        if (k < piece) std::memset(self->hookBuffer_ + k, 0, sizeof(T) * (size_t)(piece - k));
        mixAtLevel(stream, self->hookBuffer_, piece, level);
        stream += piece * sizeof(T);
        samples -= piece;
    }
}

template <typename T>
void AudioSystemSDLMixer<T>::haltChannel(int channel) {
    BackEnd& b = backEnd();
    auto it = b.queues.find(channel);
    if (it == b.queues.end()) return;
    b.halting = channel;
    if (b.mixerOpens > 0 && Mix_Playing(channel)) Mix_HaltChannel(channel);
    for (auto& e : it->second)
        if (!b.cache.count(e.path)) freeChunk(e.chunk);
    b.halting = -2;
    b.queues.erase(it);
    clearFinished(channel);
}

template <typename T>
void AudioSystemSDLMixer<T>::freeChunks() {
    BackEnd& b = backEnd();
    SDL_LockAudio();
    while (!b.queues.empty()) haltChannel(b.queues.begin()->first);
    for (auto& c : b.cache) freeChunk(c.second);
    b.cache.clear();
    SDL_UnlockAudio();
}

template <typename T>
bool AudioSystemSDLMixer<T>::preloadFile(const char* path) {
    if (!path) return false;
    // Decoded before taking the audio lock: the mixing thread waits on that lock.
    Mix_Chunk* chunk = loadFile(path);
    if (!chunk) {
        // Without a device nothing can be loaded; that has been said once already.
        if (deviceOpen_) vy::log::warning("[SDL_Mixer preloadFile() ERROR] Mix_LoadWAV: %s\n", SDL_GetError());
        return false;
    }
    BackEnd& b = backEnd();
    SDL_LockAudio();
    auto it = b.cache.find(path);
    if (it != b.cache.end()) {
        Mix_Chunk* old = it->second;
        // Queue entries still naming the old chunk follow the replacement instead of keeping
        // a pointer to freed memory.
        for (auto& q : b.queues)
            for (auto& e : q.second)
                if (e.chunk == old) e.chunk = chunk;
        freeChunk(old);
        it->second = chunk;
    } else {
        b.cache[path] = chunk;
    }
    SDL_UnlockAudio();
    return true;
}

template <typename T>
bool AudioSystemSDLMixer<T>::playFilesInChannel(int channel, ...) {
    std::vector<std::pair<std::string, bool>> files;
    va_list ap;
    va_start(ap, channel);
    for (;;) {
        const char* path = va_arg(ap, const char*);
        if (!path || !*path) break;
        int loop = va_arg(ap, int);
        files.emplace_back(path, loop != 0);
    }
    va_end(ap);

    BackEnd& b = backEnd();
    const size_t n = files.size();
    std::vector<Mix_Chunk*> loaded(n, nullptr);
    auto freeLoaded = [&](size_t from) {
        for (size_t i = from; i < n; i++)
            if (loaded[i]) freeChunk(loaded[i]), loaded[i] = nullptr;
    };
    // Files not in the cache are decoded outside the audio lock. The cache may change while
    // they decode; a cached file that disappears meanwhile is then loaded on the next try.
    for (int attempt = 0; attempt < 4; attempt++) {
        std::vector<bool> cached(n);
        SDL_LockAudio();
        for (size_t i = 0; i < n; i++) cached[i] = b.cache.count(files[i].first) != 0;
        SDL_UnlockAudio();

        size_t good = n;
        std::string error;
        for (size_t i = 0; i < n; i++) {
            if (cached[i] || loaded[i]) continue;
            loaded[i] = loadFile(files[i].first);
            if (!loaded[i]) {
                error = SDL_GetError();
                good = i;
                break;
            }
        }

        SDL_LockAudio();
        bool missing = false;
        for (size_t i = 0; i < good; i++)
            if (!loaded[i] && !b.cache.count(files[i].first)) missing = true;
        if (missing && attempt < 3) {
            SDL_UnlockAudio();
            continue;
        }
        if (good > 0 && !missing) {
            if (channel == -1 && b.mixerOpens > 0) channel = Mix_GroupAvailable(1);
            haltChannel(channel);
            auto& q = b.queues[channel];
            for (size_t i = 0; i < good; i++) {
                auto it = b.cache.find(files[i].first);
                Mix_Chunk* chunk = loaded[i];
                if (it != b.cache.end()) {
                    if (chunk) freeChunk(chunk);  // the cache owns this path now
                    chunk = it->second;
                }
                loaded[i] = nullptr;
                q.push_back({files[i].first, chunk, files[i].second});
            }
        }
        freeLoaded(0);
        if (good < n || missing) {
            SDL_UnlockAudio();
            vy::log::warning("[SDL_Mixer ERROR] Mix_LoadWAV: %s\n", missing ? "file left the cache" : error.c_str());
            return false;
        }
        auto qi = b.queues.find(channel);
        if (qi == b.queues.end() || qi->second.empty()) {
            SDL_UnlockAudio();
            return false;
        }
        const QueueEntry& first = qi->second.front();
        clearFinished(channel);
        int r = deviceOpen_ ? Mix_PlayChannelTimed(channel, first.chunk, first.loop ? -1 : 0, -1) : -1;
        bool ok = r == channel;
        if (ok) {
            g2d::debugLog("[SDL_Mixer playFilesInChannel] Channel %d is playing %s.\n", channel, first.path.c_str());
            Mix_Volume(channel, currentChannelVolume());
        } else {
            vy::log::warning("[SDL_Mixer ERROR] Mix_PlayChannel: %s\n", SDL_GetError());
            haltChannel(channel);
        }
        SDL_UnlockAudio();
        return ok;
    }
    return false;
}

template <typename T>
int AudioSystemSDLMixer<T>::queueLength(int channel) {
    SDL_LockAudio();
    auto& q = backEnd().queues;
    auto it = q.find(channel);
    int n = it == q.end() ? -1 : (int)it->second.size();
    SDL_UnlockAudio();
    return n;
}

template <typename T>
Mix_Chunk* AudioSystemSDLMixer<T>::cachedChunk(const char* path) {
    SDL_LockAudio();
    auto& c = backEnd().cache;
    auto it = c.find(path);
    Mix_Chunk* chunk = it == c.end() ? nullptr : it->second;
    SDL_UnlockAudio();
    return chunk;
}

template <typename T>
void AudioSystemSDLMixer<T>::startService(bool drain) {
    stopService();
    {
        std::lock_guard<std::mutex> lock(backEnd().mutex);
        serviceStop_ = false;
        drain_ = drain;
    }
    service_ = std::thread([this] { serviceLoop(); });
}

template <typename T>
void AudioSystemSDLMixer<T>::stopService() {
    if (!service_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(backEnd().mutex);
        serviceStop_ = true;
    }
    backEnd().wake.notify_all();
    service_.join();
}

// Starts the next queued chunk of channels that finished and, when there is no device, drains
// the ring at 44,100 sample frames a second.
template <typename T>
void AudioSystemSDLMixer<T>::serviceLoop() {
    using Clock = std::chrono::steady_clock;
    BackEnd& b = backEnd();
    std::vector<T> discard;
    const Clock::time_point start = Clock::now();
    long long drained = 0;
    std::unique_lock<std::mutex> lock(b.mutex);
    while (!serviceStop_) {
        auto ready = [&] { return serviceStop_ || b.finished != 0; };
        if (drain_)
            b.wake.wait_for(lock, std::chrono::milliseconds(10), ready);
        else
            b.wake.wait(lock, ready);
        if (serviceStop_) break;
        uint32_t finished = b.finished;
        b.finished = 0;
        const bool drain = drain_;
        lock.unlock();

        if (finished && deviceOpen_) {
            SDL_LockAudio();
            for (int channel = 0; channel < 32; channel++) {
                if (!(finished & (1u << channel)) || b.shuttingDown) continue;
                auto it = b.queues.find(channel);
                if (it == b.queues.end() || it->second.empty()) continue;
                if (Mix_Playing(channel)) continue;  // started again since it finished
                auto& q = it->second;
                if (Mix_GetChunk(channel) == q.front().chunk) {
                    g2d::debugLog("[SDL_Mixer channelDone] Channel %d finished playback of %s.\n", channel,
                           q.front().path.c_str());
                    if (!b.cache.count(q.front().path)) freeChunk(q.front().chunk);
                    q.pop_front();
                    if (q.empty()) continue;
                    const QueueEntry& next = q.front();
                    if (Mix_PlayChannelTimed(channel, next.chunk, next.loop ? -1 : 0, -1) == channel) {
                        g2d::debugLog("[SDL_Mixer channelDone] Channel %d is playing next chunk in queue: %s.\n", channel,
                               next.path.c_str());
                        Mix_Volume(channel, currentChannelVolume());
                        continue;
                    }
                }
                haltChannel(channel);
            }
            SDL_UnlockAudio();
        }

        if (drain) {
            const int ch = this->channels_ > 0 ? this->channels_ : 1;
            if (discard.empty()) discard.resize((size_t)ch * 44100);
            long long due = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() *
                            44100LL / 1000000LL;
            if (due - drained > 44100) drained = due - 44100;  // after a long stall, at most 1 s
            int frames = (int)(due - drained);
            if (frames > 0) {
                this->read(discard.data(), frames * ch);
                drained += frames;
            }
        }
        lock.lock();
    }
}

template class AudioSystemSDLMixer<short>;
