#include "engine/base/GxUserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"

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

bool GxUserDefault::isOldXmlFileExist() {
    FILE* fp = std::fopen(m_sFilePath.c_str(), "r");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

tinyxml2::XMLElement* GxUserDefault::findOldXmlNode(const char* pKey, tinyxml2::XMLDocument** doc) {
    *doc = nullptr;
    if (!isOldXmlFileExist() || !pKey) return nullptr;
    tinyxml2::XMLDocument* xmlDoc = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    unsigned long size = 0;
    unsigned char* data = GxFileUtils::sharedFileUtils()->getFileData(m_sFilePath.c_str(), "rb", &size);
    if (!data) {
        engineLogText("can not read xml file");
        delete xmlDoc;
        return nullptr;
    }
    xmlDoc->Parse(reinterpret_cast<const char*>(data), size);
    delete[] data;
    tinyxml2::XMLElement* root = xmlDoc->RootElement();
    if (!root) {
        engineLogText("read root node error");
        delete xmlDoc;
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        // Every value has been moved over: the old file has served its purpose.
        std::remove(m_sFilePath.c_str());
        delete xmlDoc;
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Value(), pKey) == 0) {
            *doc = xmlDoc;
            return node;
        }
    }
    delete xmlDoc;
    return nullptr;
}

void GxUserDefault::deleteOldXmlNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node) {
    if (!node) return;
    doc->DeleteNode(node);
    // Written through a temporary file, so a crash never leaves half an old file.
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc->Print(&printer);
    vy::writeFileAtomically(m_sFilePath.c_str(), printer.CStr(), size_t(printer.CStrSize() - 1));
    delete doc;
}

void GxUserDefault::deleteOldXmlValueForKey(const char* pKey) {
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* node = findOldXmlNode(pKey, &doc);
    deleteOldXmlNode(doc, node);
}

bool GxUserDefault::takeOldXmlValue(const char* pKey, std::string* text, tinyxml2::XMLDocument** doc,
                                    tinyxml2::XMLElement** node) {
    *node = findOldXmlNode(pKey, doc);
    if (!*node) return false;
    const tinyxml2::XMLNode* child = (*node)->FirstChild();
    if (!child) {
        // An empty element holds no value: drop it and fall back on the store.
        deleteOldXmlNode(*doc, *node);
        *doc = nullptr;
        *node = nullptr;
        return false;
    }
    *text = child->Value() ? child->Value() : "";
    return true;
}

bool GxUserDefault::getBoolForKey(const char* pKey) { return getBoolForKey(pKey, false); }

bool GxUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    std::string text;
    tinyxml2::XMLDocument* doc;
    tinyxml2::XMLElement* node;
    if (takeOldXmlValue(pKey, &text, &doc, &node)) {
        bool ret = text == "true";
        setBoolForKey(pKey, ret);
        flush();
        deleteOldXmlNode(doc, node);
        return ret;
    }
    if (!pKey) return defaultValue;
    return store().getBool(pKey, defaultValue);
}

int GxUserDefault::getIntegerForKey(const char* pKey) { return getIntegerForKey(pKey, 0); }

int GxUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    std::string text;
    tinyxml2::XMLDocument* doc;
    tinyxml2::XMLElement* node;
    if (takeOldXmlValue(pKey, &text, &doc, &node)) {
        int ret = std::atoi(text.c_str());
        setIntegerForKey(pKey, ret);
        flush();
        deleteOldXmlNode(doc, node);
        return ret;
    }
    if (!pKey) return defaultValue;
    return store().getInteger(pKey, defaultValue);
}

float GxUserDefault::getFloatForKey(const char* pKey) { return getFloatForKey(pKey, 0.0f); }

float GxUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    std::string text;
    tinyxml2::XMLDocument* doc;
    tinyxml2::XMLElement* node;
    if (takeOldXmlValue(pKey, &text, &doc, &node)) {
        float ret = float(std::atof(text.c_str()));
        setFloatForKey(pKey, ret);
        flush();
        deleteOldXmlNode(doc, node);
        return ret;
    }
    if (!pKey) return defaultValue;
    return store().getFloat(pKey, defaultValue);
}

double GxUserDefault::getDoubleForKey(const char* pKey) { return getDoubleForKey(pKey, 0.0); }

double GxUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    std::string text;
    tinyxml2::XMLDocument* doc;
    tinyxml2::XMLElement* node;
    if (takeOldXmlValue(pKey, &text, &doc, &node)) {
        double ret = std::atof(text.c_str());
        setDoubleForKey(pKey, ret);
        flush();
        deleteOldXmlNode(doc, node);
        return ret;
    }
    if (!pKey) return defaultValue;
    return store().getDouble(pKey, defaultValue);
}

std::string GxUserDefault::getStringForKey(const char* pKey) { return getStringForKey(pKey, std::string()); }

std::string GxUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    std::string text;
    tinyxml2::XMLDocument* doc;
    tinyxml2::XMLElement* node;
    if (takeOldXmlValue(pKey, &text, &doc, &node)) {
        setStringForKey(pKey, text);
        flush();
        deleteOldXmlNode(doc, node);
        return text;
    }
    if (!pKey) return defaultValue;
    std::string value;
    return store().getString(pKey, &value) ? value : defaultValue;
}

void GxUserDefault::setBoolForKey(const char* pKey, bool value) {
    deleteOldXmlValueForKey(pKey);
    if (pKey) store().setBool(pKey, value);
}

void GxUserDefault::setIntegerForKey(const char* pKey, int value) {
    deleteOldXmlValueForKey(pKey);
    if (pKey) store().setInteger(pKey, value);
}

void GxUserDefault::setFloatForKey(const char* pKey, float value) {
    deleteOldXmlValueForKey(pKey);
    if (pKey) store().setFloat(pKey, value);
}

void GxUserDefault::setDoubleForKey(const char* pKey, double value) {
    deleteOldXmlValueForKey(pKey);
    if (pKey) store().setDouble(pKey, value);
}

void GxUserDefault::setStringForKey(const char* pKey, const std::string& value) {
    deleteOldXmlValueForKey(pKey);
    if (pKey) store().setString(pKey, value);
}

void GxUserDefault::flush() { store().flush(); }

}  // namespace g2d
