/*
 * Tracks the main display through a platform DisplayService and a GL view: its orientation, its
 * usable modes, a landscape or portrait ("tate") rotation, and the switch between windowed and
 * full screen. getInstance makes the single manager from what setPlatform recorded, so setPlatform
 * must run first; without a service most display requests do nothing. Each size or rotation change
 * sets the view frame, places the window, sets the design resolution, calls the resize callback
 * and rescales the running scene. The full-screen and tate choices are kept in user defaults.
 */
#include "game/services/DisplayManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/platform/GxEGLViewProtocol.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/scene/GxScene.h"

namespace {
// Read only when getInstance first makes the manager, so a later setPlatform does not reach a
// manager that already exists.
DisplayService* s_service = nullptr;
g2d::GxEGLViewProtocol* s_view = nullptr;
// Never destroyed: the platform's service may be gone by static destruction. The program's exits
// restore the rotation themselves (ZelmekApp::terminate).
DisplayManager* s_manager = nullptr;

g2d::GxUserDefault* settings() { return g2d::GxUserDefault::sharedUserDefault(); }

// Presentation options of full screen: auto-hide dock and menu bar, no process switching.
constexpr unsigned kFullScreenPresentation = 37;
// Window styles passed to setWindowStyle; the title bar height is added to the window in windowed
// mode.
constexpr int kBorderless = 0;
constexpr int kTitledClosable = 3;
constexpr float kTitleBarHeight = 22.0f;
}  // namespace

DisplayManager* DisplayManager::getInstance() {
    if (!s_manager) s_manager = new DisplayManager(s_service, s_view);
    return s_manager;
}

void DisplayManager::setPlatform(DisplayService* service, g2d::GxEGLViewProtocol* view) {
    s_service = service;
    s_view = view;
}

DisplayManager* DisplayManager::existingInstance() { return s_manager; }

DisplayManager::DisplayManager(DisplayService* service, g2d::GxEGLViewProtocol* view)
    : service_(service), glView_(view) {
    init();
}

DisplayManager::~DisplayManager() { restoreRotation(); }

g2d::GxEGLViewProtocol* DisplayManager::view() const {
    // The engine's adapter is not held: the director's end deletes it, and a later launch in the
    // same process makes a new one.
    return glView_ ? glView_ : g2d::GxEGLView::sharedOpenGLView();
}

// Records the display's orientation and its starting rotation for restoreRotation, then fills the
// mode cache. isPortraitDisplay also updates AppConfig's landscape flag here.
void DisplayManager::init() {
    fullScreenActive_ = false;
    desktopSize_ = g2d::GxSize(0, 0);
    fullScreenWanted_ = settings()->getBoolForKey("fullScreen", true);
    if (!service_) return;  // no display at all: every request below is a no-op
    display_ = service_->mainDisplay();
    desktopSize_ = service_->mainScreenSize();
    portrait_ = isPortraitDisplay(display_) != 0;
    DisplayModeInfo info{};
    startRotation_ = getDisplayModeInfo(display_, &info) ? int32_t(info.rotation) : 0;
    listDisplayModes(false);
}

// An exact match on the mode's encoding string gives its bits per pixel; an unknown encoding gives
// 0, which isUsableMode refuses.
int DisplayManager::getBitsPerPixel(const DisplayService::Mode& mode) {
    static const struct {
        const char* encoding;
        int bits;
    } kEncodings[] = {{"--------RRRRRRRRGGGGGGGGBBBBBBBB", 32}, {"-RRRRRGGGGGBBBBB", 16}, {"PPPPPPPP", 8},
                      {"PPPP", 4}, {"PP", 2}, {"P", 1}};
    for (const auto& e : kEncodings)
        if (mode.encoding == e.encoding) return e.bits;
    return 0;
}

// Checks long and short sides whatever the orientation; a square mode is checked as portrait.
bool DisplayManager::isUsableMode(const DisplayModeInfo& info) {
    if (info.bitsPerPixel != 32) return false;
    if (info.width > info.height) return info.width >= kSmallestLongSide && info.height >= kSmallestShortSide;
    return info.width >= kSmallestShortSide && info.height >= kSmallestLongSide;
}

