/*
 * Hosts the board's how-to-play demonstration on the game layer. init schedules start, which hosts
 * the game. The runner's start report runs the demonstration. Its pause report is answered with an
 * empty handler. Its end report clears the layer, stops the music and switches scenes, each
 * through runNextFrame.
 */
#include "game/scenes/HowToPlay.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/scene/GxScene.h"
#include "game/services/MenuMusic.h"

using namespace g2d;

namespace {
// The demonstration's way out: a number that names no scene.
const SceneId kHowToPlayNext = static_cast<SceneId>(8);
}  // namespace

GxScene* HowToPlay::createScene() {
    HowToPlay* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

HowToPlay* HowToPlay::create() {
    HowToPlay* layer = new HowToPlay();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HowToPlay::init() {
    if (!GameHostLayer::init()) return false;
    // hostGame runs from this scheduled call rather than inside init, and is passed false where
    // the intro scene passes true.
    schedule(schedule_selector(HowToPlay::start), 0, 0, 0);
    return true;
}

void HowToPlay::start(float) { hostGame(false); }

void HowToPlay::emuStart() {
    applyVideoSettings();
    Emulator::RunHowToPlay();
}

void HowToPlay::emuPause() { runNextFrame(schedule_selector(HowToPlay::ignorePause)); }

void HowToPlay::ignorePause(float) {}

// Both values of the end report lead to the same finish.
void HowToPlay::emuEndHowToPlay(bool) { runNextFrame(schedule_selector(HowToPlay::finish)); }

void HowToPlay::finish(float) {
    removeAllChildrenWithCleanup(true);
    stopMusic();
    switchTo(helper_.createScene(kHowToPlayNext));
}
