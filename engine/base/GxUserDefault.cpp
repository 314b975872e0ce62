#include "engine/base/GxUserDefault.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <sys/stat.h>

#include <tinyxml2.h>

#include "engine/base/GxEngineLog.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"

namespace g2d {

GxUserDefault* GxUserDefault::m_spUserDefault = nullptr;
std::string GxUserDefault::m_sFilePath;
bool GxUserDefault::m_sbIsFilePathInitialized = false;

static vy::UserDefaults& store() { return vy::UserDefaults::standard(); }

GxUserDefault::GxUserDefault() {}
GxUserDefault::~GxUserDefault() {}

GxUserDefault* GxUserDefault::sharedUserDefault() {
    initOldXmlFilePath();
    if (!m_spUserDefault) m_spUserDefault = new GxUserDefault();
    return m_spUserDefault;
}

void GxUserDefault::purgeSharedUserDefault() {
    // Values live in the settings store, so nothing is lost.
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
}

void GxUserDefault::initOldXmlFilePath() {
    if (m_sbIsFilePathInitialized) return;
    m_sFilePath = vy::cachesFolder() + "/UserDefault.xml";
    m_sbIsFilePathInitialized = true;
}

const std::string& GxUserDefault::getOldXmlFilePath() { return m_sFilePath; }

namespace {

// Texts moved over in this run that no typed read or write has claimed yet.
std::map<std::string, std::string>& movedTexts() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// The old file as it was when it was left where it is (unreadable, or its values could not be
// written through): that file is tried again at the next start, not at every access.
struct FileId {
    bool set = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
};
FileId oldFileLeftAlone;

// Which old file was moved, kept in the store together with its values: one that could not be
// removed (a read-only cache folder, an immutable file) is never applied again over what was
// changed since. The file as it was: one written anew is another file.
const char* const kOldFileMovedKey = "movedOldUserDefaultXml";

std::string fileIdText(const FileId& id) {
    return std::to_string(id.device) + ":" + std::to_string(id.inode) + ":" + std::to_string(id.size) + ":" +
           std::to_string(id.modified.tv_sec) + "." + std::to_string(id.modified.tv_nsec);
}

FileId fileIdOf(const struct stat& st) {
    FileId id;
    id.set = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

bool sameFile(const FileId& a, const FileId& b) {
    return a.set && b.set && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

void GxUserDefault::moveOldXmlFile() {
    struct stat st;
    if (m_sFilePath.empty() || ::stat(m_sFilePath.c_str(), &st) != 0) return;  // the usual case
    const FileId id = fileIdOf(st);
    if (sameFile(id, oldFileLeftAlone)) return;
    const char* path = m_sFilePath.c_str();
    std::string moved;
    if (store().getString(kOldFileMovedKey, &moved) && moved == fileIdText(id)) {
        // Its values are in the store already; only the removal is left to do.
        if (std::remove(path) != 0) {
            engineLog("%s was moved into the settings before and is not read again; it cannot be removed (%s)", path,
                      std::strerror(errno));
            oldFileLeftAlone = id;
        }
        return;
    }
    std::string data, reason;
    vy::XmlRead read = vy::readXmlFile(m_sFilePath, &data, &reason);
    if (read == vy::XmlRead::Missing) return;
    if (read == vy::XmlRead::Unreadable) {
        engineLog("can not read xml file %s (%s); it is left as it is", path, reason.c_str());
        oldFileLeftAlone = id;
        return;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root = nullptr;
    if (read == vy::XmlRead::Ok) {
        doc.Parse(data.data(), data.size());
        root = doc.RootElement();
        if (!root) {
            reason = doc.Error() ? doc.ErrorName() : "no root element";
            if (doc.ErrorLineNum() > 0) reason += " on line " + std::to_string(doc.ErrorLineNum());
        }
    }
    if (!root) {
        // Nothing can be taken from it; kept aside for the user, so it is reported only once.
        std::string kept;
        int error = 0;
        if (vy::setFileAside(m_sFilePath, &kept, &error)) {
            engineLog("read root node error in %s (%s); the file is kept as %s", path, reason.c_str(), kept.c_str());
        } else {
            engineLog("read root node error in %s (%s); it could not be set aside (%s) and is left as it is", path,
                      reason.c_str(), std::strerror(error));
            oldFileLeftAlone = id;
        }
        return;
    }
    // The old file's values win over the store's, as they did when each was moved at its first
    // read; of one key written twice, the first in the file counts.
    std::map<std::string, std::string> texts;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const tinyxml2::XMLNode* child = e->FirstChild();
        if (!child) continue;  // an empty element holds no value
        texts.emplace(e->Value(), child->Value() ? child->Value() : "");
    }
    texts.erase(kOldFileMovedKey);
    std::map<std::string, std::string> withMark = texts;
    withMark[kOldFileMovedKey] = fileIdText(id);
    const size_t written = store().writtenSizeWith(withMark);
    if (written > vy::kXmlFileSizeLimit) {
        // Moved over, the settings file could not be read at the next start and every setting
        // would be lost: the old file is kept aside instead, and the settings stay as they are.
        std::string kept;
        int error = 0;
        const std::string why = "its values would make the settings " + std::to_string(written) +
                                " bytes long, more than " + std::to_string(vy::kXmlFileSizeLimit);
        if (vy::setFileAside(m_sFilePath, &kept, &error)) {
            engineLog("%s not moved: %s; the file is kept as %s", path, why.c_str(), kept.c_str());
        } else {
            engineLog("%s not moved: %s; it could not be set aside (%s) and is left as it is", path, why.c_str(),
                      std::strerror(error));
            oldFileLeftAlone = id;
        }
        return;
    }
    // Carried as the settings file's own values are: what the program never asks for gives way to
    // its own settings if the file would not fit its bound.
    for (const auto& kv : texts) {
        store().carryString(kv.first, kv.second);
        movedTexts()[kv.first] = kv.second;
    }
    store().setString(kOldFileMovedKey, fileIdText(id));
    if (!store().flush()) {
        // The values are in memory for this run; the file keeps them for the next.
        oldFileLeftAlone = id;
        return;
    }
    if (std::remove(path) != 0) {
        engineLog("can not remove xml file %s (%s)", path, std::strerror(errno));
        oldFileLeftAlone = id;
    }
}

bool GxUserDefault::takeMovedText(const char* pKey, std::string* text) {
    auto& texts = movedTexts();
    auto it = texts.find(pKey);
    if (it == texts.end()) return false;
    *text = std::move(it->second);
    texts.erase(it);
    return true;
}

bool GxUserDefault::getBoolForKey(const char* pKey) { return getBoolForKey(pKey, false); }

bool GxUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    if (!pKey) return defaultValue;
    moveOldXmlFile();
    std::string text;
    if (takeMovedText(pKey, &text)) {
        bool ret = text == "true";
        store().setBool(pKey, ret);
        return ret;
    }
    return store().getBool(pKey, defaultValue);
}

int GxUserDefault::getIntegerForKey(const char* pKey) { return getIntegerForKey(pKey, 0); }

int GxUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    if (!pKey) return defaultValue;
    moveOldXmlFile();
    std::string text;
    if (takeMovedText(pKey, &text)) {
        int ret = std::atoi(text.c_str());
        store().setInteger(pKey, ret);
        return ret;
    }
    return store().getInteger(pKey, defaultValue);
}

float GxUserDefault::getFloatForKey(const char* pKey) { return getFloatForKey(pKey, 0.0f); }

float GxUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    if (!pKey) return defaultValue;
    moveOldXmlFile();
    std::string text;
    if (takeMovedText(pKey, &text)) {
        float ret = float(std::atof(text.c_str()));
        store().setFloat(pKey, ret);
        return ret;
    }
    return store().getFloat(pKey, defaultValue);
}

double GxUserDefault::getDoubleForKey(const char* pKey) { return getDoubleForKey(pKey, 0.0); }

double GxUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    if (!pKey) return defaultValue;
    moveOldXmlFile();
    std::string text;
    if (takeMovedText(pKey, &text)) {
        double ret = std::atof(text.c_str());
        store().setDouble(pKey, ret);
        return ret;
    }
    return store().getDouble(pKey, defaultValue);
}

