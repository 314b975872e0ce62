#include "game/scenes/AppDelegate.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/scene/GxScene.h"
#include "engine/scene/GxScheduler.h"
#include "game/options/Settings.h"
#include "game/options/VideoOptions.h"
#include "game/scenes/EmuScene.h"
#include "game/scenes/GxGameLayer.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MissionSelectVyfiJet.h"
#include "game/scenes/MultiplayerUpdater.h"
#include "game/scenes/SelectMode.h"
#include "game/scenes/SplashScreen.h"
#include "game/scenes/TapToStart.h"
#include "game/services/DisplayManager.h"
#include "game/services/SceneHelper.h"
#include "log/Log.h"

using namespace g2d;

int AppDelegate::launchQuarterTurns(bool tateSetting, bool landscapeScreen) {
    return tateSetting || !landscapeScreen ? 1 : 0;
}

void AppDelegate::registerScenes() {
    SceneHelper::setSceneCreator(SceneId::Intro, &IntroScene::createScene);
    SceneHelper::setSceneCreator(SceneId::TapToStart, &TapToStart::createScene);
    SceneHelper::setSceneCreator(SceneId::MainMenu, &MainMenu::createScene);
    SceneHelper::setSceneCreator(SceneId::Emu, &EmuScene::createScene);
    SceneHelper::setSceneCreator(SceneId::EmuAlt, &EmuScene::createScene);
    installGameHost();
    SceneHelper::setSceneCreator(SceneId::SelectMode, &SelectMode::createScene);
    SceneHelper::setSceneCreator(SceneId::MissionSelect, &MissionSelectVyfiJet::createScene);
    SceneHelper::setSceneCreator(SceneId::Settings, &Settings::createScene);
    SceneHelper::setSceneCreator(SceneId::VideoOptions, &VideoOptions::createScene);
}

bool AppDelegate::runFirstScene(GxScene* scene) {
    if (!scene) {
        vy::log::warning("Cannot create the splash screen: nothing to run\n");
        return false;
    }
    GxDirector::sharedDirector()->runWithScene(scene);
    return true;
}

bool AppDelegate::applicationDidFinishLaunching() {
    GxDirector* director = GxDirector::sharedDirector();
    GxEGLView* view = GxEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    const GxSize window = director->getWinSize();
    view->setDesignResolutionSize(window.width, window.height, kResolutionLargerScale);
    director->setContentScaleFactor(2.0f);
    director->setDepthTest(false);

    // Scheduled for the life of the process: the scheduler keeps it alive.
    MultiplayerUpdater* updater = new MultiplayerUpdater();
    director->getScheduler()->scheduleUpdateForTarget(updater, 0, false);
    updater->release();

    director->setAnimationInterval(1.0 / 60);

    DisplayManager* display = DisplayManager::getInstance();
    // The runner takes the screen's size again after every turn and full-screen change; one not
    // made yet takes it when it is made.
    display->setScreenResizedHandler([] {
        if (Emulator* runner = Emulator::existingInstance()) runner->onScreenResized();
    });
    const bool tate = GxUserDefault::sharedUserDefault()->getBoolForKey("tateMode", false);
    display->setTateMode(launchQuarterTurns(tate, AppConfig::getInstance()->isLandscapeScreen() != 0));
    display->enterFullScreen();
    // Refreshes the landscape flag after the turn and the mode change.
    display->isPortraitDisplay(display->display());

    GxFileUtils* files = GxFileUtils::sharedFileUtils();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), "resources");
    files->setSearchPaths(paths);

    registerScenes();
    return runFirstScene(SplashScreen::createScene());
}

void AppDelegate::applicationDidEnterBackground() { GxDirector::sharedDirector()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { GxDirector::sharedDirector()->startAnimation(); }

void AppDelegate::stopApplication() {
    GxDirector::sharedDirector()->end();
    GxUserDefault::sharedUserDefault()->flush();
    // No run leaves the desktop turned, whichever way it stops.
    if (DisplayManager* display = DisplayManager::existingInstance()) display->restoreRotation();
    std::fflush(stdout);
    // Through the shell's last step, when there is one: the audio library and the video mode are
    // ended there too, so that no music thread outlives the library and no desktop stays switched.
    GxApplication::exitProcess(0);
}
