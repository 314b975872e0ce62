#include "Tonal/TNUtilities.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/GxEngineLog.h"
#include "platform/AtomicFile.h"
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

SNDFILE* TNUtilities::openSoundFile(const std::string& path, SF_INFO* info, int* fd, std::string* reason) {
    *fd = -1;
    const int opened = vy::openRegularFile(path.c_str(), O_RDONLY);
    if (opened < 0) {
        *reason = errno == EISDIR   ? "it is a folder"
                  : errno == EINVAL ? "it is not a regular file"
                                    : std::strerror(errno);
        return nullptr;
    }
    // The descriptor stays ours: closed here on failure, by the caller after sf_close otherwise.
    SNDFILE* file = sf_open_fd(opened, SFM_READ, info, SF_FALSE);
    if (!file) {
        // The message of the decoder's failed open.
        const std::string decoder = sf_strerror(nullptr);
        struct stat st{};
        if (fstat(opened, &st) == 0 && st.st_size == 0)
            *reason = "the file is empty";
        else
            *reason = "not a sound file that can be decoded (" + decoder + ")";
        ::close(opened);
        return nullptr;
    }
    *fd = opened;
    return file;
}

std::string TNUtilities::channelCountReason(int channels) {
    return "it has " + std::to_string(channels) + " channels (1 or 2 can be played)";
}

}  // namespace Tonal
