#include "game/scenes/IntroScene.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/GxGameLayer.h"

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
    // start, and is back at the main menu rather than on the black frame of a board that never ran.
    if (!GameStart::boardReadyOrAlert()) {
        removeAllChildrenWithCleanup(true);
        switchTo(helper_.createScene(SceneId::MainMenu));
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
    SceneId next = SceneId::SelectMode;
    if (settings->getBoolForKey("fromSocialMenu", false)) {
        next = SceneId::SocialMenu;
        settings->setBoolForKey("fromSocialMenu", false);
    }
    switchTo(helper_.createScene(next));
}

void IntroScene::goToTapToStart(float) {
    removeAllChildrenWithCleanup(true);
    switchTo(helper_.createScene(SceneId::TapToStart));
}
