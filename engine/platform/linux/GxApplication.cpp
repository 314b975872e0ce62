/*
 * Implements the shared application. A file-scope pointer tracks the last constructed instance,
 * and run hands control to the shell's frame timer once the launch hook succeeds. The language
 * comes from the first non-empty locale variable, matched against a fixed code table. The resource
 * root is put in front of the file utilities' search paths, and an optional exit step held at file
 * scope runs before std::exit.
 */
#include "engine/platform/linux/GxApplication.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/GxFileUtils.h"
#include "engine/platform/GxPlatformFrameTimer.h"

namespace g2d {

namespace {

GxApplication* s_sharedApplication = nullptr;
// Null until setProcessExit installs a step; exitProcess then goes straight to std::exit.
GxApplication::ProcessExit s_processExit = nullptr;

// In the order of the language table's lookup.
const struct {
    const char* code;
    LanguageType language;
} kLanguageCodes[] = {
    {"zh", kLanguageChinese},   {"en", kLanguageEnglish},   {"fr", kLanguageFrench},    {"it", kLanguageItalian},
    {"de", kLanguageGerman},    {"es", kLanguageSpanish},   {"ru", kLanguageRussian},   {"ko", kLanguageKorean},
    {"ja", kLanguageJapanese},  {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic},
};

}  // namespace

GxApplication::GxApplication() { s_sharedApplication = this; }

GxApplication::~GxApplication() { s_sharedApplication = nullptr; }

GxApplication* GxApplication::sharedApplication() { return s_sharedApplication; }

void GxApplication::setProcessExit(ProcessExit exit) { s_processExit = exit; }

void GxApplication::exitProcess(int status) {
    if (s_processExit) s_processExit(status);
    // The installed step ends the process too; this only runs without one.
    std::exit(status);
}

int GxApplication::run() {
    // When the hook answers false, or no frame timer is installed, nothing starts, and run still
    // returns 0.
    if (applicationDidFinishLaunching()) {
        if (GxPlatformFrameTimer* timer = GxPlatformFrameTimer::shared()) timer->startMainLoop();
    }
    return 0;
}

void GxApplication::setAnimationInterval(double interval) {
    if (GxPlatformFrameTimer* timer = GxPlatformFrameTimer::shared()) timer->setAnimationInterval(interval);
}

LanguageType GxApplication::languageFromLocale(const char* locale) {
    if (!locale) return kLanguageEnglish;
    // LANGUAGE is a list of preferences: the first entry counts.
    const size_t length = std::strcspn(locale, "_-.:");
    for (const auto& entry : kLanguageCodes) {
        // The length must match exactly, so "d" (length 1) does not match "de" through the shorter
        // strncmp; matching is case-sensitive, so "EN" falls through to English.
        if (std::strlen(entry.code) == length && std::strncmp(locale, entry.code, length) == 0) return entry.language;
    }
    return kLanguageEnglish;
}

LanguageType GxApplication::getCurrentLanguage() {
    // The first set, non-empty variable decides even when its code is unknown: LANGUAGE=xx gives
    // English without LANG being read.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) return languageFromLocale(value);
    }
    return kLanguageEnglish;
}

void GxApplication::setResourceRootPath(const std::string& rootResDir) {
    m_resourceRootPath = rootResDir;
    if (m_resourceRootPath.empty()) return;
    if (m_resourceRootPath.back() != '/') m_resourceRootPath += "/";
    GxFileUtils* fileUtils = GxFileUtils::sharedFileUtils();
    // Each call puts another entry in front, and earlier roots stay in the list, so the newest
    // root is searched first.
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), m_resourceRootPath);
    fileUtils->setSearchPaths(searchPaths);
}

void GxApplication::setStartupScriptFilename(const std::string& startupScriptFile) {
    m_startupScriptFilename = startupScriptFile;
    // For example "scripts\main.lua" is stored as "scripts/main.lua".
    std::replace(m_startupScriptFilename.begin(), m_startupScriptFilename.end(), '\\', '/');
}

}  // namespace g2d
