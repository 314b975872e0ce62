// A display service over a made-up main display: its modes, current mode and rotation are set by
// the test, and every request is recorded. Rotation requests succeed unless refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/GxEGLViewProtocol.h"
#include "game/services/DisplayService.h"

namespace vytest {

// Every mode gets the same pixel-format string, so modes differ only in width, height and refresh
// rate.
inline DisplayService::Mode mode32(uint64_t w, uint64_t h, uint64_t hz = 60) {
    return {"--------RRRRRRRRGGGGGGGGBBBBBBBB", w, h, hz};
}

class FakeDisplayService : public DisplayService {
public:
    // allModes returns this list for any display id; it is empty unless a test fills it.
    std::vector<Mode> modes;
    // This is reported by currentMode and mainScreenSize; applyMode and requestRotation change it.
    Mode current = mode32(1440, 900);
    // When false, mainScreenSize reports 0 by 0.
    bool hasScreen = true;
    int rotationDegrees = 0;
    bool refuseRotation = false;
    bool refuseConfiguration = false;
    bool refusePresentation = false;

    // Each request is appended in call order, even when it is refused.
    std::vector<uint32_t> rotationRequests;
    std::vector<Mode> applied;
    std::vector<int> styles;
    std::vector<g2d::GxRect> windowFrames;
    std::vector<g2d::GxRect> viewFrames;
    std::vector<unsigned> presentations;

    // A fixed id; the other overrides ignore the display they are given.
    uint32_t mainDisplay() override { return 7; }
    g2d::GxSize mainScreenSize() override {
        return hasScreen ? g2d::GxSize(float(current.width), float(current.height)) : g2d::GxSize(0, 0);
    }
    bool currentMode(uint32_t, Mode* out) override {
        *out = current;
        return true;
    }
    std::vector<Mode> allModes(uint32_t) override { return modes; }
    int rotation(uint32_t) override { return rotationDegrees; }
    // A refused mode leaves both current and applied unchanged.
    bool applyMode(uint32_t, const Mode& mode) override {
        if (refuseConfiguration) return false;
        applied.push_back(mode);
        current = mode;
        return true;
    }
    // The upper 16 bits of the word pick the angle: 0x30 is 90, 0x60 is 180, 0x50 is 270, and
    // anything else is 0. Sides swap only when a quarter turn starts or ends. For example,
    // 1440x900 at 0 with 0x30 becomes 900x1440 at 90, and a later 0x50 keeps 900x1440 at 270. A
    // refusal returns -1 and changes nothing.
    int requestRotation(uint32_t, uint32_t word) override {
        rotationRequests.push_back(word);
        if (refuseRotation) return -1;
        // A real display swaps its sides on each quarter turn.
        const bool turnedNow = (word >> 16) == 0x30 || (word >> 16) == 0x50;
        const bool turnedBefore = rotationDegrees == 90 || rotationDegrees == 270;
        if (turnedNow != turnedBefore) std::swap(current.width, current.height);
        rotationDegrees = (word >> 16) == 0x30 ? 90 : (word >> 16) == 0x60 ? 180 : (word >> 16) == 0x50 ? 270 : 0;
        return 0;
    }
    bool canRotate(uint32_t, uint32_t) override { return !refuseRotation; }
    void setWindowStyle(int mask) override { styles.push_back(mask); }
    void setWindowFrame(const g2d::GxRect& frame) override { windowFrames.push_back(frame); }
    void setGLViewFrame(const g2d::GxRect& frame) override { viewFrames.push_back(frame); }
    void makeGLViewFirstResponder() override {}
    // The options are recorded even when refusePresentation makes the call fail.
    bool setPresentationOptions(unsigned options) override {
        presentations.push_back(options);
        return !refusePresentation;
    }
};

// A view adapter that keeps the sizes it is given and leaves the director alone (no GL here).
class RecordingViewAdapter : public g2d::GxEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    // The size and policy are only stored, and the getter returns them as they were given.
    void setDesignResolutionSize(float width, float height, g2d::ResolutionPolicy policy) override {
        design = g2d::GxSize(width, height);
        lastPolicy = policy;
    }
    const g2d::GxSize& getDesignResolutionSize() const override { return design; }
    g2d::GxSize design;
    // It starts as kResolutionUnset, so a test can tell whether setDesignResolutionSize was ever
    // called.
    g2d::ResolutionPolicy lastPolicy = g2d::kResolutionUnset;
};

}  // namespace vytest
