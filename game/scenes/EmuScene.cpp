/*
 * Hosts a running game as a layer that is hidden while play goes on and shows a three-bar pause
 * menu over the menu backdrop. The layer registers itself as the Emulator's handler. Its callbacks
 * (emuPause, emuGameOver, emuHighScore, emuAchievement) may run off the main thread, so they only
 * store atomics or queue codes under a mutex and defer the real work through runNextFrame to
 * scheduled selectors on the main thread. A shared Token lets work posted from other threads see
 * whether the layer still exists. Scores go to user defaults as "pN_score", and achievement codes
 * become save-file bits, counters, ship flags or unlocks.
 */
#include "game/scenes/EmuScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/GameOverScene.h"
#include "game/scenes/GxGameLayer.h"
#include "game/services/Achievement.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/SaveFiles.h"
#include "game/services/StringsLoader.h"
#include "platform/MainThreadQueue.h"

using namespace g2d;


namespace {


// Per game: the logo image name, the high-score save file and the mission-unlock save file.
struct EmuGameFiles {
    const char* logo;
    const char* highScores;
    const char* missions;
};

// Indexed by the clamped gameTag_, so entry i must belong to tag i and use progress-file entry i.
const EmuGameFiles kEmuGames[4] = {
    {"vyrdan_vyfi", vy::kGameProgressFiles[0].highScores, vy::kGameProgressFiles[0].unlocks},
    {"vyrdan_vyfi2", vy::kGameProgressFiles[1].highScores, vy::kGameProgressFiles[1].unlocks},
    {"vyrdan_vyjet", vy::kGameProgressFiles[2].highScores, vy::kGameProgressFiles[2].unlocks},
    {"vyrdan", vy::kGameProgressFiles[3].highScores, vy::kGameProgressFiles[3].unlocks},
};

// Label keys for the pause bars, in the same order as the actions built in init: resume, options,
// quit.
const char* const kPauseLabels[3] = {"resume_game_button", "options_button", "quit_game_button"};

GxUserDefault* emuSettings() { return GxUserDefault::sharedUserDefault(); }

// For example, emuPlayerKey(2, "score") gives "p2_score".
std::string emuPlayerKey(int player, const char* suffix) { return "p" + std::to_string(player) + "_" + suffix; }

// Serves as the upper player bound in finishGameOver and processScores; processScores also indexes
// scores_ with it.
int emuPlayers() {
    return clampPlayerCount(emuSettings()->getIntegerForKey("nb_simultaneous_players", 1));
}

}  // namespace

