/*
 * Implements the Linux file utilities. Relative paths resolve against the resource folder read
 * once at construction, while absolute paths are checked as given, with stat deciding existence.
 * Property-list files are read with vy::readPropertyList and turned into engine objects:
 * createObject, fillDictionary and fillArray call one another to convert nested values. Each
 * converted child is released once it has been added, dropping the count of 1 it was created with.
 */
#include "engine/platform/linux/GxFileUtilsLinux.h"

#include <sys/stat.h>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"
#include "platform/Folders.h"
#include "platform/PropertyList.h"

namespace g2d {

namespace {

// An empty path is false without calling stat, and any stat success counts, directories included.
bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Converts one property-list value into a new object (count 1), or null for values that have
// no engine counterpart (data, dates).
GxObject* createObject(const vy::PlistValue& value);

void fillDictionary(GxDictionary* dict, const vy::PlistValue& value) {
    for (const auto& entry : value.dictionary) {
        GxObject* object = createObject(entry.second);
        // Values that createObject maps to null are skipped, so the dictionary simply lacks that
        // key.
        if (!object) continue;
        dict->setObject(object, entry.first);
        object->release();
    }
}

void fillArray(GxArray* array, const vy::PlistValue& value) {
    for (const auto& element : value.array) {
        GxObject* object = createObject(element);
        if (!object) continue;
        array->addObject(object);
        object->release();
    }
}

GxObject* createObject(const vy::PlistValue& value) {
    switch (value.type) {
        case vy::PlistValue::Type::Dictionary: {
            GxDictionary* dict = new GxDictionary();
            fillDictionary(dict, value);
            return dict;
        }
        case vy::PlistValue::Type::Array: {
            GxArray* array = new GxArray();
            fillArray(array, value);
            return array;
        }
        case vy::PlistValue::Type::String:
        case vy::PlistValue::Type::Integer:
        case vy::PlistValue::Type::Real:
        // Numbers and booleans are also stored as strings, built from numberText, rather than as
        // separate number objects.
        case vy::PlistValue::Type::Boolean: return new GxString(value.numberText());
        case vy::PlistValue::Type::Other: return nullptr;
    }
    return nullptr;
}

}  // namespace

GxFileUtilsLinux::GxFileUtilsLinux() : m_resourceFolder(vy::resourceFolder()) {}

GxFileUtilsLinux::~GxFileUtilsLinux() {}

std::string GxFileUtilsLinux::getWritablePath() { return vy::cachesFolder() + "/"; }

std::string GxFileUtilsLinux::bundlePath(const std::string& directory, const std::string& file) const {
    // An empty file name gives "" even when the directory exists.
    if (file.empty()) return std::string();
    std::string path = vy::joinPath(vy::joinPath(m_resourceFolder, directory), file);
    return exists(path) ? path : std::string();
}

bool GxFileUtilsLinux::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    // Relative paths need a '/' and are split after the last one, so "img/a.png" looks up
    // directory "img/" and file "a.png" in the resource folder, while a bare "a.png" is false.
    if (strFilePath[0] == '/') return exists(strFilePath);
    std::string::size_type pos = strFilePath.find_last_of('/');
    if (pos == std::string::npos) return false;
    return !bundlePath(strFilePath.substr(0, pos + 1), strFilePath.substr(pos + 1)).empty();
}

bool GxFileUtilsLinux::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

std::string GxFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                                 const std::string& strFilename) {
    if (!strDirectory.empty() && strDirectory[0] == '/') {
        // This is plain concatenation, so an absolute directory must already end in '/'.
        std::string fullPath = strDirectory + strFilename;
        return exists(fullPath) ? fullPath : std::string();
    }
    return bundlePath(strDirectory, strFilename);
}

GxDictionary* GxFileUtilsLinux::createGxDictionaryWithContentsOfFile(const std::string& filename) {
    // An unreadable file or a root of another type still yields an empty, non-null dictionary that
    // the caller owns.
    std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str());
    GxDictionary* dict = new GxDictionary();
    vy::PlistValue value;
    if (vy::readPropertyList(fullPath, &value) && value.type == vy::PlistValue::Type::Dictionary)
        fillDictionary(dict, value);
    return dict;
}

GxArray* GxFileUtilsLinux::createGxArrayWithContentsOfFile(const std::string& filename) {
    std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str());
    // An unreadable file or a root of another type still yields an empty, non-null array that the
    // caller owns.
    GxArray* array = new GxArray();
    vy::PlistValue value;
    if (vy::readPropertyList(fullPath, &value) && value.type == vy::PlistValue::Type::Array) fillArray(array, value);
    return array;
}

}  // namespace g2d
