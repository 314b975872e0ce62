/*
 * Shows the stage map of the game in "gameTag" and starts play from a chosen stage or from the
 * start. init builds the backdrop, info screen, back menu (menu1_), bottom strip and stage buttons
 * on the map (menu2_), then startIntro fades and slides them in. The value of returningFromMission
 * at init decides whether the strip is a play-from-start button or only a caption. Tapping an
 * unlocked stage boots or continues the board at the runner's stage number and opens the game
 * scene; on tag 2 a locked stage opens a panel over the map. Back and the strip run
 * playLeaveAnimation, then, after a delay, a handler that clears the layer and switches scene.
 */
#include "game/scenes/MissionSelectVyfiJet.h"

#include <algorithm>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/MissionFlags.h"
#include "game/services/Achievement.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/SaveFiles.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// Just over the 0.5 s of the longest fades and slides set here, so the scene switches after they
// end.
const float kStageLeaveDelay = 0.525f;
// Stage i (from 0) fades in after i steps; stage 7 starts at 0.375 s, and with 7 stages the map
// starts at 0.4375 s.
const float kStageStep = 0.0625f;
const float kStageFade = 0.125f;
const float kStageSlowFade = 0.5f;
const float kStageStripSeconds = 0.25f;
const float kStageStripLabelSeconds = 0.5f;
// The opacity the locked-stage overlay fades to.
const uint8_t kLockedInfoDim = 230;
// Unlocked when every stage of tag 2 has its save bit set.
const int kFullUnlockAchievement = 14;

// A map image and one name per stage; shorter lists leave the remaining names null. A game's
// stageCount must not exceed its names, because an unlocked stage n reads name n - 1.
struct StageMapEntry {
    const char* map;
    const char* labels[MissionSelectVyfiJet::kMaxStages];
};

// Indexed by gameTag_, so one entry per clamped tag.
const StageMapEntry kStageMaps[4] = {
    {"mission_select_arbo2", {"ARACHI", "FOREST", "BOSS 1", "ARTIC", "TRAIN", "BOSS 2", "FINAL\nMISSION"}},
    {"mission_select_arbo2", {"SWAMP", "AIRPORT", "BOSS 1", "AIR", "BEACH", "BOSS 2", "FINAL\nMISSION"}},
    {"mission_select_arbo", {"01", "05", "10", "15", "20", "30", "35", "40", "45", "50", "SP1", "SP2"}},
    {"vyrdan_arbo", {"01", "02", "03", "04", "05", "06", "07", "08"}},
};

// Where stage n (from 1) sits on a map of size (mw, mh) holding buttons of size (bw, bh).
GxPoint stagePosition(int gameTag, int n, float mw, float mh, float bw, float bh) {
    // Tag 2 uses three columns: stages 1 to 5 at x = 5, 6 to 9 at x = bw + 10, and the rest at x =
    // 2bw + 15, one row per bh + 5. With mh = 300 and bh = 40, stage 1 is at y = 315 and stage 2
    // at y = 270.
    if (gameTag == 2) {
        if (n <= 5) return GxPoint(5, mh + bh / 2 - 5 - (n - 1) * (bh + 5));
        if (n <= 9) return GxPoint(bw + 10, mh - bh / 2 - 10 - (n - 6) * (bh + 5));
        return GxPoint(2 * bw + 15, mh - 2.5f * bh - 20 - (n - 10) * (bh + 5));
    }
    // Tag 3 uses two columns: stages 1 to 4 at the left, the rest at the right edge, one row per
    // bh + 10.
    if (gameTag == 3) {
        if (n <= 4) return GxPoint(5, mh + bh / 2 - 15 - (n - 1) * (bh + 10));
        return GxPoint(mw - 5, mh - 15 - (n - 5) * (bh + 10));
    }
    // Other tags place stage 1 above the map, 2 and 3 down the left, 4 to 6 down the right, and
    // any later stage centred below them.
    if (n <= 3) return n == 1 ? GxPoint(5 - bw / 2, mh + bh - 10) : GxPoint(5 - bw / 2, mh - 15 - (n - 2) * (bh + 5));
    if (n <= 6) return GxPoint(mw - 5, mh - 15 - (n - 4) * (bh + 5));
    return GxPoint(mw / 2 - 5, mh - 3 * bh - 30);
}

