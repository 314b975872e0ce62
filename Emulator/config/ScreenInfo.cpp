/*
 * Holds one process-wide set of landscape and portrait screen sizes: getInstance hands out the
 * single object, init fills it once, and the getters and setters read and replace the size pairs.
 */
#include "Emulator/config/ScreenInfo.h"

// The function-local static is built on the first call, so every caller shares one object.
ScreenInfo* ScreenInfo::getInstance() {
    static ScreenInfo instance;
    return &instance;
}

void ScreenInfo::init(int landscapeWidth, int landscapeHeight, int portraitWidth, int portraitHeight) {
    // Later init calls return here, but the set functions still change the sizes.
    if (initialised_) return;
    initialised_ = true;
    landscapeWidth_ = landscapeWidth;
    landscapeHeight_ = landscapeHeight;
    portraitWidth_ = portraitWidth;
    portraitHeight_ = portraitHeight;
    reserved_ = 0;
}

void ScreenInfo::getPortraitSize(int* width, int* height) const {
    if (width) *width = portraitWidth_;
    if (height) *height = portraitHeight_;
}

void ScreenInfo::getLandscapeSize(int* width, int* height) const {
    if (width) *width = landscapeWidth_;
    if (height) *height = landscapeHeight_;
}

void ScreenInfo::setPortraitSize(int width, int height) {
    portraitWidth_ = width;
    portraitHeight_ = height;
}

void ScreenInfo::setLandscapeSize(int width, int height) {
    landscapeWidth_ = width;
    landscapeHeight_ = height;
}
