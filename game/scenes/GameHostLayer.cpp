#include "game/scenes/GameHostLayer.h"

#include <cstdio>

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/GxGameLayer.h"
#include "platform/MainThreadQueue.h"
#include "log/Log.h"

using namespace g2d;

GameHostLayer::~GameHostLayer() {
    if (token_) token_->layer = nullptr;
    // Normally gone with the exit; a layer that never entered must not stay registered either.
    Emulator::RemoveHandler(this);
}

bool GameHostLayer::init() {
    if (!GxLayer::init()) return false;
    token_ = std::make_shared<Token>();
    token_->layer = this;
    return true;
}

void GameHostLayer::onExit() {
    // The base layer's exit first: a scene that has left must stop counting as running, so that
    // work an event hands over afterwards stays paused instead of switching the next scene.
    GxLayer::onExit();
    Emulator::RemoveHandler(this);
}

void GameHostLayer::runNextFrame(ScheduleSelector selector) {
    if (vy::isMainThread()) {
        schedule(selector, 0, 0, 0);
        return;
    }
    std::shared_ptr<Token> token = token_;
    vy::runOnMainThread([token, selector] {
        if (token->layer) token->layer->schedule(selector, 0, 0, 0);
    });
}

void GameHostLayer::hostGame(bool singlePlayer) {
    if (singlePlayer) Emulator::StartSingleplayer();
    Emulator::SetHandler(this);
    Emulator::Reset();
    showGameLayer();
}

void GameHostLayer::applyVideoSettings() {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const int aspect = settings->getIntegerForKey("aspectRatioState", 0);
    const int scanlines = settings->getIntegerForKey("scanlinesID", 0);
    const int filtering = settings->getIntegerForKey("filteringState", 0);
    Emulator::SetFiltering(filtering == 2);
    Emulator::SetScanlines(scanlines);
    Emulator::SetAspectRatio(aspect);
}

void GameHostLayer::switchTo(GxScene* next) {
    // The director must never be handed a null scene: a destination that builds nothing (the
    // how-to-play's has no scene at all) leads to the main menu instead.
    if (!next) next = helper_.createScene(SceneId::MainMenu);
    if (!next) {
        vy::log::warning("%s: no scene to go to\n", getHandlerName());
        return;
    }
    GxDirector::sharedDirector()->replaceScene(next);
}
