/*
 * Builds the first scene of a run and does the once-per-start setup in init. The session flags are
 * reset, the progress files are created, the strings are loaded before the achievement list that
 * reads them, and the stored volume is checked and applied. runSplashSequence then puts the splash
 * pictures on one shared timeline and queues onSplashesDone on the layer itself, which replaces
 * the scene with the intro or tap to start. applyVolume and buildAchievements are static and touch
 * only process-wide state.
 */
#include "game/scenes/SplashScreen.h"

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/services/Achievement.h"
#include "game/services/MenuMusic.h"
#include "game/services/SaveFiles.h"
#include "game/services/StoredSettings.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"

using namespace g2d;

namespace {

// Written at every start, in this order, whatever an earlier run left.
const struct {
    const char* key;
    bool value;
} kSessionFlags[] = {
    {"achievementsUnlocked", false}, {"isNewHighScore", false},     {"isHighScoreEnabled", false},
    {"comeFromKeyConfig", false},    {"comeFromVideoOptions", false}, {"comeFromKTXEmuScene", false},
    {"comeFromEmuScene", false},     {"isFirstLaunch", true},       {"comeFromSettings", false},
    {"comeFromEmuScene", false},     {"comeFromGameSelect", false}, {"isArcadeMode", false},
};

// Shown in this order: the first is visible at once, and each later one fades in while the one
// before it fades out.
const char* const kSplashes[] = {"splash_3", "splash_2", "splash_1"};

}  // namespace

GxScene* SplashScreen::createScene() {
    SplashScreen* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// A layer whose init fails is deleted at once, since nothing else refers to it yet; a built one is
// handed to the autorelease pool, so the scene that adds it keeps it alive.
SplashScreen* SplashScreen::create() {
    SplashScreen* layer = new SplashScreen();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SplashScreen::init() {
    if (!GxLayerColor::init()) return false;
    GxFileUtils::sharedFileUtils()->setPopupNotify(false);
    AppConfig::getInstance();

    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    for (const auto& flag : kSessionFlags) settings->setBoolForKey(flag.key, flag.value);
    for (const char* name : vy::kProgressFileNames) createSaveFile(name);

    // The strings must be loaded first, because each Achievement constructor reads its title from
    // them.
    StringsLoader::getInstance()->load();
    buildAchievements();

    // -1 means the key was never written, so a first run stores and applies level 3.
    const int volume = settings->getIntegerForKey("volume", -1);
    engineDebugLog("volume : %d", volume);
    if (volume == -1) {
        settings->setIntegerForKey("volume", 3);
        applyVolume(3);
    } else if (volume < 1 || volume > 6) {
        // Every later reader scales it as it stands (the sequels by 50).
        StoredSettings::replaceInteger("volume", volume, 3, "not a volume level (1 to 5, 6 = off)");
        applyVolume(3);
    } else {
        applyVolume(volume);
    }
    if (settings->getIntegerForKey("ControlsSizePercent", -1) == -1) settings->setIntegerForKey("ControlsSizePercent", 100);

    std::vector<GxSprite*> sprites;
    for (const char* name : kSplashes) sprites.push_back(helper_.createSplash(name));
    runSplashSequence(sprites);
    return true;
}

// The menu channels and the emulated sound take the same level through different scales; the
// emulator takes the result as an integer.
void SplashScreen::applyVolume(int level) {
    setMusicVolume(volumeForLevel(level, VolumeScale::SplashScreen));
    setSoundEffectsVolume(volumeForLevel(level, VolumeScale::SplashScreen));
    Emulator::SetVolume(int(volumeForLevel(level, VolumeScale::SplashEmulated)));
}

void SplashScreen::buildAchievements() {
    // Once per process: an earlier splash (a restart of the front end) already filled the list.
    std::vector<Achievement*>& list = AchievementList();
    if (!list.empty()) return;
    for (int i = 0; i < kAchievementCount; ++i)
        list.push_back(new Achievement(i, kAchievementGameCenterIds[i], kAchievementTitleKeys[i],
                                       kAchievementPoints[i], kAchievementIcons[i]));
}

void SplashScreen::runSplashSequence(std::vector<GxSprite*> sprites) {
    float t = 0;
    bool first = true;
    for (GxSprite* sprite : sprites) {
        // A picture that could not be built is skipped, so the first one that exists takes the
        // first role.
        if (!sprite) continue;
        if (first) {
            sprite->setOpacity(255);
            sprite->runAction(GxSequence::create(GxDelayTime::create(1), GxFadeOut::create(1), nullptr));
            t = 1;
            first = false;
        } else {
            sprite->setOpacity(0);
            sprite->runAction(GxSequence::create(GxDelayTime::create(t), GxFadeIn::create(1), GxDelayTime::create(1),
                                                 GxFadeOut::create(1), nullptr));
            t += 2;
        }
        if (!sprite->getParent()) addChild(sprite, 0);
    }
    // With three pictures the fades end at 2, 4 and 6 seconds and t is 5, so the handover waits 6
    // seconds; with one picture it waits 2; with none t is 0 and it happens at once.
    runAction(GxSequence::create(GxDelayTime::create(first ? t : t + 1),
                                 GxCallFuncN::create(this, callfuncN_selector(SplashScreen::onSplashesDone)), nullptr));
}

void SplashScreen::onSplashesDone(GxNode*) {
    GxScene* next = helper_.createScene(helper_.startsWithIntro() ? SceneId::Intro : SceneId::TapToStart);
    // A scene that could not be built is never handed to the director: the splash stays.
    if (next) GxDirector::sharedDirector()->replaceScene(next);
}
