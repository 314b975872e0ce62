/*
 * Base of the file layer: a lazily created Linux singleton holds search paths, resolution
 * directories, an optional rename dictionary and a cache of resolved paths. fullPathForFilename
 * renames a name through the dictionary, then tries each search path crossed with each resolution
 * directory, asking the subclass's isFileExist through getFullPathForDirectoryAndFilename, and
 * caches the first hit under the requested name. getFileData reads a resolved regular file whole;
 * getFileDataFromZip extracts one archive entry after bounding its declared sizes. Changing the
 * search lists or the rename dictionary does not clear the cache; only purgeCachedEntries does.
 */
#include "engine/base/GxFileUtils.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include <minizip/unzip.h>
#include <sys/stat.h>

#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/linux/GxFileUtilsLinux.h"
#include "platform/AtomicFile.h"

namespace g2d {

// Set on the first sharedFileUtils call and cleared by purgeFileUtils.
GxFileUtils* GxFileUtils::s_sharedFileUtils = nullptr;
// Process-wide flag shared by every instance, read and written only through setPopupNotify and
// isPopupNotify.
static bool s_popupNotify = true;

// Files larger than this are not resources of ours; refusing them keeps a bad name from
// exhausting memory.
static const unsigned long kMaxFileSize = 1ul << 30;
// zlib's deflate cannot expand data by more than about 1032:1.
static const unsigned long kMaxDeflateRatio = 1032;

GxFileUtils* GxFileUtils::sharedFileUtils() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new GxFileUtilsLinux();
        // init is virtual and runs after construction, so a subclass's override of it is the one
        // called.
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

void GxFileUtils::purgeFileUtils() {
    // After this the next sharedFileUtils call builds a fresh instance with default lists and an
    // empty cache.
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

GxFileUtils::GxFileUtils() : m_pFilenameLookupDict(nullptr) {}

GxFileUtils::~GxFileUtils() {
    // Drops the reference taken in setFilenameLookupDictionary.
    if (m_pFilenameLookupDict) m_pFilenameLookupDict->release();
}

uint32_t GxFileUtils::getClassTypeInfo() {
    static const uint32_t id = gxTypeNameHash(typeid(GxFileUtils).name());
    return id;
}

bool GxFileUtils::init() {
    m_searchPathArray.clear();
    // The root path as it stands when init runs, followed by an empty resolution directory, so the
    // first lookup tries the root plus the name directly.
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.clear();
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

void GxFileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

unsigned char* GxFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize) {
    // Zeroed first so every failure path below leaves *pSize at 0.
    if (pSize) *pSize = 0;
    if (!pszFileName || !pszMode) return nullptr;
    std::string fullPath = fullPathForFilename(pszFileName);
    FILE* fp = vy::openRegularStream(fullPath.c_str(), pszMode);
    if (!fp) return nullptr;
    // Only regular files of a sane size: a folder opens but cannot be read, and a device or
    // pipe has no size to take.
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        (unsigned long)st.st_size > kMaxFileSize) {
        std::fclose(fp);
        return nullptr;
    }
    size_t size = size_t(st.st_size);
    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer) {
        std::fclose(fp);
        return nullptr;
    }
    // A short read is not treated as an error: *pSize reports what fread returned, and an empty
    // file still yields a non-null buffer with size 0 that the caller must delete[].
    size_t read = std::fread(buffer, 1, size, fp);
    std::fclose(fp);
    if (pSize) *pSize = read;
    return buffer;
}

