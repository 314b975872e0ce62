// The main menu in the real window under a virtual X server, through full screen on, full screen
// off and a new resolution: after each, the screen shows the menu over the whole surface (pixel
// probes at places computed from the menu's layout), and a click at an item's drawn centre
// activates it. The quit item then ends the run with status 0 while the menu music plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/standin-resources/StandinPictures.h"

namespace vytest {
namespace {

uint32_t colourOf(const char* folder, const char* name) {
    for (int i = 0; i < standin::kPictureCount; ++i)
        if (standin::sameName(standin::kPictures[i].folder, folder) && standin::sameName(standin::kPictures[i].name, name))
            return standin::pictureColour(i);
    return 0;
}

bool near(const uint8_t* p, uint32_t colour, int tolerance) {
    const int want[3] = {int(colour >> 16 & 255), int(colour >> 8 & 255), int(colour & 255)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - want[i]) > tolerance) return false;
    return true;
}

std::string describe(const uint8_t* p) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", p[0], p[1], p[2]);
    return text;
}

class FrontEndWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.running()) << x.error();
        ASSERT_TRUE(client.connected());
        // A first start would take full screen ("fullScreen" unset reads as on): this one starts
        // in a window.
        vy::UserDefaults& settings = vy::UserDefaults::standard();
        settings.setBool("fullScreen", false);
        settings.flush();
        run = std::make_unique<ProgramRun>("cd '" + dir.path() + "' && " + x.env() + "exec '" FRONTEND_DRIVER "'",
                                           dir.file("out.txt"));
        ASSERT_TRUE(run->started());
    }

    // The menu as the screen shows it: the surface has the window's size and the menu covers it.
    // The items' places come from the menu's layout: the bars span the width at 3/12 (play) and
    // 2/12 (options) of the height from the bottom. Then a click on the options bar's centre.
    void checkMenu(const char* when, int width, int height) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(run->waitForOutput("menu ready", ++menus)) << run->output();
        const XClient::Geometry g = client.geometry(client.surface());
        ASSERT_EQ(g.width, width) << run->output();
        ASSERT_EQ(g.height, height) << run->output();
        const XClient::Shot shot = client.grab(g);
        ASSERT_EQ(shot.width, width);

        // Nothing of the surface is left black: edges, corners and centre show the menu.
        for (double fx : {0.02, 0.5, 0.98})
            for (double fy : {0.02, 0.5, 0.98}) {
                const uint8_t* p = shot.at(int(fx * width), int(fy * height));
                EXPECT_GT(p[0] + p[1] + p[2], 60) << "black at " << fx << ", " << fy;
            }
        const uint32_t bar = colourOf("menus", "slide"), barRolled = colourOf("menus", "slide_roll");
        const int playY = int(height * (1 - 3.0 / 12)), optionsY = int(height * (1 - 2.0 / 12));
        for (const int y : {playY, optionsY})
            for (double fx : {0.3, 0.7}) {
                const uint8_t* p = shot.at(int(fx * width), y);
                EXPECT_TRUE(near(p, bar, 12) || near(p, barRolled, 12))
                    << "no bar at " << fx << " of the width, row " << y << ": " << describe(p);
            }

        // A click where nothing is drawn would wait for ever: the run ends here instead.
        ASSERT_FALSE(HasFailure()) << "the menu is not drawn over the surface\n" << run->output();
        client.click(client.surface(), width / 2, optionsY);
        EXPECT_TRUE(run->waitForOutput("scene requested 4", ++choices)) << run->output();
    }

    XvfbServer x{"1280x800x24"};
    XClient client{x.name()};
    TempDir dir;
    std::unique_ptr<ProgramRun> run;
    int menus = 0, choices = 0;
};

TEST_F(FrontEndWindowTest, TheMenuFillsTheSurfaceAndTakesClicksAfterEachDisplayChange) {
    // The window takes the desktop's size, drawn at 778 / 800 of it so that the window and its
    // title bar's room fit the screen. After each change the game comes back to a fresh menu (a
    // chosen item leaves the menu without input).
    ASSERT_NO_FATAL_FAILURE(checkMenu("at start", 1244, 778));
    const struct {
        const char* name;
        const char* command;
        const char* answer;
        int width, height;
    } changes[] = {
        {"full screen", "toggle", "display 1 window 1280x800", 1280, 800},
        {"full screen off", "toggle", "display 0 window 1244x778", 1244, 778},
        {"1024 x 768", "resolution 1024 768", "display 0 window 1024x768", 1024, 768},
    };
    for (const auto& c : changes) {
        run->send(c.command);
        ASSERT_TRUE(run->waitForOutput(c.answer)) << c.name << "\n" << run->output();
        run->send("menu");
        ASSERT_NO_FATAL_FAILURE(checkMenu(c.name, c.width, c.height));
    }

    // The quit item, in the top right corner, ends the run at once with status 0.
    run->send("menu");
    ASSERT_TRUE(run->waitForOutput("menu ready", ++menus)) << run->output();
    client.click(client.surface(), 1024 - 10, 768 / 12);
    EXPECT_EQ(run->wait(), 0) << run->output();
}

}  // namespace
}  // namespace vytest