GxScene* EmuScene::createScene() {
    EmuScene* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// A layer that fails init is deleted at once rather than autoreleased, because nothing else holds
// it yet.
EmuScene* EmuScene::create() {
    EmuScene* layer = new EmuScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}


// Clears the token so that lambdas already posted by runNextFrame find a null scene and schedule
// nothing on a destroyed layer.
EmuScene::~EmuScene() {
    if (token_) token_->scene = nullptr;
    // Normally gone with the exit; a scene that never entered still must not stay registered.
    Emulator::RemoveHandler(this);
}

bool EmuScene::init() {
    if (!ZelGxLayer::init()) return false;
    // The Token is shared with the posted lambdas, so it can outlive the layer.
    token_ = std::make_shared<Token>();
    token_->scene = this;
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    helper_.fontSize = helper_.getLabelFontSize();
    StringsLoader::getInstance();

    background_ = MenuBackdrop::addBackground(this, helper_, 0);
    // Without a backdrop, children go on the layer itself and layout uses the layer's own content
    // size.
    GxNode* parent = background_ ? static_cast<GxNode*>(background_) : this;
    const GxSize size = background_ ? MenuBackdrop::unscaledSize(background_) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    playMode_ = AppConfig::getInstance()->getPlayMode();
    // Clamped before it indexes kEmuGames.
    gameTag_ = clampGameTag(emuSettings()->getIntegerForKey("gameTag", 0));
    const EmuGameFiles& game = kEmuGames[gameTag_];
    highScoreFile_ = game.highScores;
    missionFile_ = game.missions;
    logo_ = helper_.createImageSprite(game.logo);
    if (logo_) {
        logo_->setPosition(GxPoint(0.5f * W, H - H / 6));
        parent->addChild(logo_, 6);
    }

    const MenuItemSelector actions[3] = {menu_selector(EmuScene::resumeGame), menu_selector(EmuScene::openOptions),
                                         menu_selector(EmuScene::quitGameLater)};
    menu_ = GxMenu::create();
    for (int i = 0; i < 3; i++) {
        // The bars step down from mid-height: i = 0, 1, 2 give 6H/12, 5H/12 and 4H/12, so H = 720
        // gives 360, 300 and 240.
        const float y = float(6 - i) * H / 12;
        items_[i] = MenuBackdrop::createBar(helper_, W, this, actions[i]);
        // A bar that cannot be made leaves its slot null and gets no label; the other bars are
        // still added.
        if (!items_[i]) continue;
        items_[i]->setPosition(GxPoint(0, y));
        labels_[i] = MenuBackdrop::createLabel(helper_, kPauseLabels[i], items_[i]->getContentSize());
        if (labels_[i]) {
            labels_[i]->setPosition(GxPoint(0.5f * W, y));
            parent->addChild(labels_[i], 11);
        }
        menu_->addChild(items_[i]);
    }
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_);

    Emulator::SetHandler(this);

    // Returning from Settings shows the pause menu at once and clears the flag, so a later entry
    // starts a game. Any other entry hides the layer and starts the game on the next frame.
    if (emuSettings()->getBoolForKey("comeFromSettings", false)) {
        emuSettings()->setBoolForKey("comeFromSettings", false);
        setKeypadEnabled(false);
        setVisible(true);
        pauseMenuShown_ = true;
    } else {
        if (emuSettings()->getBoolForKey("comeFromProgressionScreen", false))
            emuSettings()->setBoolForKey("comeFromProgressionScreen", false);
        runNextFrame(schedule_selector(EmuScene::startGame));
        setVisible(false);
        pauseMenuShown_ = false;
    }
    setZOrderValue(10);

    // Autofire is stored as an integer: any nonzero value turns it on, and the default is on.
    Emulator::SetAutofire(emuSettings()->getIntegerForKey("autofireState", 1) != 0);
    Emulator::SetFastTouch(emuSettings()->getBoolForKey("FastTouch", true));
    stopMusic();
    emuSettings()->setBoolForKey("isMusicPlaying", false);
    return true;
}

void EmuScene::onExit() {
    // The base layer's exit first: a finished scene must not stay a keyboard, touch or keypad
    // delegate, nor keep its selectors running.
    ZelGxLayer::onExit();
    Emulator::RemoveHandler(this);
    // No code arrives after the handler is gone; those still queued (a death and its ship raised
    // just before the game over) must not leave with the scene.
    std::deque<int> codes;
    {
        // The queue is emptied under the lock and applied afterwards, so the mutex is not held
        // during applyAchievement's save-file and settings writes.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        codes.swap(pendingCodes_);
    }
    for (int code : codes) applyAchievement(code);
}

// On the main thread the selector is scheduled directly. From any other thread a lambda is posted,
// and it checks the token's scene pointer only when it runs on the main thread.
void EmuScene::runNextFrame(ScheduleSelector selector, unsigned int repeat) {
    if (vy::isMainThread()) {
        // At the next scheduler update; one already pending is not queued twice.
        schedule(selector, 0, repeat, 0);
        return;
    }
    std::shared_ptr<Token> token = token_;
    // Capturing the token by value keeps the Token alive even if the layer is destroyed before the
    // lambda runs.
    vy::runOnMainThread([token, selector, repeat] {
        if (token->scene) token->scene->schedule(selector, 0, repeat, 0);
    });
}

// ---- Start ----

void EmuScene::startGame(float) {
    // If the board is not ready, no score is reset and no game starts; the scene goes back to the
    // main menu instead.
    if (!GameStart::boardReadyOrAlert()) {
        leaveRefusedGame();
        return;
    }
    // A game that ends before its first score event must not store an earlier game's score.
    for (int player = 1; player <= 2; player++) emuSettings()->setIntegerForKey(emuPlayerKey(player, "score").c_str(), 0);
    Emulator::Reset();
    showGameLayer();
}

void EmuScene::leaveRefusedGame() {
    // No black screen: the player has read why (the file the board names) and is back at the
    // menu, with nothing of the last game's saved over.
    MenuBackdrop::disableInput(this);
    MenuBackdrop::replaceScene(this, helper_.createScene(SceneId::MainMenu));
    resumeMenuMusic(false);
}

void EmuScene::emuStart() { Emulator::RunLevel(); }

// ---- Pause ----

