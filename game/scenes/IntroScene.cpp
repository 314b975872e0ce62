#include "game/scenes/IntroScene.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/GxGameLayer.h"
#include "game/scenes/SocialMenu.h"

using namespace g2d;

GxScene* IntroScene::createScene() {
    IntroScene* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

IntroScene* IntroScene::create() {
    IntroScene* layer = new IntroScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool IntroScene::init() {
    if (!GameHostLayer::init()) return false;
    schedule(schedule_selector(IntroScene::start), 0, 0, 0);
    return true;
}

void IntroScene::start(float) {
    // A set that could not boot has no intro to play: the player reads why, as at the arcade
    // start, and is back on the menu that asked for the intro rather than on the black frame of a
    // board that never ran. The social menu's request is answered here, so its flag goes: left
    // set, it would send the next intro that plays to its end there too.
    if (!GameStart::boardReadyOrAlert()) {
        removeAllChildrenWithCleanup(true);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        if (settings->getBoolForKey("fromSocialMenu", false)) {
            settings->setBoolForKey("fromSocialMenu", false);
            switchTo(SceneHelper::createOwnScene(&SocialMenu::createScene));
        } else {
            switchTo(helper_.createScene(SceneId::MainMenu));
        }
        resumeMenuMusic(false);
        return;
    }
    hostGame(true);
}

void IntroScene::emuStart() {
    applyVideoSettings();
    Emulator::RunIntro();
}

void IntroScene::emuEndIntro(bool cancelled) {
    // An intro that ended by itself or was skipped reports cancelled; only a board with no intro
    // to play reports false.
    runNextFrame(cancelled ? schedule_selector(IntroScene::finishIntro)
                           : schedule_selector(IntroScene::goToTapToStart));
}

void IntroScene::finishIntro(float) {
    removeAllChildrenWithCleanup(true);
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    settings->setBoolForKey("isFirstLaunch", true);
    if (settings->getBoolForKey("fromSocialMenu", false)) {
        settings->setBoolForKey("fromSocialMenu", false);
        switchTo(SceneHelper::createOwnScene(&SocialMenu::createScene));
    } else {
        switchTo(helper_.createScene(SceneId::SelectMode));
    }
}

void IntroScene::goToTapToStart(float) {
    removeAllChildrenWithCleanup(true);
    switchTo(helper_.createScene(SceneId::TapToStart));
}
