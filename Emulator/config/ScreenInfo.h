// The screen's sizes in both orientations. The first init of the process wins (the launch sets it
// from the window; the runner's later default init is then ignored).
#pragma once

class ScreenInfo {
public:
    static ScreenInfo* getInstance();

    void init(int landscapeWidth, int landscapeHeight, int portraitWidth, int portraitHeight);
    void getPortraitSize(int* width, int* height) const;
    void getLandscapeSize(int* width, int* height) const;
    void setPortraitSize(int width, int height);
    void setLandscapeSize(int width, int height);
    int getDeviceKind() const { return deviceKind_; }
    bool needsMenuFrame() const { return false; }
    // False: the runner never calls the board's pause and resume hooks.
    bool callsBoardPauseHooks() const { return false; }

private:
    int deviceKind_ = 0;
    int reserved_ = 0;
    int portraitWidth_ = 0;
    int portraitHeight_ = 0;
    int landscapeWidth_ = 0;
    int landscapeHeight_ = 0;
    bool initialised_ = false;
};
