#include "game/services/StringsLoader.h"

#include <cstdio>
#include <cstdlib>

#include "Emulator/config/FilePaths.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxUserDefault.h"
#include "engine/platform/linux/GxApplication.h"
#include "game/services/XMLParser.h"
#include "log/Log.h"
#include "platform/XmlFile.h"

namespace {

const char* const kFolder = "translations/";
const char* const kPrefix = "yq_";

// File names by language id (index 0 unused).
const char* const kFiles[] = {
    nullptr,          "strings_en.xml", "strings_fr.xml", "strings_jp.xml", "strings_zh.xml", "strings_de.xml",
    "strings_it.xml", "strings_sp.xml", "strings_bp.xml", "strings_pl.xml", "strings_ru.xml", "strings_ko.xml",
};

// The table's full path in the resources (its relative path when the folder is unknown).
std::string tablePath(const std::string& fileName) {
    const std::string relative = std::string(kFolder) + kPrefix + fileName;
    char* absolute = getResourceFilePath(relative.c_str());
    const std::string path = absolute ? absolute : relative;
    std::free(absolute);
    return path;
}

}  // namespace

StringsLoader* StringsLoader::getInstance() {
    static StringsLoader instance;
    return &instance;
}

int32_t StringsLoader::systemLanguage() {
    g2d::GxApplication* app = g2d::GxApplication::sharedApplication();
    if (!app) return English;
    switch (app->getCurrentLanguage()) {
    case g2d::kLanguageChinese:
        return Chinese;
    case g2d::kLanguageFrench:
        return French;
    case g2d::kLanguageItalian:
        return Italian;
    case g2d::kLanguageGerman:
        return German;
    case g2d::kLanguageSpanish:
        return Spanish;
    case g2d::kLanguageRussian:
        return Russian;
    case g2d::kLanguageKorean:
        return Korean;
    case g2d::kLanguageJapanese:
        return Japanese;
    case g2d::kLanguagePortuguese:
        return Portuguese;
    default:
        return English;
    }
}

void StringsLoader::load() {
    int language = g2d::GxUserDefault::sharedUserDefault()->getIntegerForKey("language", -1);
    if (language < 0) language = systemLanguage();
    loadLanguage(language);
}

void StringsLoader::loadLanguage(int language) {
    if (language < English || language > Korean) language = English;
    // The choice is stored even when its table cannot be loaded: English stands in for this run
    // only, and a mended table is used again at the next start.
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", language);
    // A failed English table is not read a second time to stand in for itself.
    if (!loadFile(kFiles[language]) && language != English) {
        g2d::engineLogOnce("String table stands in for " + tablePath(kFiles[language]), "%s stands in for this run",
                           kFiles[English]);
        loadFile(kFiles[English]);
        language = English;
    }
    language_ = language;
}

std::string StringsLoader::getText(const std::string& key) const {
    auto found = texts_.find(key);
    if (found != texts_.end()) return found->second;
    vy::log::info("Key not in map. (key \"%s\")", key.c_str());
    return "Error loading ";
}

bool StringsLoader::loadFile(const std::string& fileName) {
    namesSeen_ = 0;
    valuesSeen_ = 0;
    const std::string relative = std::string(kFolder) + kPrefix + fileName;
    const std::string path = tablePath(fileName);
    std::string text, reason;
    bool result = false;
    switch (vy::readXmlFile(path, &text, &reason)) {
        case vy::XmlRead::Missing: reason = "it is missing"; break;
        case vy::XmlRead::Unreadable: reason = "it cannot be read: " + reason; break;
        case vy::XmlRead::Refused: reason = "it is refused: " + reason; break;
        case vy::XmlRead::Ok:
            if (text.empty()) {
                reason = "it is empty";
                break;
            }
            XMLParser parser;
            parser.beginSubscriber = [this](XMLParserBeginEvent e) { onXMLBegin(e); };
            parser.valueSubscriber = [this](XMLParserValueEvent e) { onXMLValue(e); };
            parser.cdataSubscriber = [this](XMLParserValueEvent e) { onXMLCData(e); };
            parser.closeSubscriber = [this](XMLParserCloseEvent e) { onXMLClose(e); };
            parser.errorSubscriber = [this](XMLParserErrorEvent e) { onXMLError(e); };
            result = parser.parse(text.c_str());
            if (!result) reason = "it is damaged: " + parser.errorDescription();
            break;
    }
    // A table is read again when the player picks its language again: said once a run for the
    // file and reason.
    if (!result) g2d::engineLogOnce("String table " + path + " not loaded: " + reason, "String table %s not loaded: %s",
                                    path.c_str(), reason.c_str());
    if (namesSeen_ > kMaxNames || valuesSeen_ > kMaxNames) {
        const int names = namesSeen_ > kMaxNames ? namesSeen_ - kMaxNames : 0;
        const int values = valuesSeen_ > kMaxNames ? valuesSeen_ - kMaxNames : 0;
        g2d::engineLogOnce(path + " too long: " + std::to_string(names) + " " + std::to_string(values),
                           "%s: only the first %d texts kept, %d names and %d texts dropped", relative.c_str(), kMaxNames,
                           names, values);
    }
    g2d::engineDebugLog("result parse : %d", result ? 1 : 0);
    return result;
}

void StringsLoader::onXMLBegin(XMLParserBeginEvent event) {
    currentElement_ = *event.name;
    if (currentElement_ != "string") return;
    auto name = event.attributes->find("name");
    if (name == event.attributes->end()) {
        g2d::engineLog("!!! WARNING missing attribute 'name' for item %ld\n", long(texts_.size()));
        return;
    }
    if (name->second.empty()) g2d::engineLog("!!! WARNING empty name for item %ld\n", long(texts_.size()));
    // Names past the table are counted (for the log) but not kept.
    if (namesSeen_ < kMaxNames) names_[namesSeen_] = name->second;
    namesSeen_++;
}

void StringsLoader::onXMLValue(XMLParserValueEvent event) {
    // The N-th text goes to the N-th name, whatever element holds it; a text with no name at its
    // position (past the names read, or past the table) is dropped.
    if (valuesSeen_ < kMaxNames && valuesSeen_ < namesSeen_) texts_[names_[valuesSeen_]] = *event.text;
    valuesSeen_++;
}

void StringsLoader::onXMLCData(XMLParserValueEvent) {}

void StringsLoader::onXMLClose(XMLParserCloseEvent) {}

void StringsLoader::onXMLError(XMLParserErrorEvent) { g2d::engineLog("XML Parser Error\n"); }
