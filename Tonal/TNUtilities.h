// Relative resource names into paths inside the application's resource folder.
#pragma once

#include <string>

namespace Tonal {

class TNUtilities {
public:
    // An absolute path comes back unchanged; "a/b/name" is looked up as "name" in the folder
    // "a/b" of the resource folder; a name found nowhere comes back as given.
    static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace Tonal
