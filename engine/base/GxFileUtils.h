// The engine's gateway to files: resolves resource names over search paths and resolution
// directories (renaming through an optional lookup dictionary and caching every hit), reads whole
// files, names the writable folder and turns property lists into dictionaries and arrays.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/TypeInfo.h"

namespace g2d {

class GxArray;
class GxDictionary;

class GxFileUtils : public TypeInfo {
public:
    // The singleton, created with the default lists on first use.
    static GxFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    // Hash of the class's type name, computed once.
    uint32_t getClassTypeInfo() override;
    virtual ~GxFileUtils();

    virtual void purgeCachedEntries();
    // Whole file as a new[] buffer the caller delete[]s, or null; *pSize is the byte count.
    virtual unsigned char* getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize);
    virtual unsigned char* getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                              unsigned long* pSize);
    // The full path, or the name itself when nothing is found. Absolute names come back unchanged.
    virtual std::string fullPathForFilename(const char* pszFileName);
    virtual void loadFilenameLookupDictionaryFromFile(const char* filename);
    virtual void setFilenameLookupDictionary(GxDictionary* pFilenameLookupDict);
    // The renamed name next to the relative file; valid until the autorelease pool drains.
    virtual const char* fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths();
    // A per-user cache folder, ending in "/".
    virtual std::string getWritablePath() = 0;
    virtual bool isFileExist(const std::string& strFilePath) = 0;
    virtual bool isAbsolutePath(const std::string& strPath);
    virtual void setPopupNotify(bool bNotify);
    virtual bool isPopupNotify();
    virtual bool init();
    virtual std::string getNewFilename(const char* pszFileName);
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                           const std::string& strFilename);
    // New containers with reference count 1; a missing or malformed file gives an empty one.
    virtual GxDictionary* createGxDictionaryWithContentsOfFile(const std::string& filename);
    virtual GxArray* createGxArrayWithContentsOfFile(const std::string& filename);

    void addSearchPath(const char* path);

protected:
    GxFileUtils();

    GxDictionary* m_pFilenameLookupDict;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_strDefaultResRootPath;
    std::map<std::string, std::string> m_fullPathCache;

    static GxFileUtils* s_sharedFileUtils;
};

// Where the file's own name starts in the path: just after its last "/", or 0. A file's kind,
// extension and marks ("@2x") are read from its own name, never from the folders above it, which
// may be named anything (games.pvr/, v@2x/, a.b/).
std::string::size_type fileNameStart(const std::string& path);

// The file's own name, lower-cased byte by byte.
std::string lowerCasedFileName(const std::string& path);

}  // namespace g2d
