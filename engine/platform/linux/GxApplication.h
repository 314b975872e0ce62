// The engine's application object: the game's application class derives from it and implements
// the launch hook. One designated instance (the last constructed) is the shared application. Not
// reference counted: the shell's file-scope game object owns it. Main thread only.
#pragma once

#include <string>

#include "engine/platform/GxApplicationProtocol.h"

namespace g2d {

class GxApplication : public GxApplicationProtocol {
public:
    // Becomes the shared application, replacing any earlier one.
    GxApplication();
    // Clears the shared application, whatever it designates.
    ~GxApplication() override;

    // Null when none exists.
    static GxApplication* sharedApplication();

    // Calls the launch hook and, when it answers true, starts the shell's frame timer. Returns at
    // once with 0: from then on the engine runs from the timer's ticks.
    int run();

    // Forwarded to the shell's frame timer.
    void setAnimationInterval(double interval) override;
    // From the environment: the first set of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and
    // LANG, the language code before "_", "-" or "."; any other code is English.
    LanguageType getCurrentLanguage() override;
    int32_t getTargetPlatform() override { return 2; }

    // Stores the path ending with "/" and puts it first in the file search paths; an empty path
    // stays empty and changes no search path.
    void setResourceRootPath(const std::string& rootResDir);
    const std::string& getResourceRootPath() { return m_resourceRootPath; }
    // Stored with forward slashes.
    void setStartupScriptFilename(const std::string& startupScriptFile);
    const std::string& getStartupScriptFilename() { return m_startupScriptFilename; }

    // How the game ends the process: by default std::exit; the shell puts its own last step here
    // (audio ended, settings written, the display's mode and rotation given back, video quit).
    using ProcessExit = void (*)(int status);
    static void setProcessExit(ProcessExit exit);
    [[noreturn]] static void exitProcess(int status);

    // The language of one locale text ("zh_CN.UTF-8", "pt-BR", "fr:en"); English when null, empty
    // or unknown.
    static LanguageType languageFromLocale(const char* locale);

protected:
    std::string m_resourceRootPath;
    std::string m_startupScriptFilename;
};

}  // namespace g2d
