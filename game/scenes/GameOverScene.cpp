/*
 * Builds the game-over layer and times its exit. init shows the ending picture when the runner
 * reports a completed game, clearing that flag, and the game-over picture otherwise. It then runs
 * a fade-in, hold and fade-out whose last step calls leave. leave picks the achievements screen or
 * the main menu, stops the layer's actions and replaces the scene. A touch during the ending, or
 * the back key, calls it early.
 */
#include "game/scenes/GameOverScene.h"

#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/services/Achievement.h"
#include "game/services/MenuBackdrop.h"

using namespace g2d;

namespace {

// The fades frame the hold: the ending takes 0.5 + 10 + 0.5 = 11 s, the game-over picture 0.5 + 2
// + 0.5 = 3 s.
const float kGameOverFadeSeconds = 0.5f;
const float kEndingHoldSeconds = 10.0f;
const float kGameOverHoldSeconds = 2.0f;

}  // namespace

GxScene* GameOverScene::createScene() {
    GameOverScene* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

GameOverScene* GameOverScene::create() {
    GameOverScene* layer = new GameOverScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameOverScene::init() {
    if (!ZelGxLayer::init()) return false;
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setKeypadEnabled(false);
    setTouchEnabled(false);

    float hold = kGameOverHoldSeconds;
    // The completed flag is cleared once read, so the next game over shows the plain picture.
    // Touch is enabled only here, so only the long ending can be skipped by a tap.
    if (Emulator::IsGameCompleted()) {
        picture_ = helper_.createSplash("the_end");
        Emulator::SetGameCompleted(false);
        setTouchEnabled(true);
        hold = kEndingHoldSeconds;
    } else {
        picture_ = helper_.createSplash("gameover");
    }

    GxAction* sequence = GxSequence::create(
        GxFadeIn::create(kGameOverFadeSeconds), GxDelayTime::create(hold), GxFadeOut::create(kGameOverFadeSeconds),
        GxCallFuncN::create(this, callfuncN_selector(GameOverScene::leave)), nullptr);
    if (picture_) {
        picture_->setOpacity(0);
        addChild(picture_, 1);
        picture_->runAction(sequence);
    } else {
        // A missing picture still takes its time: the player sees the same pace on a black screen.
        runAction(sequence);
    }

    MenuBackdrop::startMenuMusic();
    return true;
}

void GameOverScene::gxTouchesEnded(GxSet*, GxEvent*) { leave(nullptr); }

void GameOverScene::keyBackClicked() { leave(nullptr); }

void GameOverScene::leave(GxNode*) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    GxScene* next = nullptr;
    // A new high score or a new achievement leads to the achievements screen; otherwise
    // isFirstLaunch is set before going back to the main menu.
    if (settings->getBoolForKey("isNewHighScore", false) || hasNewAchievements()) {
        next = SceneHelper::createOwnScene(&AchievementsScreen::createScene);
    } else {
        settings->setBoolForKey("isFirstLaunch", true);
        next = helper_.createScene(SceneId::MainMenu);
    }
    // The picture goes with its sequence: its own call to leave never follows an early one.
    picture_ = nullptr;
    // Stopping the layer's own actions keeps the fallback sequence, run on the layer when there is
    // no picture, from calling leave a second time after an early leave.
    stopAllActions();
    MenuBackdrop::disableInput(this);
    MenuBackdrop::replaceScene(this, next);
}
