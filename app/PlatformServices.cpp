#include "app/PlatformServices.h"

#include "Emulator/config/ScreenInfo.h"
#include "engine/platform/linux/GxWindow.h"
#include "game/services/GameCenter.h"
#include "game/services/StringsLoader.h"

namespace {
PlatformDisplayManager* s_display = nullptr;
PlatformStrings* s_strings = nullptr;
PlatformGameCenter* s_gameCenter = nullptr;
}  // namespace

PlatformDisplayManager* PlatformDisplayManager::getInstance() {
    static PlatformDisplayManager standIn;
    return s_display ? s_display : &standIn;
}

void PlatformDisplayManager::setInstance(PlatformDisplayManager* manager) { s_display = manager; }

g2d::GxSize PlatformDisplayManager::getDesktopSize() {
    // Read once, on the first call in the process, and kept; a later change of the desktop
    // resolution is not seen here.
    static const g2d::GxSize desktop = g2d::GxWindow::desktopSize();
    return desktop;
}

g2d::GxSize PlatformDisplayManager::getWindowSize(int) {
    const g2d::GxSize desktop = getDesktopSize();
    int w = 0, h = 0;
    // A square desktop counts as landscape: only a desktop strictly taller than wide picks the
    // portrait size.
    if (desktop.height > desktop.width)
        ScreenInfo::getInstance()->getPortraitSize(&w, &h);
    else
        ScreenInfo::getInstance()->getLandscapeSize(&w, &h);
    return g2d::GxSize(float(w), float(h));
}

PlatformStrings* PlatformStrings::getInstance() {
    static PlatformStrings standIn;
    return s_strings ? s_strings : &standIn;
}

void PlatformStrings::setInstance(PlatformStrings* strings) { s_strings = strings; }

std::string PlatformStrings::getText(const char* key) { return StringsLoader::getInstance()->getText(key); }

PlatformGameCenter* PlatformGameCenter::sharedInstance() {
    static PlatformGameCenter standIn;
    return s_gameCenter ? s_gameCenter : &standIn;
}

void PlatformGameCenter::setInstance(PlatformGameCenter* gameCenter) { s_gameCenter = gameCenter; }

void PlatformGameCenter::SetMenuController(RootViewController* controller) {
    controller_ = controller;
    GameCenter::sharedInstance()->SetMenuController(controller);
}
