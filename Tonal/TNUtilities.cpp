#include "Tonal/TNUtilities.h"

#include <sys/stat.h>

#include "platform/Folders.h"

namespace Tonal {

std::string TNUtilities::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string candidate = vy::joinPath(vy::resourceFolder(), path);
    struct stat st{};
    if (!path.empty() && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    return path;
}

}  // namespace Tonal
