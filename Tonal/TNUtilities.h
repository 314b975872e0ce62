// Relative resource names into paths inside the application's resource folder; the one line the
// library prints about a sound file it cannot use; and teardown at process exit.
#pragma once

#include <unistd.h>

#include <string>

namespace Tonal {

class TNUtilities {
public:
    // An absolute path comes back unchanged; "a/b/name" is looked up as "name" in the folder
    // "a/b" of the resource folder; a name found nowhere comes back as given.
    static std::string fullPathFromRelativePath(const std::string& path);

    // Prints one line naming the file and why it cannot be used, the first time only for each
    // path: a scene that asks for the same missing file every frame does not flood the log.
    static void reportUnusableSoundFile(const std::string& path, const std::string& reason);
    // The reason given for a file with a channel count other than 1 or 2.
    static std::string channelCountReason(int channels);
};

// Calls End() during the static destruction of the process that made it, so that the library's
// threads stop before the OpenAL library and the statics they use are torn down. A forked child,
// which has none of its parent's threads, leaves everything alone.
template <void (*End)()>
class TNEndAtExit {
public:
    ~TNEndAtExit() {
        if (getpid() == owner_) End();
    }

private:
    pid_t owner_ = getpid();
};

}  // namespace Tonal