// Any count is folded into 0 to 3 before the lookup: -1 gives ((-1 % 4) + 4) % 4 = 3, and 5 gives
// 1.
uint32_t DisplayManager::rotationOptionWord(int quarterTurns) {
    static const uint32_t kWords[4] = {0x400, 0x300400, 0x600400, 0x500400};
    return kWords[((quarterTurns % 4) + 4) % 4];
}

// A mode that cannot be read leaves out zeroed; an unusable mode still fills out but returns
// false. A negative rotation is stored as 0.
bool DisplayManager::getDisplayModeInfo(uint32_t display, DisplayModeInfo* out) {
    DisplayService::Mode mode;
    if (!service_ || !service_->currentMode(display, &mode)) {
        *out = DisplayModeInfo{};
        return false;
    }
    *out = DisplayModeInfo{uint64_t(getBitsPerPixel(mode)), mode.width, mode.height, mode.refresh,
                           uint64_t(std::max(0, service_->rotation(display)))};
    return isUsableMode(*out);
}

// Gives 0 when the mode is unusable, even on a rotated display.
int DisplayManager::getDisplayRotation(uint32_t display) {
    DisplayModeInfo info{};
    return getDisplayModeInfo(display, &info) ? int(info.rotation) : 0;
}

// Portrait only when width/height is below 1, so a square or unreadable mode counts as landscape.
int DisplayManager::isPortraitDisplay(uint32_t display) {
    DisplayService::Mode mode;
    int portrait = 0;
    if (service_ && service_->currentMode(display, &mode) && mode.height != 0)
        portrait = float(mode.width) / float(mode.height) < 1.0f ? 1 : 0;
    AppConfig::getInstance()->setLandscapeScreen(portrait ? 0 : 1);
    return portrait;
}

// The size comes from ScreenInfo's stored sizes for the display's orientation, not from the
// display mode.
g2d::GxSize DisplayManager::getWindowSize(uint32_t display) {
    int w = 0, h = 0;
    if (isPortraitDisplay(display))
        ScreenInfo::getInstance()->getPortraitSize(&w, &h);
    else
        ScreenInfo::getInstance()->getLandscapeSize(&w, &h);
    return g2d::GxSize(float(w), float(h));
}

