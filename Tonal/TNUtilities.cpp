/*
 * Resolves relative resource names against the resource folder and prints the library's log line
 * about unusable sound files.
 */
#include "Tonal/TNUtilities.h"

#include <sys/stat.h>

#include "engine/base/GxEngineLog.h"
#include "platform/Folders.h"

namespace Tonal {

std::string TNUtilities::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string candidate = vy::joinPath(vy::resourceFolder(), path);
    struct stat st{};
    // The joined path is used only when a regular file exists there; an empty path, or one found
    // nowhere, comes back as given.
    if (!path.empty() && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    return path;
}

void TNUtilities::reportUnusableSoundFile(const std::string& path, const std::string& reason) {
    // The engine's once-per-name log serves background loads and exit-time loads alike.
    g2d::engineLogOnce("sound:" + path, "Tonal: cannot use sound file \"%s\": %s", path.c_str(), reason.c_str());
}

std::string TNUtilities::channelCountReason(int channels) {
    return "it has " + std::to_string(channels) + " channels (1 or 2 can be played)";
}

}  // namespace Tonal