GxUserDefault* stageSettings() { return GxUserDefault::sharedUserDefault(); }

std::string stageText(const std::string& key) { return StringsLoader::getInstance()->getText(key); }

// Built at the default label size, then fitLabel shrinks it into the box.
GxLabelTTF* fittedStageLabel(SceneHelper& helper, const std::string& text, const GxSize& box) {
    GxLabelTTF* label = GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(helper.getLabelFontSize()));
    helper.fitLabel(label, box.width, box.height, 0.85f, 0.38f);
    return label;
}

}  // namespace

GxScene* MissionSelectVyfiJet::createScene() {
    MissionSelectVyfiJet* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

MissionSelectVyfiJet* MissionSelectVyfiJet::create() {
    MissionSelectVyfiJet* layer = new MissionSelectVyfiJet();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Maps a button number to the runner's stage, or -1 for none, in which case onStageChosen skips
// stageSelect. Tags 0 and 1 swap the first two (n = 1 gives 2) and keep 3 to 7. Tag 2 keeps n. Tag
// 3 maps 1 to 0, keeps 2 to 5 and shifts later ones up by one, so n = 6 gives 7.
int MissionSelectVyfiJet::runnerStage(int gameTag, int n) {
    switch (gameTag) {
    case 0:
    case 1:
        if (n == 1) return 2;
        if (n == 2) return 1;
        return n >= 3 && n <= 7 ? n : -1;
    case 2:
        return n;
    case 3:
        if (n == 1) return 0;
        return n <= 5 ? n : n + 1;
    default:
        return -1;
    }
}

// The order matters: the strip needs menu1_ and stageParent_, the map is placed on infoScreen_,
// and startIntro animates everything built before it.
bool MissionSelectVyfiJet::init() {
    if (!ZelGxLayer::init()) return false;
    setTouchEnabled(false);
    GxUserDefault* store = stageSettings();

    menuBackground_ = MenuBackdrop::addBackground(this, helper_, 0);
    gameTag_ = clampGameTag(store->getIntegerForKey("gameTag", 0));
    const GameStart::Game* game = GameStart::game(gameTag_);
    if (game) {
        stageCount_ = game->stageCount;
        unlockFile_ = game->unlockFile;
        setName_ = game->setName;
    }
    stageBackground_ = MenuBackdrop::addBackground(this, helper_, 1, "bg_selectmission_vyfi_jet");
    // Without the stage backdrop, nodes go on the layer itself and the layer's size is used.
    stageParent_ = stageBackground_ ? static_cast<GxNode*>(stageBackground_) : this;
    const GxSize size = stageBackground_ ? MenuBackdrop::unscaledSize(stageBackground_) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    infoScreen_ = helper_.createImageSprite("blue_screen");
    if (infoScreen_) {
        infoScreen_->setPosition(GxPoint(0.5f * W - 8, 0.5f * H + 82));
        infoScreen_->setOpacity(0);
        stageParent_->addChild(infoScreen_, 2);
    }

    back_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, 11 * H / 12, this,
                                             menu_selector(MissionSelectVyfiJet::goBack));
    menu1_ = GxMenu::create();
    if (back_) menu1_->addChild(back_);
    menu1_->setPosition(GxPoint(0, 0));
    stageParent_->addChild(menu1_, 10);

    // The flag is read once, so the strip's kind is fixed for this visit.
    buildBottomStrip(returningFromMission.load());
    buildStages();

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) (menuBackground_ ? static_cast<GxNode*>(menuBackground_) : this)->addChild(cloud, 1);
    }
    startIntro();
    return true;
}

