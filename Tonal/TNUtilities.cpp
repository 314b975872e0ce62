#include "Tonal/TNUtilities.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/base/GxEngineLog.h"
#include "platform/Folders.h"

namespace Tonal {

std::string TNUtilities::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string candidate = vy::joinPath(vy::resourceFolder(), path);
    struct stat st{};
    if (!path.empty() && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    return path;
}

void TNUtilities::reportUnusableSoundFile(const std::string& path, const std::string& reason) {
    // The engine's once-per-name log serves background loads and exit-time loads alike.
    g2d::engineLogOnce("sound:" + path, "Tonal: cannot use sound file \"%s\": %s", path.c_str(), reason.c_str());
}

std::string TNUtilities::openFailureReason(const std::string& path) {
    // The message of the decoder's last failed open.
    std::string decoder = sf_strerror(nullptr);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_size == 0) return "the file is empty";
    return "not a sound file that can be decoded (" + decoder + ")";
}

std::string TNUtilities::channelCountReason(int channels) {
    return "it has " + std::to_string(channels) + " channels (1 or 2 can be played)";
}

}  // namespace Tonal
