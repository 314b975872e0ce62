#include "app/XRandRRotation.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The transforms of the option word's upper half word (axes swapped 0x10, x inverted 0x20, y
// inverted 0x40), by quarter turns clockwise.
constexpr uint32_t kSetTransformOption = 0x400;
constexpr uint32_t kTransformOfQuarterTurns[4] = {0x00, 0x30, 0x60, 0x50};
// RandR's rotation for the same quarter turns (RandR turns counter-clockwise).
constexpr Rotation kRandRRotationOfQuarterTurns[4] = {RR_Rotate_0, RR_Rotate_270, RR_Rotate_180, RR_Rotate_90};
constexpr Rotation kRandRRotations = RR_Rotate_0 | RR_Rotate_90 | RR_Rotate_180 | RR_Rotate_270;

// One connection to an X server with RandR, and the root screen's configuration; closed with it.
class XRandRScreenSession {
public:
    explicit XRandRScreenSession(const char* displayName) : display_(XOpenDisplay(displayName)) {
        // Asked of the core protocol first: RandR's own query keeps a record of a server without
        // the extension that closing the display does not free.
        int opcode = 0, eventBase = 0, errorBase = 0;
        if (!display_ || !XQueryExtension(display_, "RANDR", &opcode, &eventBase, &errorBase)) return;
        if (!XRRQueryExtension(display_, &eventBase, &errorBase)) return;
        root_ = DefaultRootWindow(display_);
        config_ = XRRGetScreenInfo(display_, root_);
    }
    ~XRandRScreenSession() {
        if (config_) XRRFreeScreenConfigInfo(config_);
        if (display_) XCloseDisplay(display_);
    }
    XRandRScreenSession(const XRandRScreenSession&) = delete;
    XRandRScreenSession& operator=(const XRandRScreenSession&) = delete;

    // Null without an X display, or when the server has no RandR.
    XRRScreenConfiguration* config() const { return config_; }
    Display* display() const { return display_; }
    Window root() const { return root_; }

private:
    Display* display_;
    Window root_ = 0;
    XRRScreenConfiguration* config_ = nullptr;
};

}  // namespace

namespace XRandRRotation {

unsigned rotationOfOptionWord(uint32_t optionWord) {
    if ((optionWord & 0xffffu) != kSetTransformOption) return 0;
    const uint32_t transform = optionWord >> 16;
    for (int turns = 0; turns < 4; ++turns)
        if (kTransformOfQuarterTurns[turns] == transform) return kRandRRotationOfQuarterTurns[turns];
    return 0;
}

int degreesOfRotation(unsigned randrRotation) {
    const unsigned rotation = randrRotation & kRandRRotations;
    for (int turns = 0; turns < 4; ++turns)
        if (kRandRRotationOfQuarterTurns[turns] == rotation) return turns * 90;
    return -1;
}

bool currentRotation(const char* displayName, int* degrees) {
    *degrees = 0;
    XRandRScreenSession session(displayName);
    if (!session.config()) return false;
    Rotation current = 0;
    XRRConfigCurrentConfiguration(session.config(), &current);
    const int turned = degreesOfRotation(current);
    if (turned < 0) return false;
    *degrees = turned;
    return true;
}

bool offersRotation(const char* displayName, uint32_t optionWord) {
    const Rotation wanted = Rotation(rotationOfOptionWord(optionWord));
    if (wanted == 0) return false;
    XRandRScreenSession session(displayName);
    if (!session.config()) return false;
    Rotation reported = 0;
    return (XRRConfigRotations(session.config(), &reported) & wanted) != 0;
}

int requestRotation(const char* displayName, uint32_t optionWord) {
    const Rotation wanted = Rotation(rotationOfOptionWord(optionWord));
    if (wanted == 0) return -1;
    XRandRScreenSession session(displayName);
    if (!session.config()) return -1;
    Rotation current = 0;
    const SizeID size = XRRConfigCurrentConfiguration(session.config(), &current);
    Rotation reported = 0;
    const Rotation offered = XRRConfigRotations(session.config(), &reported);
    if ((offered & wanted) == 0) return -1;
    // A mirrored screen stays mirrored: only the turn changes.
    const Rotation rotation = wanted | (current & (RR_Reflect_X | RR_Reflect_Y));
    const short rate = XRRConfigCurrentRate(session.config());
    const Status status = XRRSetScreenConfigAndRate(session.display(), session.config(), session.root(), size,
                                                    rotation, rate, CurrentTime);
    return status == RRSetConfigSuccess ? 0 : int(status);
}

}  // namespace XRandRRotation