void MissionSelectVyfiJet::buildBottomStrip(bool afterMission) {
    const float W = width_, H = height_;
    // On a normal visit the strip is a menu item that plays from the start.
    if (!afterMission) {
        GxMenuItemSprite* strip =
            MenuBackdrop::createBar(helper_, W, this, menu_selector(MissionSelectVyfiJet::onPlayFromStart));
        if (!strip) return;
        menu1_->addChild(strip);
        bottomStrip_ = strip;
    } else {
        // The same picture, but no item: after a mission the game goes on at a chosen stage.
        GxSprite* strip = helper_.createMenuSprite("slide");
        if (!strip) return;
        // Scaled to the bar height, then tiled to W divided by its scale so it spans W on screen:
        // with W = 480 and a scale of 0.5, it tiles 960 units.
        const float height = helper_.pixelsToPoints(MenuBackdrop::kBarHeightPixels);
        helper_.scaleToHeight(strip, height);
        helper_.tileSprite(strip, GxSize(W / strip->getScale(), strip->displayFrame()->getRect().size.height));
        // Left-anchored so that x = 0 is the strip's left edge when it arrives.
        strip->setAnchorPoint(GxPoint(0, 0.5f));
        stageParent_->addChild(strip);
        bottomStrip_ = strip;
    }
    // It starts a full width left and slides to 0; its label starts right of the screen and slides
    // to the centre.
    bottomStrip_->setPosition(GxPoint(-W, H / 12));
    const GxSize box = afterMission ? MenuBackdrop::unscaledSize(bottomStrip_) : bottomStrip_->getContentSize();
    bottomLabel_ =
        MenuBackdrop::createLabel(helper_, afterMission ? "select_next_level_label" : "description_text", box);
    bottomLabel_->setPosition(GxPoint(W + bottomLabel_->getContentSize().width, H / 12));
    stageParent_->addChild(bottomLabel_, 11);
}

// Every stage but the first starts locked, and save bit n unlocks stage n. The count includes
// stage 1 only when its bit is set, so the achievement needs all bits.
void MissionSelectVyfiJet::buildStages() {
    if (stageCount_ == 0) return;
    for (int n = 1; n <= kMaxStages; n++) stages_[n - 1] = StageButton("vignette_arbo", n != 1);
    int unlocked = 0;
    for (int n = stageCount_; n >= 1; n--)
        if (readSaveFileBit(n, unlockFile_.c_str())) {
            stages_[n - 1].setLocked(false);
            unlocked++;
        }
    if (unlocked == stageCount_ && gameTag_ == 2) unlockAchievement(kFullUnlockAchievement);

    for (int n = 1; n <= stageCount_; n++) {
        GxMenuItemSprite* item = stages_[n - 1].createMenuItem(this, menu_selector(MissionSelectVyfiJet::onStageChosen));
        if (!item) continue;
        // The tag is the stage number onStageChosen reads back.
        item->setTag(n);
        item->setScale(1);
        stageItems_[n - 1] = item;
    }
    // The first stage's button gives the size for every position, so without it no map is built.
    if (!stageItems_[0]) return;
    const GxSize button = MenuBackdrop::unscaledSize(stageItems_[0]);
    const StageMapEntry& entry = kStageMaps[gameTag_];
    map_ = helper_.createImageSprite(entry.map);
    if (!map_) return;
    const GxSize mapSize = MenuBackdrop::unscaledSize(map_);
    map_->setPosition(infoScreen_ ? infoScreen_->getPosition() : GxPoint(width_ / 2, height_ / 2));
    map_->setOpacity(0);
    stageParent_->addChild(map_, 2);
    menu2_ = GxMenu::create();
    menu2_->setPosition(GxPoint(0, 0));
    // The stage menu is a child of the map at (0, 0), so stagePosition works in map coordinates.
    map_->addChild(menu2_, 10);

    // Starts at the default size and drops to each fitted label's size; locked stages have no
    // label.
    float smallest = float(helper_.getLabelFontSize());
    for (int n = 1; n <= stageCount_; n++) {
        GxMenuItemSprite* item = stageItems_[n - 1];
        if (!item) continue;
        item->setAnchorPoint(GxPoint(0.5f, 0.5f));
        item->setPosition(stagePosition(gameTag_, n, mapSize.width, mapSize.height, button.width, button.height));
        item->setOpacity(0);
        menu2_->addChild(item, 1);
        if (stages_[n - 1].isLocked()) continue;
        GxLabelTTF* label = fittedStageLabel(helper_, entry.labels[n - 1], button);
        smallest = std::min(smallest, label->getFontSize());
        label->setPosition(GxPoint(button.width / 2, button.height / 2));
        label->setOpacity(0);
        item->addChild(label, 4);
        stageLabels_[n - 1] = label;
    }
    // Every stage name at the size of the one that had to shrink most.
    for (GxLabelTTF* label : stageLabels_)
        if (label) label->setFontSize(smallest);
}

