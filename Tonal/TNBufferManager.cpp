/*
 * Maps each effect file path to a sound-engine buffer id. A new path takes the most recently freed
 * id if there is one, and otherwise takes the next unused number. If the load fails, the id goes
 * back on the freed list so it is not lost.
 */
#include "Tonal/TNBufferManager.h"

#include "Tonal/TNSoundEngine.h"

namespace Tonal {

int TNBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto it = loadedBuffers_.find(filePath);
    if (it != loadedBuffers_.end()) return it->second;
    if (!create) return -1;
    int soundId;
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    if (soundEngine_ && soundEngine_->loadBuffer(soundId, filePath)) {
        loadedBuffers_[filePath] = soundId;
        return soundId;
    }
    // The id was never bound to this path, so it is returned for the next new path to use.
    freedBuffers_.push_back(soundId);
    return -1;
}

void TNBufferManager::releaseBufferForFile(const std::string& filePath) {
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) return;
    // The engine slot is emptied first; then the path is forgotten and its id becomes the first
    // one handed out for a new path.
    soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(filePath);
    freedBuffers_.push_back(soundId);
}

}  // namespace Tonal
