// Background loading of a list of buffers, one request at a time on a thread of its own, with
// progress on the engine and "kTNN_AsynchLoadComplete" at the end.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace Tonal {

class TNSoundEngine;

class TNBufferLoadRequest {
public:
    TNBufferLoadRequest(int theSoundId, const std::string& path) : filePath_(path), soundId_(theSoundId) {}
    const std::string& filePath() const { return filePath_; }
    int soundId() const { return soundId_; }

private:
    std::string filePath_;
    int soundId_;
};

class TNAsynchBufferLoader {
public:
    TNAsynchBufferLoader(const std::vector<TNBufferLoadRequest>& loadRequests, TNSoundEngine* theSoundEngine);
    // Waits for the thread.
    ~TNAsynchBufferLoader();
    TNAsynchBufferLoader(const TNAsynchBufferLoader&) = delete;
    TNAsynchBufferLoader& operator=(const TNAsynchBufferLoader&) = delete;

    // Starts main() on the loader's own thread.
    void start();
    void main();
    void join();

private:
    std::vector<TNBufferLoadRequest> loadRequests_;
    TNSoundEngine* soundEngine_;
    std::thread thread_;
};

}  // namespace Tonal