void MissionSelectVyfiJet::startIntro() {
    const float W = width_, H = height_;
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], GxSize(W, H), this,
                                  callfuncN_selector(MissionSelectVyfiJet::loopCloud));
    MenuBackdrop::openingFade(infoScreen_, GxFadeIn::create(kStageSlowFade));
    if (back_) back_->runAction(MenuBackdrop::cornerEntry(back_, true));
    for (int i = 0; i < stageCount_; i++)
        for (GxNode* node : {static_cast<GxNode*>(stageItems_[i]), static_cast<GxNode*>(stageLabels_[i])})
            MenuBackdrop::openingFade(node, GxSequence::create(GxDelayTime::create(i * kStageStep),
                                                               GxFadeIn::create(kStageFade), nullptr));
    MenuBackdrop::openingFade(map_, GxSequence::create(GxDelayTime::create(stageCount_ * kStageStep),
                                                       GxFadeIn::create(kStageFade), nullptr));
    if (bottomStrip_) bottomStrip_->runAction(GxMoveTo::create(kStageStripSeconds, GxPoint(0, H / 12)));
    if (bottomLabel_) bottomLabel_->runAction(GxMoveTo::create(kStageStripLabelSeconds, GxPoint(0.5f * W, H / 12)));
}

void MissionSelectVyfiJet::loopCloud(GxNode* node) { MenuBackdrop::loopCloud(node, GxSize(width_, height_)); }

// The back key works only once the transition in has finished.
void MissionSelectVyfiJet::onEnterTransitionDidFinish() {
    GenericMPScene::onEnterTransitionDidFinish();
    setKeypadEnabled(true);
}

void MissionSelectVyfiJet::onStageChosen(GxObject* sender) {
    if (!sender) return;
    const int n = static_cast<GxNode*>(sender)->getTag();
    // Tags outside 1 to stageCount_ are ignored.
    if (n < 1 || n > stageCount_) return;
    GxUserDefault* store = stageSettings();
    // Stored before the lock check because showLockedInfo builds its text key from it.
    store->setIntegerForKey("missionTag", n);
    if (stages_[n - 1].isLocked()) {
        // A locked stage does nothing on other tags.
        if (gameTag_ == 2) showLockedInfo();
        return;
    }
    const int stage = runnerStage(gameTag_, n);
    if (stage >= 0) GameStart::stageSelect(stage);
    removeAllChildrenWithCleanup(true);
    // The removed children's pointers are reset so nothing later reaches them.
    dropNodes();
    playSoundEffect("select_effect.wav");
    stopMusic();
    store->setBoolForKey("isMusicPlaying", false);
    store->setBoolForKey("ComeFromMissionSelect", true);
    // After a mission the running board continues at the chosen stage: the runner's flag asks for
    // it and the mission flag is cleared so the next visit is a normal one. Otherwise the game
    // boots afresh.
    if (returningFromMission.load()) {
        // The interrupted game goes on at the chosen stage on its own board.
        store->setBoolForKey("comeFromProgressionScreen", true);
        nextStageRequested = true;
        returningFromMission = false;
    } else if (const GameStart::Game* game = GameStart::game(gameTag_)) {
        GameStart::setCharacterCount(game->characters);
        GameStart::boot(gameTag_);
    }
    // Play uses the player's saved aspect setting, read as 0 when unset.
    Emulator::SetAspectRatio(store->getIntegerForKey("aspectRatioState", 0));
    if (GxScene* next = helper_.createScene(SceneId::Emu)) GxDirector::sharedDirector()->replaceScene(next);
}

