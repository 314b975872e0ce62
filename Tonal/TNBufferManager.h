// Effect files to sound-engine buffer ids: a file is loaded into a buffer on first use, and the
// ids of released files are handed out again, the last released first.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Tonal {

class TNSoundEngine;

class TNBufferManager {
public:
    explicit TNBufferManager(TNSoundEngine* theSoundEngine) : soundEngine_(theSoundEngine) {}

    // The path's id; with create, a new path is loaded first. -1 when unknown or not loadable.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    std::map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    TNSoundEngine* soundEngine_;
    int nextBufferId_ = 0;
};

}  // namespace Tonal