// Cached until rebuild is true; returns a copy. On a portrait display sizes are swapped into
// portrait order, sizes already listed (other refresh rates) keep the first mode seen, and the
// list is sorted by width, then height.
std::vector<DisplayModeInfo> DisplayManager::listDisplayModes(bool rebuild) {
    if (rebuild) {
        modes_.clear();
        modesBuilt_ = false;
    }
    if (modesBuilt_) return modes_;
    modes_.clear();
    if (service_) {
        for (const DisplayService::Mode& mode : service_->allModes(display_)) {
            DisplayModeInfo info{uint64_t(getBitsPerPixel(mode)), mode.width, mode.height, mode.refresh, 0};
            if (portrait_ && info.width > info.height) std::swap(info.width, info.height);
            if (!isUsableMode(info)) continue;
            const bool listed = std::any_of(modes_.begin(), modes_.end(), [&](const DisplayModeInfo& m) {
                return m.width == info.width && m.height == info.height;
            });
            if (!listed) modes_.push_back(info);
        }
    }
    std::stable_sort(modes_.begin(), modes_.end(), [](const DisplayModeInfo& a, const DisplayModeInfo& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    modesBuilt_ = true;
    return modes_;
}

void DisplayManager::screenResized() {
    if (onScreenResized_) onScreenResized_();
}

// -1 re-applies the current orientation: portrait_ is cleared, so a portrait display (turns 1)
// requests the rotation again, while a landscape one (turns 0) changes nothing.
bool DisplayManager::setTateMode(int quarterTurns) {
    int turns = quarterTurns;
    if (turns == -1) {
        turns = portrait_ ? 1 : 0;
        portrait_ = false;  // a portrait state is requested afresh
    } else if (turns >= 4 || turns < 0) {
        // Counts below -1 have no meaning: they are taken as no turn, like 4 and above.
        turns = 0;
    }
    bool changed = false;
    if (portrait_ != (turns != 0) && service_ &&
        service_->requestRotation(display_, rotationOptionWord(turns)) == 0) {
        // Waits whole seconds before the window size is read.
        if (settleSeconds_) sleep(settleSeconds_);
        g2d::GxSize size = getWindowSize(display_);
        // Makes the size match the target: with turns 1 and 1024x768 the test is false != true, so
        // it becomes 768x1024.
        if ((turns == 0) != (size.width > size.height)) std::swap(size.width, size.height);
        portrait_ = turns != 0;
        view()->setFrameSize(size.width, size.height);
        setWindowFrame(int(size.width), int(size.height));
        view()->setDesignResolutionSize(size.width, size.height, g2d::kResolutionLargerScale);
        screenResized();
        rescaleRunningScene();
        changed = true;
    }
    // Saved whether or not the rotation was made; a refused request leaves portrait_ false.
    settings()->setBoolForKey("tateMode", portrait_);
    return changed;
}

// Unlike setTateMode, -1 is taken as no turn; true at once when the display already has the
// requested orientation.
bool DisplayManager::canTurnTo(int quarterTurns) {
    const int turns = quarterTurns < 0 || quarterTurns >= 4 ? 0 : quarterTurns;
    if (portrait_ == (turns != 0)) return true;
    return service_ && service_->canRotate(display_, rotationOptionWord(turns));
}

// Picks the first usable mode whose unswapped size matches exactly; callers check service_ first.
bool DisplayManager::applyModeOfSize(float width, float height) {
    for (const DisplayService::Mode& mode : service_->allModes(display_)) {
        DisplayModeInfo info{uint64_t(getBitsPerPixel(mode)), mode.width, mode.height, mode.refresh, 0};
        if (!isUsableMode(info) || float(info.width) != width || float(info.height) != height) continue;
        return service_->applyMode(display_, mode);
    }
    return false;
}

// Acts only after toggleFullScreen or setResolution set fullScreenWanted_, which is cleared at the
// end, so each switch needs a new request.
bool DisplayManager::enterFullScreen() {
    if (fullScreenActive_) return true;
    if (!fullScreenWanted_ || !service_) return false;
    service_->setWindowStyle(kBorderless);
    DisplayModeInfo current{};
    if (!getDisplayModeInfo(display_, &current)) return false;
    const g2d::GxSize size = getWindowSize(display_);
    if (applyModeOfSize(size.width, size.height)) {
        fullScreenActive_ = true;
        view()->setFrameSize(size.width, size.height);
        setWindowFrame(int(size.width), int(size.height));
        view()->setDesignResolutionSize(size.width, size.height, g2d::kResolutionLargerScale);
        // When setTateMode rotates it has already notified and rescaled, so these run only when it
        // changed nothing.
        if (!setTateMode(-1)) {
            screenResized();
            rescaleRunningScene();
        }
        settings()->setBoolForKey("fullScreen", true);
        service_->makeGLViewFirstResponder();
        if (!service_->setPresentationOptions(kFullScreenPresentation))
            std::fprintf(stderr, "Error.  Make sure you have a valid combination of options.\n");
    } else {
        // No mode of the window size: active is set so leaveFullScreen runs its whole path, then
        // the manager stays windowed and saves that choice.
        fullScreenActive_ = true;
        leaveFullScreen();
        settings()->setBoolForKey("fullScreen", false);
        fullScreenActive_ = false;
    }
    fullScreenWanted_ = false;
    return fullScreenActive_;
}

bool DisplayManager::leaveFullScreen() {
    if (!fullScreenActive_) return true;
    if (!fullScreenWanted_ || !service_) return false;
    service_->setWindowStyle(kTitledClosable);
    DisplayModeInfo current{};
    if (!getDisplayModeInfo(display_, &current)) return false;
    // Goes back to the mode of the desktop size recorded by init.
    applyModeOfSize(desktopSize_.width, desktopSize_.height);
    service_->makeGLViewFirstResponder();
    service_->setPresentationOptions(0);
    fullScreenActive_ = false;
    fullScreenWanted_ = false;
    const g2d::GxSize size = getWindowSize(display_);
    setWindowFrame(int(size.width), int(size.height));
    view()->setFrameSize(size.width, size.height);
    view()->setDesignResolutionSize(size.width, size.height, g2d::kResolutionLargerScale);
    if (!setTateMode(-1)) {
        rescaleRunningScene();
        screenResized();
    }
    settings()->setBoolForKey("fullScreen", false);
    return true;
}

// The new choice is saved before the switch, and enter or leave may save again.
void DisplayManager::toggleFullScreen() {
    fullScreenWanted_ = true;
    if (fullScreenActive_) {
        settings()->setBoolForKey("fullScreen", false);
        leaveFullScreen();
    } else {
        settings()->setBoolForKey("fullScreen", true);
        enterFullScreen();
    }
}

// Both orientations are stored (landscape w x h, portrait h x w).
void DisplayManager::setResolution(int width, int height) {
    ScreenInfo::getInstance()->setLandscapeSize(width, height);
    ScreenInfo::getInstance()->setPortraitSize(height, width);
    settings()->setIntegerForKey("resolutionWidth", width);
    settings()->setIntegerForKey("resolutionHeight", height);
    if (AppConfig::getInstance()->isLandscapeScreen())
        view()->setFrameSize(float(width), float(height));
    else
        view()->setFrameSize(float(height), float(width));
    // The active flag is flipped so the matching enter or leave runs in full and applies the new
    // size: in full screen, active is cleared and enterFullScreen picks a mode of the new size.
    fullScreenWanted_ = true;
    if (fullScreenActive_) {
        fullScreenActive_ = false;
        enterFullScreen();
    } else {
        fullScreenActive_ = true;
        leaveFullScreen();
    }
}

// Windowed: 800x600 on a 1440x900 desktop gives height 622 and origin ((1440-800)/2,
// (900-622)/2-22) = (320, 117). Full screen: origin 0,0 and no title bar.
g2d::GxRect DisplayManager::windowFrameOnDesktop(int width, int height, g2d::GxSize desktop, bool fullScreen) {
    const float windowHeight = fullScreen ? float(height) : float(height) + kTitleBarHeight;
    g2d::GxPoint origin(0, 0);
    if (!fullScreen)
        origin = g2d::GxPoint((desktop.width - float(width)) * 0.5f,
                              (desktop.height - windowHeight) * 0.5f - kTitleBarHeight);
    return g2d::GxRect(origin.x, origin.y, float(width), windowHeight);
}

// The desktop size is turned to the display's orientation: a portrait display with a 1440x900
// desktop uses 900x1440. The GL view fills the window's content from 0,0.
void DisplayManager::setWindowFrame(int width, int height) {
    g2d::GxSize desktop = desktopSize_;
    if (portrait_ != (desktop.height > desktop.width)) std::swap(desktop.width, desktop.height);
    if (!service_) return;
    service_->setWindowFrame(windowFrameOnDesktop(width, height, desktop, fullScreenActive_));
    service_->setGLViewFrame(g2d::GxRect(0, 0, float(width), float(height)));
}

// Centres the scene in the design resolution: content 480x320 in design 960x640 is placed at (240,
// 160). Full screen scales by the smaller design/content ratio, here min(2, 2) = 2; windowed by
// the larger content/design ratio.
void DisplayManager::rescaleRunningScene() {
    g2d::GxScene* scene = g2d::GxDirector::sharedDirector()->getRunningScene();
    if (!scene) return;
    const g2d::GxSize c = scene->getContentSize();
    const g2d::GxSize d = view()->getDesignResolutionSize();
    if (c.width <= 0 || c.height <= 0 || d.width <= 0 || d.height <= 0) return;  // nothing to scale by
    scene->setPosition(g2d::GxPoint((d.width - c.width) * 0.5f, (d.height - c.height) * 0.5f));
    if (fullScreenActive_)
        scene->setScale(std::min(d.width / c.width, d.height / c.height));
    else
        scene->setScale(std::max(c.height / d.height, c.width / d.width));
}

// startRotation_ is divided by 90 into quarter turns, so 270 requests 3 turns; the result of the
// request is not checked.
void DisplayManager::restoreRotation() {
    if (!service_) return;
    service_->requestRotation(display_, rotationOptionWord((startRotation_ / 90) % 4));
}
