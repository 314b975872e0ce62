// Where the game window goes: the display manager's frame (centred, with room for a title bar)
// moved into the desktop's work area, so that no window runs off the screen; a frame larger than
// the area is shrunk to fit it, the view keeping its aspect ratio.
#include <gtest/gtest.h>

#include <cmath>

#include "app/LinuxDisplayService.h"
#include "engine/platform/linux/EAGLView.h"
#include "game/services/DisplayManager.h"

namespace {

TEST(WindowPlacementTest, TheCentredFrameIsKeptInsideTheWorkArea) {
    const struct {
        const char* name;
        int width, height;     // the view
        int screenW, screenH;  // the screen, and its work area (top-left origin)
        g2d::GxRect area;
        int x, y;                // the frame's top-left corner from the screen's top-left
        int shownW, shownH;      // the view in window pixels
    } cases[] = {
        // The display manager's own example: frame (208, 33, 1024, 790) from the bottom.
        {"1024 x 768 on 1440 x 900", 1024, 768, 1440, 900, g2d::GxRect(0, 0, 1440, 900), 208, 77, 1024, 768},
        // Centred and 22 lower, the frame would end 17 below the screen.
        {"1024 x 768 on 1280 x 800", 1024, 768, 1280, 800, g2d::GxRect(0, 0, 1280, 800), 128, 10, 1024, 768},
        {"below a top panel", 1024, 768, 1440, 900, g2d::GxRect(0, 24, 1440, 876), 208, 77, 1024, 768},
        {"a large one above a bottom panel", 1280, 800, 1440, 900, g2d::GxRect(0, 0, 1440, 860), 80, 38, 1280, 800},
        {"a small one", 640, 480, 1920, 1080, g2d::GxRect(0, 0, 1920, 1080), 640, 311, 640, 480},
        {"exactly the work area's height", 1024, 778, 1280, 800, g2d::GxRect(0, 0, 1280, 800), 128, 0, 1024, 778},
        // Larger than the area: 778 / 800 of the size, 22 left for the title bar.
        {"the desktop's size in a window", 1280, 800, 1280, 800, g2d::GxRect(0, 0, 1280, 800), 18, 0, 1244, 778},
        {"the desktop's size below a top panel", 1440, 900, 1440, 900, g2d::GxRect(0, 24, 1440, 876), 37, 24, 1366,
         854},
        {"the desktop's size above a bottom panel", 1920, 1080, 1920, 1080, g2d::GxRect(0, 0, 1920, 1040), 55, 0,
         1809, 1018},
        {"taller than the screen", 768, 1024, 1440, 900, g2d::GxRect(0, 0, 1440, 900), 391, 0, 658, 878},
        {"wider than the area beside a dock on the left", 1440, 800, 1440, 900, g2d::GxRect(64, 0, 1376, 900), 64,
         79, 1376, 764},
        {"wider and taller than a small screen", 1920, 1080, 1024, 768, g2d::GxRect(0, 0, 1024, 768), 0, 107, 1024,
         576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const g2d::GxRect frame = DisplayManager::windowFrameOnDesktop(
            c.width, c.height, g2d::GxSize(float(c.screenW), float(c.screenH)), false);
        const LinuxDisplayService::Placement at = LinuxDisplayService::placeWindow(
            frame, g2d::GxSize(float(c.width), float(c.height)), c.screenH, c.area);
        EXPECT_EQ(int(at.topLeft.x), c.x);
        EXPECT_EQ(int(at.topLeft.y), c.y);
        EXPECT_EQ(at.width, c.shownW);
        EXPECT_EQ(at.height, c.shownH);
        // The window is as large as the view at its zoom, and its frame, title bar's room
        // included, lies in the work area.
        EXPECT_EQ(g2d::EAGLView::pixelsOf(float(c.width), at.zoom), at.width);
        EXPECT_EQ(g2d::EAGLView::pixelsOf(float(c.height), at.zoom), at.height);
        const float room = frame.size.height - float(c.height);
        EXPECT_GE(at.topLeft.x, c.area.origin.x);
        EXPECT_GE(at.topLeft.y, c.area.origin.y);
        EXPECT_LE(at.topLeft.x + float(at.width), c.area.origin.x + c.area.size.width);
        EXPECT_LE(at.topLeft.y + float(at.height) + room, c.area.origin.y + c.area.size.height);
        // Shrunk or not, the chosen size's shape, to the pixel.
        EXPECT_LE(at.zoom, 1.0f);
        EXPECT_LE(std::fabs(float(at.width) - float(at.height) * float(c.width) / float(c.height)),
                  1.0f + float(c.width) / float(c.height));
    }
    // Full screen is the frame of the screen itself.
    const g2d::GxRect full = DisplayManager::windowFrameOnDesktop(1440, 900, g2d::GxSize(1440, 900), true);
    const LinuxDisplayService::Placement at =
        LinuxDisplayService::placeWindow(full, g2d::GxSize(1440, 900), 900, g2d::GxRect(0, 0, 1440, 900));
    EXPECT_EQ(int(at.topLeft.x), 0);
    EXPECT_EQ(int(at.topLeft.y), 0);
    EXPECT_EQ(at.zoom, 1.0f);
    EXPECT_EQ(at.width, 1440);
}

}  // namespace
