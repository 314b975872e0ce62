// The seam between the platform shell and the game: the game's application class implements the
// launch hook; the shell runs it; the director reaches the frame timer through it.
#pragma once

#include <cstdint>

namespace g2d {

// The system language, by its two-letter code; English is also the fallback.
enum LanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageRussian = 6,
    kLanguageKorean = 7,
    kLanguageJapanese = 8,
    kLanguageHungarian = 9,
    kLanguagePortuguese = 10,
    kLanguageArabic = 11,
};

class GxApplicationProtocol {
public:
    virtual ~GxApplicationProtocol() {}

    // True when the game is ready to run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual int32_t getTargetPlatform() = 0;
};

}  // namespace g2d