void EmuScene::emuPause() {
    // exchange(false) consumes the mission-end flag, so only one pause turns into the trip to
    // stage select, and that path does not suspend the game layer.
    if (missionEndPending.exchange(false)) {
        runNextFrame(schedule_selector(EmuScene::leaveForStageSelect));
        return;
    }
    runNextFrame(schedule_selector(EmuScene::showPauseMenu));
    // suspendGameLayer must run on the main thread, so a call from another thread is posted there.
    if (vy::isMainThread())
        suspendGameLayer();
    else
        vy::runOnMainThread([] { suspendGameLayer(); });
}

void EmuScene::showPauseMenu(float) {
    setKeypadEnabled(false);
    setVisible(true);
    pauseMenuShown_ = true;
}

void EmuScene::leaveForStageSelect(float) {
    returningFromMission.store(true);
    MenuBackdrop::replaceScene(this, helper_.createScene(SceneId::MissionSelect));
}

void EmuScene::resumeGame(GxObject*) {
    // Ignored unless the pause menu is showing, so the back key and the resume bar together
    // schedule only one resume.
    if (!pauseMenuShown_) return;
    runNextFrame(schedule_selector(EmuScene::resumeFromPause));
    pauseMenuShown_ = false;
}

void EmuScene::keyBackClicked() {
    resumeGame(nullptr);
    setKeypadEnabled(false);
}

void EmuScene::resumeFromPause(float) {
    // Level 6 mutes the game. Any other level is scaled by 3 for tag 3 and by 50 for the others;
    // for example, level 2 gives 6 or 100.
    const int level = emuSettings()->getIntegerForKey("volume", 0);
    setVisible(false);
    if (level == 6)
        Emulator::SetVolume(0);
    else
        Emulator::SetVolume(gameTag_ == 3 ? level * 3 : level * 50);
    resumeGameLayer();
}

// ---- Options and quit ----

void EmuScene::openOptions(GxObject*) {
    playSoundEffect("select_effect.wav");
    MenuBackdrop::disableInput(this);
    pauseMenuShown_ = false;
    // Tells the next scene that it was opened from a game in progress.
    emuSettings()->setBoolForKey("comeFromEmuScene", true);
    MenuBackdrop::replaceScene(this, helper_.createScene(SceneId::Settings));
}

// The quit runs at the next scheduler update, not inside the menu callback.
void EmuScene::quitGameLater(GxObject*) { runNextFrame(schedule_selector(EmuScene::quitGame)); }

void EmuScene::quitGame(float) {
    playSoundEffect("select_effect.wav");
    MenuBackdrop::disableInput(this);
    pauseMenuShown_ = false;
    emuSettings()->setBoolForKey("isFirstLaunch", true);
    MenuBackdrop::replaceScene(this, helper_.createScene(SceneId::MainMenu));
    resumeMenuMusic(false);
}

// ---- Game over and scores ----

void EmuScene::emuGameOver() {
    // finishGameOver is scheduled first, then the multiplayer link is dropped on the calling
    // thread.
    runNextFrame(schedule_selector(EmuScene::finishGameOver));
    Emulator::MPDisconnect(true);
}

void EmuScene::finishGameOver(float) {
    // Takes the best stored "pN_score" across the active players.
    int best = 0;
    for (int player = 1; player <= emuPlayers(); player++)
        best = std::max(best, emuSettings()->getIntegerForKey(emuPlayerKey(player, "score").c_str(), 0));
    if (emuSettings()->getBoolForKey("isHighScoreEnabled", false)) {
        // The difficulty picks the save-file entry, so each difficulty keeps its own record.
        const int entry = Emulator::GetDifficulty();
        const int stored = readSaveFileInt(entry, highScoreFile_);
        // Announced only once it is stored: the save-file functions have said why a write failed,
        // and the results must not show a record that the next start will not have.
        if (best > stored && writeSaveFileInt(best, entry, highScoreFile_)) {
            emuSettings()->setBoolForKey("isNewHighScore", true);
            emuSettings()->setIntegerForKey("newHighScore", best);
        }
    } else {
        emuSettings()->setBoolForKey("isNewHighScore", false);
    }
    GxScene* next = SceneHelper::createOwnScene(&GameOverScene::createScene);
    MenuBackdrop::replaceScene(this, next);
}

void EmuScene::emuHighScore(int score, int player) {
    // Only players 1 and 2 are accepted. The score is stored atomically because this may be called
    // off the main thread and is read in processScores.
    if (player != 1 && player != 2) return;
    scores_[player - 1].store(score);
    runNextFrame(schedule_selector(EmuScene::processScores));
}

