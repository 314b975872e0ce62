// What the shell asks of the game services: the display manager (desktop size, window size for
// the display's orientation), the localisation table (the rating prompt's texts) and the Game
// Center bridge (the menu controller it presents through). The display manager has a plain
// stand-in with the service's documented behaviour; the texts are the game's own string table and
// the bridge is the game's own. Tests may install their own. Main thread only.
#pragma once

#include <string>

#include "engine/base/GxGeometry.h"

class RootViewController;

class PlatformDisplayManager {
public:
    virtual ~PlatformDisplayManager() {}
    // Created on first use: the stand-in below.
    static PlatformDisplayManager* getInstance();
    static void setInstance(PlatformDisplayManager* manager);  // not owned; null: the stand-in

    // The main display's size, read when the manager is made.
    virtual g2d::GxSize getDesktopSize();
    virtual int getMainDisplay() { return 0; }
    // The screen record's portrait size when the display is taller than wide, else its
    // landscape size.
    virtual g2d::GxSize getWindowSize(int display);
};

class PlatformStrings {
public:
    virtual ~PlatformStrings() {}
    static PlatformStrings* getInstance();
    static void setInstance(PlatformStrings* strings);
    // The game's string table, as loaded at start-up: a missing key prints "Key not in map." and
    // gives "Error loading ".
    virtual std::string getText(const char* key);
};

class PlatformGameCenter {
public:
    virtual ~PlatformGameCenter() {}
    static PlatformGameCenter* sharedInstance();
    static void setInstance(PlatformGameCenter* gameCenter);
    // Also hands the controller to the game's bridge, which this creates.
    virtual void SetMenuController(RootViewController* controller);
    RootViewController* menuController() const { return controller_; }

private:
    RootViewController* controller_ = nullptr;
};