void MissionSelectVyfiJet::showLockedInfo() {
    const float W = width_, H = height_;
    // The map and back menus go dead so only the panel's close button answers.
    if (menu1_) menu1_->setTouchEnabled(false);
    if (menu2_) menu2_->setTouchEnabled(false);
    infoLayer_ = GxLayerColor::create(gxc4(0, 0, 0, 0), W, H);
    infoLayer_->setPosition(GxPoint(0, 0));
    infoLayer_->setAnchorPoint(GxPoint(0, 0));
    infoLayer_->setOpacity(0);
    stageParent_->addChild(infoLayer_, 100);

    infoPanel_ = helper_.createImageSprite("blue_screen");
    // The text key ends with the stored stage number, so missionTag 4 gives
    // "vyjet_info_mission_4".
    const std::string key = "vyjet_info_mission_" + std::to_string(stageSettings()->getIntegerForKey("missionTag", 0));
    if (infoPanel_) {
        // The panel takes the info screen's spot at four fifths of its size.
        infoPanel_->setPosition(GxPoint(0.5f * W - 8, 0.5f * H + 82));
        infoPanel_->setScale(0.8f);
        infoPanel_->setOpacity(0);
        infoLayer_->addChild(infoPanel_);
        const GxSize panel = MenuBackdrop::unscaledSize(infoPanel_);
        infoText_ = fittedStageLabel(helper_, stageText(key), panel);
        infoText_->setPosition(GxPoint(panel.width / 2, panel.height / 2));
        infoText_->setOpacity(0);
        infoPanel_->addChild(infoText_, 0);
    }
    infoClose_ = helper_.createMenuItem("full_slide", this, menu_selector(MissionSelectVyfiJet::closeLockedInfo));
    infoMenu_ = GxMenu::create();
    infoMenu_->setPosition(GxPoint(0, 0));
    if (infoClose_) {
        const GxSize close = MenuBackdrop::unscaledSize(infoClose_);
        // The close button sits 50 below the centre, plus its own height.
        infoClose_->setPosition(GxPoint(0.5f * W, 0.5f * H - close.height - 50));
        infoCloseLabel_ = MenuBackdrop::createLabel(helper_, "back_button", close);
        infoCloseLabel_->setPosition(GxPoint(close.width / 2, close.height / 2));
        infoCloseLabel_->setOpacity(0);
        infoClose_->addChild(infoCloseLabel_, 11);
        infoClose_->setOpacity(0);
        infoMenu_->addChild(infoClose_);
    }
    infoLayer_->addChild(infoMenu_, 10);
    MenuBackdrop::openingFade(infoLayer_, GxFadeTo::create(kStageFade, kLockedInfoDim));
    for (GxNode* node : std::initializer_list<GxNode*>{infoPanel_, infoClose_, infoCloseLabel_, infoText_})
        MenuBackdrop::openingFade(node, GxFadeIn::create(kStageSlowFade));
}

void MissionSelectVyfiJet::closeLockedInfo(GxObject*) {
    if (!infoLayer_) return;
    // The close button goes dead so a second tap cannot start a second close.
    if (infoMenu_) infoMenu_->setTouchEnabled(false);
    // The opening fade is stopped so the fade-out does not compete with it.
    infoLayer_->stopActionByTag(MenuBackdrop::kOpeningFadeTag);
    infoLayer_->runAction(GxSequence::create(
        GxFadeTo::create(kStageSlowFade, 0),
        GxCallFuncN::create(this, callfuncN_selector(MissionSelectVyfiJet::removeLockedInfo)), nullptr));
    fadeOutLockedInfo();
}

void MissionSelectVyfiJet::fadeOutLockedInfo() {
    MenuBackdrop::leavingFade(infoPanel_, kStageSlowFade);
    for (GxNode* node : std::initializer_list<GxNode*>{infoText_, infoClose_, infoCloseLabel_})
        MenuBackdrop::leavingFade(node, kStageFade);
}

// Runs when the overlay's fade-out ends: touch returns to both menus, the overlay and its children
// go, and their pointers are reset.
void MissionSelectVyfiJet::removeLockedInfo(GxNode*) {
    if (menu1_) menu1_->setTouchEnabled(true);
    if (menu2_) menu2_->setTouchEnabled(true);
    if (infoLayer_) infoLayer_->removeFromParentAndCleanup(true);
    infoLayer_ = nullptr;
    infoPanel_ = nullptr;
    infoText_ = nullptr;
    infoClose_ = nullptr;
    infoCloseLabel_ = nullptr;
    infoMenu_ = nullptr;
}

