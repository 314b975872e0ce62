// The program with the game's launch hook and its real scenes, opened on the main menu and driven
// from standard input, one command a line, for the window tests and the front end's benchmark:
//   toggle            the display manager switches full screen on or off;
//   resolution W H    the display manager sets that resolution;
//   menu              a fresh main menu replaces the running scene, as the game returns to it.
//   measure S         after S seconds: the CPU time of the main thread and of the whole process
//                     as shares of one core, and the frames drawn meanwhile.
// It answers "display <full screen 0|1> window <w>x<h>" after each display change and "menu ready"
// once a main menu has run 90 frames (its entry movements are over). The settings item's scene
// request is answered by printing "scene requested 4".
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ZelmekApp.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"
#include "engine/platform/linux/GxWindow.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/MainMenu.h"
#include "game/services/DisplayManager.h"
#include "game/services/SceneHelper.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The menu stays where it is, its items off, as with any scene still to come.
g2d::GxScene* settingsRequested() {
    std::printf("scene requested %d\n", int(SceneId::Settings));
    return nullptr;
}

// Runs every frame on the main thread: reads the commands and tells when a menu is ready.
class Commands : public g2d::GxObject {
public:
    Commands() { fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK); }

    void update(float) override {
        g2d::GxScene* running = g2d::GxDirector::sharedDirector()->getRunningScene();
        if (running != scene_) {
            scene_ = running;
            sceneFrames_ = 0;
        }
        if (++sceneFrames_ == 90) std::printf("menu ready\n");
        if (measuring_) {
            ++frames_;
            if (Clock::now() >= measureEnd_) report();
        }
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n > 0) pending_.append(buffer, size_t(n));
        for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            run(line);
        }
    }

private:
    void run(const std::string& line) {
        DisplayManager* display = DisplayManager::getInstance();
        int w = 0, h = 0, seconds = 0;
        if (line == "toggle") {
            display->toggleFullScreen();
            printDisplay();
        } else if (std::sscanf(line.c_str(), "resolution %d %d", &w, &h) == 2) {
            display->setResolution(w, h);
            printDisplay();
        } else if (line == "menu") {
            g2d::GxDirector::sharedDirector()->replaceScene(MainMenu::createScene());
        } else if (std::sscanf(line.c_str(), "measure %d", &seconds) == 1) {
            measuring_ = true;
            frames_ = 0;
            start_ = Clock::now();
            measureEnd_ = start_ + std::chrono::seconds(seconds);
            mainStart_ = cpuSeconds(RUSAGE_THREAD);
            processStart_ = cpuSeconds(RUSAGE_SELF);
        }
    }
    void printDisplay() {
        g2d::GxWindow* window = g2d::GxWindow::sharedWindow();
        std::printf("display %d window %dx%d\n", DisplayManager::getInstance()->isFullScreenActive() ? 1 : 0,
                    window->width(), window->height());
    }
    void report() {
        measuring_ = false;
        const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("measured %.1f s: main thread %.1f%% of a core, process %.1f%%, %d frames\n", wall,
                    100 * (cpuSeconds(RUSAGE_THREAD) - mainStart_) / wall,
                    100 * (cpuSeconds(RUSAGE_SELF) - processStart_) / wall, frames_);
    }

    g2d::GxScene* scene_ = nullptr;
    int sceneFrames_ = 0;
    std::string pending_;
    bool measuring_ = false;
    int frames_ = 0;
    Clock::time_point start_, measureEnd_;
    double mainStart_ = 0, processStart_ = 0;
};

class DriverApp : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override {
        if (!AppDelegate::applicationDidFinishLaunching()) return false;
        SceneHelper::setSceneCreator(SceneId::Settings, &settingsRequested);
        // The splash never enters: the main menu takes its place before the first frame.
        g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
        director->replaceScene(MainMenu::createScene());
        Commands* commands = new Commands();
        director->getScheduler()->scheduleUpdateForTarget(commands, 0, false);
        commands->release();
        return true;
    }
};

DriverApp s_driverApp;

}  // namespace

int main(int argc, char** argv) {
    ZelmekApp::setStopApplication([] { s_driverApp.stopApplication(); });
    return ZelmekApp::applicationMain(argc, argv);
}
