// The game's application object: the one engine application of the process. The shell runs its
// launch hook once the window and the GL view exist; the hook sets up the director, the display and
// the resource search paths and runs the splash screen. It also carries the orderly stop that the
// quit key and the quit buttons use. Main thread only.
#pragma once

#include "engine/platform/linux/GxApplication.h"

namespace g2d {
class GxScene;
}

class AppDelegate : public g2d::GxApplication {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // Configures the director and the display and runs the splash screen; false, after a line on
    // standard output, only when the splash screen cannot be built.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Answers true; nothing asks.
    virtual bool isApplicationReady() { return true; }
    // Ends the director, writes the settings through, puts the display's rotation back and ends
    // the process with status 0.
    [[noreturn]] virtual void stopApplication();

    // The portrait turns the launch asks for: one when "tateMode" is set or the display is taller
    // than wide, else none.
    static int launchQuarterTurns(bool tateSetting, bool landscapeScreen);
    // Fills the scene factory with the scenes of the program, by their ids.
    static void registerScenes();
    // Hands the first scene to the director; a scene that could not be built (null) is never
    // handed over: a line says so and the answer is false.
    static bool runFirstScene(g2d::GxScene* scene);
};
