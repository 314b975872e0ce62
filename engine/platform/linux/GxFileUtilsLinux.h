// File utilities on Linux: the bundle's resource folder is the program's resources/ folder, the
// writable folder is the user's cache folder, property lists are read with our own XML reader.
#pragma once

#include "engine/base/GxFileUtils.h"

namespace g2d {

class GxFileUtilsLinux : public GxFileUtils {
public:
    GxFileUtilsLinux();
    ~GxFileUtilsLinux() override;

    std::string getWritablePath() override;
    bool isFileExist(const std::string& strFilePath) override;
    bool isAbsolutePath(const std::string& strPath) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                   const std::string& strFilename) override;
    GxDictionary* createGxDictionaryWithContentsOfFile(const std::string& filename) override;
    GxArray* createGxArrayWithContentsOfFile(const std::string& filename) override;

private:
    // The path of an entry of the resource folder, or "" when nothing is there.
    std::string bundlePath(const std::string& directory, const std::string& file) const;

    std::string m_resourceFolder;
};

}  // namespace g2d
