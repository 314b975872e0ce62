// The video options: scanlines, aspect mode, texture filtering, full screen or window, window
// resolution and portrait (turned display) mode. Aspect and filtering are stored as they change;
// scanlines, resolution, full screen and portrait mode are applied when the screen is left, back
// to a new settings screen. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/GxGeometry.h"
#include "game/options/OptionsFrame.h"
#include "game/services/DisplayManager.h"
#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

// Layer for the video options screen, built by create or createScene; the selector methods below
// are the targets of its rows' slides and arrows.
class VideoOptions : public ZelGxLayer {
public:
    static g2d::GxScene* createScene();
    static VideoOptions* create();

    ~VideoOptions() override = default;
    bool init() override;
    void keyBackClicked() override;
    // Both the back tab and the back key end here; it is virtual, so it can be overridden.
    virtual void applyAndLeave(g2d::GxObject* sender);

    void nextScanlines(g2d::GxObject* sender);
    void previousScanlines(g2d::GxObject* sender);
    void toggleAspectRatio(g2d::GxObject* sender);
    void toggleFiltering(g2d::GxObject* sender);
    void toggleFullScreen(g2d::GxObject* sender);
    void nextResolution(g2d::GxObject* sender);
    void previousResolution(g2d::GxObject* sender);
    void togglePortraitMode(g2d::GxObject* sender);
    void loopCloud(g2d::GxNode* cloud);
    void startArrowWobble(g2d::GxNode* node);
    void goToSettings(g2d::GxNode* node);

    // Read-only views of the pending choices and of the rows.
    int scanlineId() const { return scanlines_; }
    int aspectState() const { return aspect_; }
    int selectedMode() const { return selectedMode_; }
    const std::vector<DisplayModeInfo>& modes() const { return modes_; }
    const OptionsFrame::Row& scanlinesRow() const { return scanlinesRow_; }
    const OptionsFrame::Row& aspectRow() const { return aspectRow_; }
    const OptionsFrame::Row& fullScreenRow() const { return fullScreenRow_; }
    const OptionsFrame::Row& resolutionRow() const { return resolutionRow_; }
    const OptionsFrame::Row& portraitRow() const { return portraitRow_; }

private:
    void showScanlines();
    void stepResolution(bool forward);
    void playExitAnimation();
    void setRowText(const OptionsFrame::Row& row, const std::string& text);

    float width_ = 0, height_ = 0;
    g2d::GxSize windowSize_;
    SceneHelper helper_;
    // Display modes listed in init. selectedMode_ indexes into this list and is only read when the
    // list is not empty.
    std::vector<DisplayModeInfo> modes_;
    int selectedMode_ = 0;
    bool fullScreen_ = true;
    bool portrait_ = false;
    // Aspect state as stored under aspectRatioState; presses move it between 2 and 3.
    int aspect_ = 2;
    bool filtering_ = true;
    // Scanline level 0, 1 or 2; init maps any other stored value to 0.
    int scanlines_ = 0;
    // Set by the first applyAndLeave, so every later call returns at once.
    bool leaving_ = false;
    OptionsFrame::Space space_;
    OptionsFrame::Row fullScreenRow_;
    OptionsFrame::Row portraitRow_;
    OptionsFrame::Row resolutionRow_;
    OptionsFrame::Row aspectRow_;
    OptionsFrame::Row filteringRow_;
    OptionsFrame::Row scanlinesRow_;
    g2d::GxMenuItemSprite* backTab_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;
    g2d::GxMenu* arrowMenu_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    // The two backdrop clouds; either may be null.
    g2d::GxSprite* clouds_[2] = {};
    // Current row texts, rebuilt each time a toggle runs.
    std::string aspectText_;
    std::string filteringText_;
    std::string fullScreenText_;
    // Localized captions read once in init and put in front of the row values.
    std::string portraitCaption_;
    std::string resolutionCaption_;
    std::string scanlinesCaption_;
};
