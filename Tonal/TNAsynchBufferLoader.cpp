/*
 * Loads each buffer request in turn through the sound engine on a thread of its own, publishing
 * progress on the engine and posting kTNN_AsynchLoadComplete when all are done. Call start() once;
 * the destructor waits for the thread.
 */
#include "Tonal/TNAsynchBufferLoader.h"

#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"

namespace Tonal {

TNAsynchBufferLoader::TNAsynchBufferLoader(const std::vector<TNBufferLoadRequest>& loadRequests,
                                           TNSoundEngine* theSoundEngine)
    : loadRequests_(loadRequests), soundEngine_(theSoundEngine) {}

TNAsynchBufferLoader::~TNAsynchBufferLoader() { join(); }

void TNAsynchBufferLoader::start() {
    // A thread already started and not yet joined makes this a no-op, so a second start() never
    // replaces a running thread; after join() it may start again.
    if (!thread_.joinable()) thread_ = std::thread([this] { main(); });
}

void TNAsynchBufferLoader::join() {
    // Joining from the loader's own thread would raise std::system_error, so that case is skipped.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TNAsynchBufferLoader::main() {
    soundEngine_->setAsynchLoadProgress(0.0f);
    const size_t n = loadRequests_.size();
    float progress = 0.0f;
    for (const TNBufferLoadRequest& request : loadRequests_) {
        // A request that fails leaves its buffer failed; the others still load.
        soundEngine_->loadBuffer(request.soundId(), request.filePath());
        // Each request adds 1/n: with 4 requests progress runs 0.25, 0.5, 0.75, 1.0.
        progress += 1.0f / float(n);
        soundEngine_->setAsynchLoadProgress(progress);
    }
    // Set exactly, since the float sum may fall short of 1; an empty list goes straight from 0 to
    // 1 and still posts.
    soundEngine_->setAsynchLoadProgress(1.0f);
    TNNotificationCenter::defaultCenter().postNotification(kTNN_AsynchLoadComplete);
}

}  // namespace Tonal