// Writes each player's latest score and unlocks by the best one: 10,000,000 unlocks achievement 4,
// 50,000,000 unlocks 5 and 100,000,000 unlocks 6. For example, 60,000,000 unlocks 4 and 5.
void EmuScene::processScores(float) {
    int best = 0;
    for (int player = 1; player <= emuPlayers(); player++) {
        const int score = scores_[player - 1].load();
        emuSettings()->setIntegerForKey(emuPlayerKey(player, "score").c_str(), score);
        best = std::max(best, score);
    }
    // In training, scores are still recorded, but nothing is unlocked.
    if (training()) return;
    if (best >= 10000000) unlockAchievement(4);
    if (best >= 50000000) unlockAchievement(5);
    if (best >= 100000000) unlockAchievement(6);
}

// ---- Achievement codes ----

void EmuScene::emuAchievement(int code) {
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pendingCodes_.push_back(code);
    }
    // Runs every frame until the list is empty: a selector already pending is not queued again,
    // so a one-shot run would leave the second of two codes of one frame behind.
    runNextFrame(schedule_selector(EmuScene::processAchievement), kGxRepeatForever);
}

// Applies one code per run, so three codes queued in one frame take three frames.
void EmuScene::processAchievement(float) {
    int code = 0;
    bool any = false, more = false;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (!pendingCodes_.empty()) {
            code = pendingCodes_.front();
            pendingCodes_.pop_front();
            any = true;
        }
        more = !pendingCodes_.empty();
    }
    // A code queued after this check schedules a new run through the main thread.
    if (!more) unschedule(schedule_selector(EmuScene::processAchievement));
    if (any) applyAchievement(code);
}

// Code 1 (tags 0 and 1) and code 2 (tags 2 and 3) set bit 2 and unlock achievement 0. With any
// other tag these codes fall into the 0..11 range; for example, code 1 with tag 3 only sets bit 1.
void EmuScene::applyAchievement(int code) {
    auto unlock = [this](int index) {
        if (!training()) unlockAchievement(index);
    };
    if (code == 1 && (gameTag_ == 0 || gameTag_ == 1)) {
        setSaveFileBit(2, missionFile_);
        unlock(0);
    } else if (code == 2 && (gameTag_ == 2 || gameTag_ == 3)) {
        unlock(0);
        setSaveFileBit(2, missionFile_);
    } else if (code >= 0 && code <= 11) {
        setSaveFileBit(code, missionFile_);
    } else if (code == 13) {
        countBomb();
    } else if (code == 14) {
        countDeath();
    } else if (code >= 15 && code <= 17) {
        // Codes 15 to 17 unlock achievements 11 to 13.
        unlock(code - 4);
    } else if (code >= 18 && code <= 31) {
        // Codes 18 to 31 set the flags "vyjet_ship1" to "vyjet_ship14", and each one is followed
        // by the all-ships check.
        emuSettings()->setBoolForKey(("vyjet_ship" + std::to_string(code - 17)).c_str(), true);
        checkAllShips();
    } else if (code == 32) {
        if (gameTag_ == 2) unlock(10);
    } else if (code == 33) {
        if (gameTag_ == 0) unlock(8);
        if (gameTag_ == 1) unlock(9);
    } else if (code == 34) {
        if (gameTag_ == 3) unlock(7);
    }
}

void EmuScene::countBomb() {
    const int bombs = emuSettings()->getIntegerForKey("nbBombsUsed", 0);
    // The counter stops at 499: counts 0 to 498 are incremented, so the 500th bomb finds 499 and
    // unlocks achievement 2. Every later bomb repeats the unlock.
    if (bombs > 498) {
        if (!training()) unlockAchievement(2);
    } else {
        emuSettings()->setIntegerForKey("nbBombsUsed", bombs + 1);
    }
}

void EmuScene::countDeath() {
    const int deaths = emuSettings()->getIntegerForKey("nbDeath", 0);
    // Works the same way as the bomb counter: the count stops at 149, and the 150th death unlocks
    // achievement 1.
    if (deaths > 148) {
        if (!training()) unlockAchievement(1);
    } else {
        emuSettings()->setIntegerForKey("nbDeath", deaths + 1);
    }
}

void EmuScene::checkAllShips() {
    // Returns at the first ship without its flag, so achievement 3 needs all 14 flags set.
    for (int ship = 1; ship <= 14; ship++)
        if (!emuSettings()->getBoolForKey(("vyjet_ship" + std::to_string(ship)).c_str(), false)) return;
    if (!training()) unlockAchievement(3);
}