unsigned char* GxFileUtils::getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                               unsigned long* pSize) {
    if (pSize) *pSize = 0;
    // An empty archive path is refused before any open is tried.
    if (!pszZipFilePath || !pszFileName || !*pszZipFilePath) return nullptr;
    unzFile zip = openZipArchive(pszZipFilePath);
    if (!zip) return nullptr;
    unsigned char* buffer = nullptr;
    // The do/while(false) lets each failed step break to the single unzClose below.
    do {
        // The third argument 1 asks minizip for a case-sensitive name match.
        if (unzLocateFile(zip, pszFileName, 1) != UNZ_OK) break;
        char name[260];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // Refuse sizes the entry cannot hold: a damaged or hostile directory must not make us
        // allocate gigabytes.
        if (info.uncompressed_size > kMaxFileSize) break;
        // A stored entry (method 0) is not compressed, so its two sizes must be equal.
        if (info.compression_method == 0 && info.uncompressed_size != info.compressed_size) break;
        // For a 1,000-byte compressed entry the limit is 1,000 × 1032 + 1024 = 1,033,024 bytes;
        // the 1024 of slack lets tiny entries with headers pass.
        if (info.uncompressed_size > info.compressed_size * kMaxDeflateRatio + 1024) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        size_t size = size_t(info.uncompressed_size);
        // At least one byte, so an empty entry still yields a non-null buffer with *pSize 0.
        buffer = new (std::nothrow) unsigned char[size ? size : 1];
        int read = buffer ? unzReadCurrentFile(zip, buffer, unsigned(size)) : -1;
        int closed = unzCloseCurrentFile(zip);  // checks the CRC once everything was read
        // A short read, a read error or a failed close discards the buffer, so partial data is
        // never returned.
        if (read < 0 || size_t(read) != size || closed != UNZ_OK) {
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        if (pSize) *pSize = size;
    } while (false);
    unzClose(zip);
    return buffer;
}

std::string GxFileUtils::getNewFilename(const char* pszFileName) {
    std::string newName(pszFileName ? pszFileName : "");
    if (m_pFilenameLookupDict) {
        // An absent, non-string or empty mapping leaves the name as given.
        GxString* renamed = dynamic_cast<GxString*>(m_pFilenameLookupDict->objectForKey(newName));
        if (renamed && renamed->length() > 0) newName = renamed->getCString();
    }
    return newName;
}

// The resolution folder goes between the name's own folders and its file name: "ui/btn.png" with
// resolution "hd/" and search path "/res/" tries "/res/ui/hd/btn.png".
std::string GxFileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    std::string file = filename;
    std::string filePath;
    std::string::size_type pos = filename.find_last_of('/');
    if (pos != std::string::npos) {
        filePath = filename.substr(0, pos + 1);
        file = filename.substr(pos + 1);
    }
    std::string path = searchPath;
    path += filePath;
    path += resolutionDirectory;
    return getFullPathForDirectoryAndFilename(path, file);
}

std::string GxFileUtils::fullPathForFilename(const char* pszFileName) {
    if (!pszFileName) return std::string();
    std::string requested(pszFileName);
    // Absolute names skip both the cache and the rename dictionary.
    if (isAbsolutePath(requested)) return requested;
    auto cached = m_fullPathCache.find(requested);
    // The cache key is the name before renaming, so a later change of the rename dictionary does
    // not affect names already cached.
    if (cached != m_fullPathCache.end()) return cached->second;
    std::string newFilename = getNewFilename(pszFileName);
    // Search paths are the outer loop, so a file under an earlier search path wins over a listed
    // resolution under a later one.
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                m_fullPathCache[requested] = fullPath;
                return fullPath;
            }
        }
    }
    // A miss is not cached and is searched again on every call.
    return requested;
}

const char* GxFileUtils::fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile) {
    std::string relativeFile(pszRelativeFile ? pszRelativeFile : "");
    std::string::size_type pos = relativeFile.rfind('/');
    // Only the folder of the relative file is kept: "a/b/c.plist" with "x.png" gives "a/b/x.png";
    // the result is not resolved against the search paths.
    std::string result = pos == std::string::npos ? std::string() : relativeFile.substr(0, pos + 1);
    result += getNewFilename(pszFilename);
    // The text lives in an autoreleased GxString, which is why the pointer lasts only until the
    // pool drains.
    return GxString::create(result)->getCString();
}

void GxFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    bool existDefault = false;
    m_searchResolutionsOrderArray.clear();
    // Taken by value so a trailing "/" can be added to each entry.
    for (std::string resolution : searchResolutionsOrder) {
        if (!existDefault && resolution.empty()) existDefault = true;
        if (!resolution.empty() && resolution.back() != '/') resolution += "/";
        m_searchResolutionsOrderArray.push_back(resolution);
    }
    // An empty entry stands for the unsuffixed folder; when none was given it is appended last, so
    // the plain path is still tried.
    if (!existDefault) m_searchResolutionsOrderArray.push_back("");
}

