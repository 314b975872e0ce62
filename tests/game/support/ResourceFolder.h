// A temporary resource folder for one test: the program's resource lookups and the file search
// paths point into it until the fixture ends.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/base/GxFileUtils.h"
#include "platform/Folders.h"
#include "tests/support/TestSupport.h"

namespace gametest {

class ResourceFolder {
public:
    explicit ResourceFolder(const std::string& path = "") : root_(path.empty() ? temp_.path() : path) {
        setenv("VY_RESOURCE_DIR", root_.c_str(), 1);
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({root_ + "/"});
        g2d::GxFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    ~ResourceFolder() {
        unsetenv("VY_RESOURCE_DIR");
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({});
        g2d::GxFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    const std::string& root() const { return root_; }
    // Writes a file below the folder, making its folders.
    std::string write(const std::string& relative, const std::string& body) const {
        const std::string path = vy::joinPath(root_, relative);
        vy::makeFolders(path.substr(0, path.rfind('/')));
        vytest::writeFile(path, body.data(), body.size());
        return path;
    }

private:
    vytest::TempDir temp_;
    std::string root_;
};

}  // namespace gametest