void MissionSelectVyfiJet::onPlayFromStart(GxObject*) {
    playLeaveAnimation();
    // The real start waits until the leave animation has run.
    after(kStageLeaveDelay, callfuncN_selector(MissionSelectVyfiJet::startFromBeginning));
}

void MissionSelectVyfiJet::startFromBeginning(GxNode*) {
    removeAllChildrenWithCleanup(true);
    dropNodes();
    setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    stopMusic();
    GxUserDefault* store = stageSettings();
    store->setBoolForKey("isMusicPlaying", false);
    // A start from the beginning uses play mode 0, the normal boot and high scores.
    AppConfig::getInstance()->setPlayMode(0);
    GameStart::bootAtNormalStart(gameTag_);
    store->setBoolForKey("isHighScoreEnabled", true);
    Emulator::SetAspectRatio(store->getIntegerForKey("aspectRatioState", 0));
    if (GxScene* next = helper_.createScene(SceneId::Emu)) GxDirector::sharedDirector()->replaceScene(next);
}

void MissionSelectVyfiJet::keyBackClicked() { goBack(back_); }

void MissionSelectVyfiJet::goBack(GxObject*) {
    playLeaveAnimation();
    after(kStageLeaveDelay, callfuncN_selector(MissionSelectVyfiJet::showSelectMode));
}

void MissionSelectVyfiJet::showSelectMode(GxNode*) {
    removeAllChildrenWithCleanup(true);
    dropNodes();
    setTouchEnabled(false);
    if (GxScene* next = helper_.createScene(SceneId::SelectMode)) GxDirector::sharedDirector()->replaceScene(next);
}

void MissionSelectVyfiJet::after(float seconds, CallFuncNSelector callback) {
    // On the stage background: the first exit to run removes it, which cancels any later one.
    stageParent_->runAction(
        GxSequence::create(GxDelayTime::create(seconds), GxCallFuncN::create(this, callback), nullptr));
}

// Also used by back, which can leave with the locked panel open; it clears returningFromMission at
// the end, so leaving either way ends the continued mission.
void MissionSelectVyfiJet::playLeaveAnimation() {
    const float W = width_, H = height_;
    playSoundEffect("select_effect.wav");
    // The stages, the strip, back and the locked panel's button all go dead, for good: the panel
    // closing later turns its menus' touch back on.
    MenuBackdrop::disableControls(this);
    if (back_) back_->runAction(MenuBackdrop::cornerExit(back_, true));
    MenuBackdrop::fadeOut(stageBackground_, kStageSlowFade);
    MenuBackdrop::leavingFade(infoScreen_, kStageSlowFade);
    for (int i = 0; i < stageCount_; i++) {
        MenuBackdrop::leavingFade(stageItems_[i], kStageFade);
        MenuBackdrop::leavingFade(stageLabels_[i], kStageFade);
    }
    MenuBackdrop::leavingFade(map_, kStageFade);
    // The locked stage's panel, when the back key leaves with it open, goes as it closes.
    MenuBackdrop::leavingFade(infoLayer_, kStageSlowFade);
    fadeOutLockedInfo();
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
    if (bottomStrip_) bottomStrip_->runAction(GxMoveTo::create(kStageStripSeconds, GxPoint(W, H / 12)));
    if (bottomLabel_)
        bottomLabel_->runAction(GxMoveTo::create(
            kStageStripLabelSeconds, GxPoint(-W - bottomLabel_->getContentSize().width, H / 12)));
    returningFromMission = false;
}

// Called after removeAllChildrenWithCleanup; stageParent_ falls back to the layer so after() still
// has a node to run on.
void MissionSelectVyfiJet::dropNodes() {
    for (int i = 0; i < kMaxStages; i++) {
        stageItems_[i] = nullptr;
        stageLabels_[i] = nullptr;
    }
    menuBackground_ = stageBackground_ = infoScreen_ = map_ = infoPanel_ = nullptr;
    clouds_[0] = clouds_[1] = nullptr;
    back_ = infoClose_ = nullptr;
    bottomStrip_ = nullptr;
    bottomLabel_ = infoText_ = infoCloseLabel_ = nullptr;
    menu1_ = menu2_ = infoMenu_ = nullptr;
    infoLayer_ = nullptr;
    stageParent_ = this;
}