void GxFileUtils::addSearchResolutionsOrder(const char* order) {
    // Unlike setSearchResolutionsOrder, no "/" is appended and no empty entry is ensured, so the
    // caller supplies the slash.
    m_searchResolutionsOrderArray.push_back(order ? order : "");
}

const std::vector<std::string>& GxFileUtils::getSearchResolutionsOrder() { return m_searchResolutionsOrderArray; }

void GxFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    bool existDefaultRootPath = false;
    m_searchPathArray.clear();
    for (const std::string& entry : searchPaths) {
        // Relative entries are taken under the default root before the slash is added.
        std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
        if (!path.empty() && path.back() != '/') path += "/";
        if (!existDefaultRootPath && path == m_strDefaultResRootPath) existDefaultRootPath = true;
        m_searchPathArray.push_back(path);
    }
    // When no entry named the root, it is appended last, so the root is always searched after the
    // given paths.
    if (!existDefaultRootPath) m_searchPathArray.push_back(m_strDefaultResRootPath);
}

void GxFileUtils::addSearchPath(const char* path_) {
    std::string entry(path_ ? path_ : "");
    std::string path = isAbsolutePath(entry) ? entry : m_strDefaultResRootPath + entry;
    if (!path.empty() && path.back() != '/') path += "/";
    // Unlike setSearchPaths, neither duplicates nor the root's presence are checked.
    m_searchPathArray.push_back(path);
}

const std::vector<std::string>& GxFileUtils::getSearchPaths() { return m_searchPathArray; }

void GxFileUtils::setFilenameLookupDictionary(GxDictionary* pFilenameLookupDict) {
    // Retaining before releasing keeps a dictionary passed again from being freed between the two
    // calls.
    if (pFilenameLookupDict) pFilenameLookupDict->retain();
    if (m_pFilenameLookupDict) m_pFilenameLookupDict->release();
    m_pFilenameLookupDict = pFilenameLookupDict;
}

void GxFileUtils::loadFilenameLookupDictionaryFromFile(const char* filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    GxDictionary* dict = createGxDictionaryWithContentsOfFile(fullPath);
    dict->autorelease();
    GxDictionary* metadata = dynamic_cast<GxDictionary*>(dict->objectForKey(std::string("metadata")));
    if (!metadata) return;
    GxString* version = dynamic_cast<GxString*>(metadata->objectForKey(std::string("version")));
    // Only version 1 metadata is accepted; any other file leaves the current dictionary in place.
    if (!version || version->intValue() != 1) return;
    GxObject* filenames = dict->objectForKey(std::string("filenames"));
    GxDictionary* lookup = dynamic_cast<GxDictionary*>(filenames);
    if (filenames && !lookup) return;  // not a dictionary: keep the one we have
    // When "filenames" is absent, lookup is null here and the current dictionary is released and
    // cleared.
    setFilenameLookupDictionary(lookup);
}

// Only a leading "/" counts as absolute.
bool GxFileUtils::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

std::string GxFileUtils::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                            const std::string& strFilename) {
    std::string ret = strDirectory + strFilename;
    // The empty string is the miss signal that fullPathForFilename tests for.
    return isFileExist(ret) ? ret : std::string();
}

GxDictionary* GxFileUtils::createGxDictionaryWithContentsOfFile(const std::string& filename) { return nullptr; }
GxArray* GxFileUtils::createGxArrayWithContentsOfFile(const std::string& filename) { return nullptr; }

void GxFileUtils::setPopupNotify(bool bNotify) { s_popupNotify = bNotify; }
bool GxFileUtils::isPopupNotify() { return s_popupNotify; }

std::string::size_type fileNameStart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string lowerCasedFileName(const std::string& path) {
    std::string name = path.substr(fileNameStart(path));
    // Going through unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace g2d