std::string GxUserDefault::getStringForKey(const char* pKey) { return getStringForKey(pKey, std::string()); }

std::string GxUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    if (!pKey) return defaultValue;
    moveOldXmlFile();
    std::string text;
    if (takeMovedText(pKey, &text)) return text;  // stored as this text already
    std::string value;
    return store().getString(pKey, &value) ? value : defaultValue;
}

// A write replaces a moved value that was not read yet.
void GxUserDefault::setBoolForKey(const char* pKey, bool value) {
    if (!pKey) return;
    moveOldXmlFile();
    movedTexts().erase(pKey);
    store().setBool(pKey, value);
}

void GxUserDefault::setIntegerForKey(const char* pKey, int value) {
    if (!pKey) return;
    moveOldXmlFile();
    movedTexts().erase(pKey);
    store().setInteger(pKey, value);
}

void GxUserDefault::setFloatForKey(const char* pKey, float value) {
    if (!pKey) return;
    moveOldXmlFile();
    movedTexts().erase(pKey);
    store().setFloat(pKey, value);
}

void GxUserDefault::setDoubleForKey(const char* pKey, double value) {
    if (!pKey) return;
    moveOldXmlFile();
    movedTexts().erase(pKey);
    store().setDouble(pKey, value);
}

void GxUserDefault::setStringForKey(const char* pKey, const std::string& value) {
    if (!pKey) return;
    moveOldXmlFile();
    movedTexts().erase(pKey);
    store().setString(pKey, value);
}

void GxUserDefault::flush() { store().flush(); }

}  // namespace g2d
