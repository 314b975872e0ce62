// Where the game window goes: the display manager's frame (centred, with room for a title bar)
// moved into the desktop's work area, so that no window runs off the screen.
#include <gtest/gtest.h>

#include "app/LinuxDisplayService.h"
#include "game/services/DisplayManager.h"

namespace {

TEST(WindowPlacementTest, TheCentredFrameIsKeptInsideTheWorkArea) {
    const struct {
        const char* name;
        int width, height;     // the view
        int screenW, screenH;  // the screen, and its work area (top-left origin)
        g2d::GxRect area;
        int x, y;  // the frame's top-left corner from the screen's top-left
    } cases[] = {
        // The display manager's own example: frame (208, 33, 1024, 790) from the bottom.
        {"1024 x 768 on 1440 x 900", 1024, 768, 1440, 900, g2d::GxRect(0, 0, 1440, 900), 208, 77},
        // Centred and 22 lower, the frame would end 17 below the screen.
        {"1024 x 768 on 1280 x 800", 1024, 768, 1280, 800, g2d::GxRect(0, 0, 1280, 800), 128, 10},
        {"the desktop's size in a window", 1280, 800, 1280, 800, g2d::GxRect(0, 0, 1280, 800), 0, 0},
        {"taller than the screen", 768, 1024, 1440, 900, g2d::GxRect(0, 0, 1440, 900), 336, 0},
        {"below a top panel", 1024, 768, 1440, 900, g2d::GxRect(0, 24, 1440, 876), 208, 77},
        {"a large one above a bottom panel", 1280, 800, 1440, 900, g2d::GxRect(0, 0, 1440, 860), 80, 38},
        {"beside a dock on the left", 1440, 800, 1440, 900, g2d::GxRect(64, 0, 1376, 900), 64, 61},
        {"a small one", 640, 480, 1920, 1080, g2d::GxRect(0, 0, 1920, 1080), 640, 311},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const g2d::GxRect frame = DisplayManager::windowFrameOnDesktop(
            c.width, c.height, g2d::GxSize(float(c.screenW), float(c.screenH)), false);
        const g2d::GxPoint at = LinuxDisplayService::placeWindow(frame, c.screenH, c.area);
        EXPECT_EQ(int(at.x), c.x);
        EXPECT_EQ(int(at.y), c.y);
    }
    // Full screen is the frame of the screen itself.
    const g2d::GxRect full = DisplayManager::windowFrameOnDesktop(1440, 900, g2d::GxSize(1440, 900), true);
    const g2d::GxPoint at = LinuxDisplayService::placeWindow(full, 900, g2d::GxRect(0, 0, 1440, 900));
    EXPECT_EQ(int(at.x), 0);
    EXPECT_EQ(int(at.y), 0);
}

}  // namespace
