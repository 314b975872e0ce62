/*
 * Base scene layer that registers itself as the runner's handler in init and turns the runner's
 * exit and multiplayer set-up failure into a queued return to the main menu. A Handoff shared with
 * the queued task keeps that return from touching a destroyed or departed scene.
 */
#include "game/scenes/GenericMPScene.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScene.h"
#include "platform/MainThreadQueue.h"

using namespace g2d;

GenericMPScene::GenericMPScene() : handoff_(std::make_shared<Handoff>()) {}

// Tells any return still queued that the scene is gone, so the task skips it.
GenericMPScene::~GenericMPScene() { handoff_->alive = false; }

bool GenericMPScene::init() {
    engineDebugLog("GenericMPScene::init");
    Emulator::SetHandler(this);
    return true;
}

void GenericMPScene::onExit() {
    engineDebugLog("GenericMPScene::onExit");
    ZelGxLayer::onExit();
    Emulator::RemoveHandler(this);
}

void GenericMPScene::emuExit() { queueReturnToMainMenu(); }

void GenericMPScene::emuMPSetupFailed() {
    engineDebugLog("GenericMPScene - ngMPSetupFailed");
    GxUserDefault::sharedUserDefault()->setBoolForKey("showAlertView", true);
    queueReturnToMainMenu();
}

void GenericMPScene::queueReturnToMainMenu() {
    // The scene graph belongs to the main thread: the event only queues the return there, once.
    if (handoff_->pending.exchange(true)) return;
    std::shared_ptr<Handoff> handoff = handoff_;
    // The task holds its own Handoff copy, so it can read alive even after the scene is destroyed,
    // and it clears pending so a later event can queue another return.
    vy::runOnMainThread([this, handoff] {
        handoff->pending = false;
        // A scene already gone or off the stage no longer leaves.
        if (handoff->alive && isRunning()) returnToMainMenu();
    });
}

// The peer link is ended and the children are removed before the main menu replaces this scene.
void GenericMPScene::returnToMainMenu() {
    Emulator::MPDisconnect(false);
    removeAllChildrenWithCleanup(true);
    GxUserDefault::sharedUserDefault()->setBoolForKey("isFirstLaunch", true);
    if (GxScene* next = helper_.createScene(SceneId::MainMenu)) GxDirector::sharedDirector()->replaceScene(next);
}
