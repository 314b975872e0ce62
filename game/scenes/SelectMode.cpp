/*
 * The game's mode-selection screen, built as a layer over a backdrop with the chosen game's logo.
 * It offers a one/two-player toggle with a keyboard-or-gamepad controller item per player, a lives
 * toggle (3 or 5), a slave-mode toggle for game ids 9 and 10, three mode strips (arcade, mission,
 * training) and a difficulty strip with its high score. Choices are written at once to
 * GxUserDefault, and the later scenes read them from there. init builds the nodes, the two menus
 * gather the items, and startIntro slides and fades them in; the keypad turns on only when the
 * difficulty label arrives. Every exit plays playLeaveAnimation and then, through a delayed
 * callback, removes all children, nulls the cached pointers with dropNodes and replaces the scene.
 */
#include "game/scenes/SelectMode.h"

#include <algorithm>
#include <cmath>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/KeyConfiguration.h"
#include "game/scenes/GameStart.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/SaveFiles.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// Set on the background in init so that updateHighScore can find it again with getChildByTag.
const int kModeBackgroundTag = 55;
const float kModeStripSeconds = 0.25f;
const float kModeStripLabelSeconds = 0.5f;
const float kModeItemFadeSeconds = 0.125f;
const float kModeOptionFadeSeconds = 0.25f;
const float kModeLateFadeDelay = 0.5f;
// Both leave delays exceed kModeStripLabelSeconds (0.5), so the strip labels finish sliding out
// before the callback tears the screen down.
const float kModeDelaySeconds = 0.55f;
const float kModeBackDelaySeconds = 0.505f;
// Distance from the players button's edge to the centre of each controller item: x = centre ±
// (button half-width + 250).
const float kModeControllerGap = 250.0f;
// Distance from a controller item's edge to the centre of each of its arrows.
const float kModeArrowGap = 15.0f;
// Horizontal distance of each difficulty arrow from the screen centre, at the difficulty strip's
// height.
const float kModeDifficultyArrowOffset = 175.0f;

std::string modeText(const char* key) { return StringsLoader::getInstance()->getText(key); }

// "p1_joystickID" and the like.
std::string modePlayerKey(int player, const char* suffix) { return "p" + std::to_string(player) + "_" + suffix; }

GxUserDefault* modeSettings() { return GxUserDefault::sharedUserDefault(); }

// Null-tolerant, because any node built from a sprite may have failed to load and stayed null.
void modeFadeTo(GxNode* node, float seconds, uint8_t opacity) {
    if (node) node->runAction(GxFadeTo::create(seconds, opacity));
}

// A fitted label of the key centred on the item at z 11.
GxLabelTTF* addModeLabel(SceneHelper& helper, GxNode* item, const std::string& text) {
    // Returns null when the item is missing, so callers that use the label must already hold a
    // non-null item.
    if (!item) return nullptr;
    GxLabelTTF* label = GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(helper.getLabelFontSize()));
    const GxSize size = MenuBackdrop::unscaledSize(item);
    helper.fitLabel(label, size.width, size.height, 0.85f, 0.38f);
    // The label is a child of the item, so it is centred in the item's own unscaled coordinates
    // and not in the parent's.
    label->setPosition(GxPoint(size.width / 2, size.height / 2));
    item->addChild(label, 11);
    return label;
}

// Number of whole UTF-8 characters before byte offset end.
size_t utf8CharacterCount(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so each ASCII byte or lead
    // byte counts once; "é" (0xC3 0xA9) counts 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) n++;
    return n;
}

}  // namespace

// Wraps the layer in a fresh scene; null when the layer's init fails.
GxScene* SelectMode::createScene() {
    SelectMode* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// Two-phase construction: a layer whose init fails is deleted at once, and a successful one is
// handed to autorelease.
SelectMode* SelectMode::create() {
    SelectMode* layer = new SelectMode();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Names of up to kPadNameLongest characters pass unchanged. Longer ones keep their first
// kPadNameKept characters plus "...". The loop counts lead bytes, so end stops on the byte that
// starts character kPadNameKept + 1.
std::string SelectMode::padLabelText(const std::string& name) {
    if (utf8CharacterCount(name) <= kPadNameLongest) return name;
    // Cut before the lead byte of character kPadNameKept + 1, never inside a character.
    size_t seen = 0, end = 0;
    for (; end < name.size(); end++) {
        if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80) {
            if (seen == kPadNameKept) break;
            seen++;
        }
    }
    return name.substr(0, end) + "...";
}

bool SelectMode::init() {
    if (!ZelGxLayer::init()) return false;
    // Drops cached textures that no node uses any more before this screen loads its own.
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    // Touch stays off and the keypad is enabled only in startIdleAnimations, so no input acts
    // during the intro.
    setTouchEnabled(false);
    GxUserDefault* store = modeSettings();

    lives_ = store->getIntegerForKey("nbLives", 5);
    // Only 3 or 5 lives are accepted. Any other stored value becomes 5 and is written back, so the
    // store and the 3↔5 toggle agree.
    if (lives_ != 3 && lives_ != 5) {
        lives_ = 5;
        store->setIntegerForKey("nbLives", 5);
    }
    slaveMode_ = store->getBoolForKey("slaveMode", false);
    // Under this same key, spelled the same way, startArcade and openStageSelect write the
    // difficulty back, so every use of the key must stay identical.
    difficulty_ = clampDifficulty(store->getIntegerForKey("difficuly", 0));

    // The flag is cleared as soon as it is read, so it holds for one entry only. On that entry the
    // stored player count is kept. On any other entry the screen resets to one player with both
    // joystick IDs at -1, which means keyboard.
    if (store->getBoolForKey("commingKeyConfiguration", false)) {
        fromKeyConfiguration_ = true;
        store->setBoolForKey("commingKeyConfiguration", false);
        players_ = clampPlayerCount(store->getIntegerForKey("nb_simultaneous_players", 1));
    } else {
        players_ = 1;
        fromKeyConfiguration_ = false;
        store->setIntegerForKey("nb_simultaneous_players", 1);
        store->setIntegerForKey(modePlayerKey(1, "joystickID").c_str(), -1);
        store->setIntegerForKey(modePlayerKey(2, "joystickID").c_str(), -1);
    }
    // Zero until onEnter counts the opened devices; until then the arrow and toggle logic acts as
    // if no gamepad exists.
    joystickCount_ = 0;
    livesText_ = modeText("lives_label");
    slaveText_ = modeText("slaveMode_label");

    background_ = MenuBackdrop::addBackground(this, helper_, 0);
    if (background_) background_->setTag(kModeBackgroundTag);
    // All layout uses the parent's coordinates: the background's unscaled size when there is one,
    // otherwise the layer's content size.
    GxNode* parent = background_ ? static_cast<GxNode*>(background_) : this;
    const GxSize size = background_ ? MenuBackdrop::unscaledSize(background_) : getContentSize();
    width_ = size.width;
    height_ = size.height;

    gameTag_ = clampGameTag(store->getIntegerForKey("gameTag", 0));
    // Must run before buildOptions, which reads the game id set here to decide whether the slave
    // button exists. The logo sits one sixth of the height below the top.
    if (const GameStart::Game* game = GameStart::game(gameTag_)) {
        AppConfig::getInstance()->setRecordMode(game->recordMode);
        AppConfig::getInstance()->setGameId(game->gameId);
        logo_ = helper_.createImageSprite(game->logo);
        if (logo_) {
            logo_->setPosition(GxPoint(width_ / 2, height_ - height_ / 6));
            parent->addChild(logo_, 6);
        }
    }

    // Created first but filled last: the build functions only store item pointers, and the loops
    // below add them to the menus.
    menu1_ = GxMenu::create();
    menu2_ = GxMenu::create();
    buildPlayers(parent);
    buildOptions(parent);
    buildModes(parent);
    // Menu 1 keeps the order its items were listed in; the slave button comes last.
    for (GxMenuItemSprite* item : {back_, playersButton_, livesButton_, items_[0], items_[1], strips_[3], strips_[2],
                                   strips_[0], strips_[1], slaveButton_})
        if (item) menu1_->addChild(item);
    // The controller and difficulty arrows go in a second menu at z 11, above the first menu at z
    // 10.
    for (GxMenuItemSprite* item : {arrows_[0], arrows_[1], arrows_[2], arrows_[3]})
        if (item) menu2_->addChild(item, 11);
    for (GxMenuItemSprite* item : difficultyArrows_)
        if (item) menu2_->addChild(item, 11);
    // At the origin, so the items' positions, set in parent coordinates, stay where they were
    // placed.
    menu1_->setPosition(GxPoint(0, 0));
    menu2_->setPosition(GxPoint(0, 0));
    parent->addChild(menu1_, 10);
    parent->addChild(menu2_, 11);
    // The clouds go at z 1, behind both menus and the logo.
    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 1);
    }

    startIntro();
    // The first toggle, at the first frame, puts the count back and shows the controllers.
    players_ = players_ == 1 ? 2 : 1;
    // The callback runs on the players button, or on the layer when the button is missing.
    GxNode* runner = playersButton_ ? static_cast<GxNode*>(playersButton_) : this;
    runner->runAction(GxCallFuncN::create(this, callfuncN_selector(SelectMode::refreshPlayers)));

    const int volume = store->getIntegerForKey("volume", 0);
    // Game tag 3 uses the first-game volume scale and every other tag uses the sequel scale.
    Emulator::SetVolume(int(volumeForLevel(volume, gameTag_ == 3 ? VolumeScale::FirstGame : VolumeScale::SequelGame)));
    MenuBackdrop::startMenuMusic();
    Emulator::SetAspectRatio(store->getIntegerForKey("aspectRatioState", 2));
    return true;
}

void SelectMode::buildPlayers(GxNode* parent) {
    const float W = width_, H = height_;
    playersButton_ = helper_.createRolloverMenuItem("blue_button", this, menu_selector(SelectMode::togglePlayers));
    if (!playersButton_) return;
    // Placed at half width and 7/12 of the height. It starts at opacity 0 so that startIntro can
    // fade it in.
    playersButton_->setPosition(GxPoint(0.5f * W, 7 * H / 12));
    playersButton_->setOpacity(0);
    playersLabel_ =
        addModeLabel(helper_, playersButton_, modeText(players_ == 1 ? "singleplayer_label" : "multiplayer_label"));
    playersLabel_->setOpacity(0);
    const float fontSize = playersLabel_->getFontSize();
    const GxPoint centre = playersButton_->getPosition();
    const float buttonHalf = MenuBackdrop::unscaledSize(playersButton_).width / 2;
    // One controller item per player, to the left (player 1) and right (player 2) of the players
    // button. Its kPlayer1Tag or kPlayer2Tag tag is how openKeyConfiguration and the controller
    // callbacks tell which player was pressed.
    for (int p = 0; p < 2; p++) {
        GxMenuItemSprite* item =
            helper_.createMenuItem("keyboard", this, menu_selector(SelectMode::openKeyConfiguration));
        if (!item) continue;
        items_[p] = item;
        const GxSize own = MenuBackdrop::unscaledSize(item);
        item->setTag(p == 0 ? kPlayer1Tag : kPlayer2Tag);
        const float x = p == 0 ? centre.x - buttonHalf - kModeControllerGap : centre.x + buttonHalf + kModeControllerGap;
        item->setPosition(GxPoint(x, centre.y));
        item->setOpacity(0);
        numberLabels_[p] = GxLabelTTF::create(modeText(p == 0 ? "player_1_label" : "player_2_label").c_str(),
                                              SceneHelper::getMenuFontName(), fontSize);
        // The player number sits above the item and the controller name below it, both centred
        // with a 4-unit shift to the right.
        numberLabels_[p]->setPosition(GxPoint(own.width / 2 + 4, own.height + 10));
        numberLabels_[p]->setOpacity(0);
        item->addChild(numberLabels_[p], 11);
        itemLabels_[p] = GxLabelTTF::create(modeText("keyboard_label").c_str(), SceneHelper::getMenuFontName(), fontSize);
        itemLabels_[p]->setPosition(GxPoint(own.width / 2 + 4, -10));
        itemLabels_[p]->setOpacity(0);
        item->addChild(itemLabels_[p], 11);
        // The arrows are stored at p * 2 + side, so 0 and 1 belong to player 1 and 2 and 3 to
        // player 2; even indices are left arrows. Each takes its item's tag, so the controller
        // callbacks find the player from the arrow.
        for (int side = 0; side < 2; side++) {
            // No selector until the scene finds a gamepad.
            GxMenuItemSprite* arrow = helper_.createMenuItem("arrow_left", nullptr, nullptr);
            if (!arrow) continue;
            arrow->setScale(0.5f);
            // The right arrow is the left-arrow image mirrored by a negative x scale.
            if (side == 1) arrow->setScaleX(-arrow->getScaleX());
            // For example, an item at x 100 that is 80 wide gets arrows at 100 - 40 - 15 = 45 and
            // 100 + 40 + 15 = 155.
            const float ax = side == 0 ? x - own.width / 2 - kModeArrowGap : x + own.width / 2 + kModeArrowGap;
            arrow->setPosition(GxPoint(ax, centre.y));
            arrow->setTag(item->getTag());
            arrow->setOpacity(0);
            arrows_[p * 2 + side] = arrow;
        }
    }
}

void SelectMode::buildOptions(GxNode*) {
    const float W = width_, H = height_;
    const int gameId = AppConfig::getInstance()->getGameId();
    // The slave-mode button exists only for game ids 9 and 10; elsewhere slaveButton_ stays null
    // and livesButton_ is centred.
    if (gameId == 9 || gameId == 10) {
        slaveButton_ = helper_.createRolloverMenuItem("blue_button", this, menu_selector(SelectMode::toggleSlaveMode));
        if (slaveButton_) {
            const float w = MenuBackdrop::unscaledSize(slaveButton_).width;
            slaveButton_->setPosition(GxPoint(w / 2 + 0.5f * W + 1, H / 2));
            slaveButton_->setOpacity(0);
            slaveLabel_ =
                addModeLabel(helper_, slaveButton_, slaveText_ + modeText(slaveMode_ ? "on_label" : "off_label"));
            slaveLabel_->setOpacity(0);
        }
    }
    livesButton_ = helper_.createRolloverMenuItem("blue_button", this, menu_selector(SelectMode::toggleLives));
    if (livesButton_) {
        const float w = MenuBackdrop::unscaledSize(livesButton_).width;
        // With both buttons present they sit side by side, 1 unit off the centre line. With W 1000
        // and buttons 200 wide, slave is centred at 601 (501–701) and lives at 399 (299–499).
        livesButton_->setPosition(slaveButton_ ? GxPoint(0.5f * W - w / 2 - 1, H / 2) : GxPoint(0.5f * W, H / 2));
        livesButton_->setOpacity(0);
        livesLabel_ = addModeLabel(helper_, livesButton_, livesText_ + std::to_string(lives_));
        livesLabel_->setOpacity(0);
    }
}

void SelectMode::buildModes(GxNode* parent) {
    const float W = width_, H = height_;
    back_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, 11 * H / 12, this,
                                             menu_selector(SelectMode::goBack));

    // Four strips at 5/12, 4/12, 3/12 and 1/12 of the height. The last has no text key: its label
    // shows the difficulty, and tapping the strip advances it.
    const struct {
        const char* key;
        float y;
        bool fromRight;  // the strip comes in from the right, its label from the left
        MenuItemSelector selector;
    } modes[4] = {
        {"arcade_mode_button", 5 * H / 12, true, menu_selector(SelectMode::onArcadeMode)},
        {"mission_mode_button", 4 * H / 12, false, menu_selector(SelectMode::onMissionMode)},
        {"training_mode_button", 3 * H / 12, true, menu_selector(SelectMode::onTrainingMode)},
        {nullptr, H / 12, false, menu_selector(SelectMode::nextDifficulty)},
    };
    // The training label is built before the difficulty label (i 2 before 3), so the difficulty
    // label and its title take the training label's fitted font size. Without a training label
    // they keep the default size.
    float trainingFontSize = float(helper_.getLabelFontSize());
    for (int i = 0; i < 4; i++) {
        GxMenuItemSprite* strip = MenuBackdrop::createBar(helper_, W, this, modes[i].selector);
        if (!strip) continue;
        strips_[i] = strip;
        // Strips start one screen width off-screen and slide to x 0 in startIntro. Each label
        // starts off the opposite side, beyond its own width, and slides to the centre.
        strip->setPosition(GxPoint(modes[i].fromRight ? W : -W, modes[i].y));
        GxLabelTTF* label;
        if (modes[i].key) {
            label = MenuBackdrop::createLabel(helper_, modes[i].key, strip->getContentSize());
            if (i == 2) trainingFontSize = label->getFontSize();
        } else {
            label = GxLabelTTF::create("", SceneHelper::getMenuFontName(), trainingFontSize);
        }
        const float lw = label->getContentSize().width;
        label->setPosition(GxPoint(modes[i].fromRight ? -W - lw : W + lw, modes[i].y));
        parent->addChild(label, 11);
        stripLabels_[i] = label;
        // Sets the difficulty text and, through updateHighScore, creates the high-score label.
        // That needs the tagged background to exist already, as it does by this point.
        if (i == 3) updateDifficultyLabel();
    }
    for (int i = 0; i < 2; i++) {
        GxMenuItemSprite* arrow = helper_.createMenuItem(
            "arrow_left", this,
            i == 0 ? menu_selector(SelectMode::previousDifficulty) : menu_selector(SelectMode::nextDifficulty));
        if (!arrow) continue;
        arrow->setPosition(GxPoint(0.5f * W + (i == 0 ? -kModeDifficultyArrowOffset : kModeDifficultyArrowOffset), H / 12));
        if (i == 1) arrow->setScaleX(-arrow->getScaleX());
        arrow->setOpacity(0);
        difficultyArrows_[i] = arrow;
    }
    difficultyTitle_ = GxLabelTTF::create(modeText("difficulty_title").c_str(), SceneHelper::getMenuFontName(),
                                          trainingFontSize);
    const float labelHeight = stripLabels_[3] ? stripLabels_[3]->getContentSize().height : 0;
    // The title sits 10 units above the top of the difficulty label's height band.
    difficultyTitle_->setPosition(GxPoint(0.5f * W, H / 12 + labelHeight + 10));
    difficultyTitle_->setOpacity(0);
    parent->addChild(difficultyTitle_, 1);
}

// The strips arrive in 0.25 s and their labels in 0.5 s. The difficulty title, its arrows and the
// high score fade in after a 0.5 s delay, and the back button enters from its corner.
void SelectMode::startIntro() {
    const float W = width_, H = height_;
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], GxSize(W, H), this,
                                  callfuncN_selector(SelectMode::loopCloud));
    for (GxNode* node : std::initializer_list<GxNode*>{playersButton_, playersLabel_, livesButton_, livesLabel_,
                                                       slaveButton_, slaveLabel_})
        MenuBackdrop::openingFade(node, GxFadeIn::create(kModeOptionFadeSeconds));
    for (int i = 0; i < 4; i++) {
        if (strips_[i]) strips_[i]->runAction(GxMoveTo::create(kModeStripSeconds, GxPoint(0, strips_[i]->getPosition().y)));
        GxLabelTTF* label = stripLabels_[i];
        if (!label) continue;
        GxFiniteTimeAction* move = GxMoveTo::create(kModeStripLabelSeconds, GxPoint(0.5f * W, label->getPosition().y));
        // Only the difficulty label's arrival starts the idle animations and the keypad; if that
        // label is missing, neither starts.
        if (i == 3)
            label->runAction(GxSequence::create(
                move, GxCallFuncN::create(this, callfuncN_selector(SelectMode::startIdleAnimations)), nullptr));
        else
            label->runAction(move);
    }
    for (GxNode* node : std::initializer_list<GxNode*>{difficultyTitle_, difficultyArrows_[0], difficultyArrows_[1]})
        MenuBackdrop::openingFade(node, GxSequence::create(GxDelayTime::create(kModeLateFadeDelay),
                                                           GxFadeIn::create(kModeItemFadeSeconds), nullptr));
    if (back_) back_->runAction(MenuBackdrop::cornerEntry(back_, true));
}

void SelectMode::loopCloud(GxNode* node) { MenuBackdrop::loopCloud(node, GxSize(width_, height_)); }

void SelectMode::startIdleAnimations(GxNode*) {
    // The back key does nothing before this point, so the intro cannot be cut short by it.
    setKeypadEnabled(true);
    // Outwards first: left arrows to x - 5, then x + 5.
    MenuBackdrop::swingArrow(difficultyArrows_[0], true);
    MenuBackdrop::swingArrow(difficultyArrows_[1], false);
    // Even indices are left arrows, so each left arrow swings out to the left first and each right
    // arrow to the right.
    for (int i = 0; i < 4; i++) MenuBackdrop::swingArrow(arrows_[i], i % 2 == 0);
}

// ---- Options ----

void SelectMode::toggleLives(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Flips between 3 and 5, stores the value and rewrites the label as livesText_ followed by the
    // count.
    lives_ = lives_ == 3 ? 5 : 3;
    modeSettings()->setIntegerForKey("nbLives", lives_);
    if (livesLabel_) livesLabel_->setString((livesText_ + std::to_string(lives_)).c_str());
}

void SelectMode::toggleSlaveMode(GxObject*) {
    playSoundEffect("select_effect.wav");
    slaveMode_ = !slaveMode_;
    modeSettings()->setBoolForKey("slaveMode", slaveMode_);
    if (!slaveButton_) return;
    // Fitting makes a new label: it takes the old one's place on the button.
    if (slaveLabel_) slaveButton_->removeChild(slaveLabel_, true);
    slaveLabel_ = addModeLabel(helper_, slaveButton_, slaveText_ + modeText(slaveMode_ ? "on_label" : "off_label"));
}

void SelectMode::nextDifficulty(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Difficulty is only 0 or 1: next goes 0→1 and 1→0, and any other value becomes 0.
    difficulty_ = difficulty_ < 1 ? difficulty_ + 1 : 0;
    updateDifficultyLabel();
}

void SelectMode::previousDifficulty(GxObject*) {
    playSoundEffect("select_effect.wav");
    // Previous goes 1→0 and 0→1; any value at or below 0 becomes 1.
    difficulty_ = difficulty_ <= 0 ? 1 : difficulty_ - 1;
    updateDifficultyLabel();
}

void SelectMode::updateDifficultyLabel() {
    // 0 reads as medium and any other value reads as hard.
    if (stripLabels_[3]) stripLabels_[3]->setString(modeText(difficulty_ == 0 ? "difficulty_medium" : "difficulty_hard").c_str());
    updateHighScore();
}

void SelectMode::updateHighScore() {
    // The game is looked up from the stored tag, not from gameTag_. The score is read for the
    // current difficulty from that game's high-score file, and it is 0 when the tag matches no
    // game.
    const GameStart::Game* game = GameStart::game(clampGameTag(modeSettings()->getIntegerForKey("gameTag", 0)));
    const int score = game ? readSaveFileInt(difficulty_, game->highScoreFile) : 0;
    const std::string text = modeText("highscore_label") + std::to_string(score);
    if (highScoreLabel_) {
        highScoreLabel_->setString(text.c_str());
        // Later updates show the label at once at full opacity; only its first creation fades in
        // with the intro.
        highScoreLabel_->setOpacity(255);
        return;
    }
    // Looks on the layer itself, where the background was added, so without a background no
    // high-score label exists.
    GxNode* parent = getChildByTag(kModeBackgroundTag);
    if (!parent) return;
    highScoreLabel_ =
        GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(helper_.getLabelFontSize()));
    highScoreLabel_->setPosition(GxPoint(0.5f * width_, highScoreLabel_->getContentSize().height / 2 + 2));
    highScoreLabel_->setOpacity(0);
    parent->addChild(highScoreLabel_, 11);
    MenuBackdrop::openingFade(highScoreLabel_, GxSequence::create(GxDelayTime::create(kModeLateFadeDelay),
                                                                  GxFadeIn::create(kModeItemFadeSeconds), nullptr));
}

// ---- Controllers ----

void SelectMode::onEnter() {
    ZelGxLayer::onEnter();
    // Only when at least one gamepad is open do the arrows get selectors: even (left) arrows get
    // previousController and odd arrows nextController. With no pads they keep the null target
    // they were built with.
    openJoysticks();
    joystickCount_ = int32_t(devices().size());
    if (joystickCount_ > 0) {
        for (int i = 0; i < 4; i++)
            if (arrows_[i])
                arrows_[i]->setTarget(this, i % 2 == 0 ? menu_selector(SelectMode::previousController)
                                                       : menu_selector(SelectMode::nextController));
    }
    // Restores each player's stored joystick ID. A value of 0 or more means a gamepad, and animate
    // is false, so the item picture changes only when coming back from key configuration.
    const int a = modeSettings()->getIntegerForKey(modePlayerKey(1, "joystickID").c_str(), -1);
    const int b = modeSettings()->getIntegerForKey(modePlayerKey(2, "joystickID").c_str(), -1);
    setPlayerController(1, a, a >= 0, false);
    setPlayerController(2, b, b >= 0, false);
    for (GxMenuItemSprite* arrow : arrows_)
        if (arrow) arrow->stopAllActions();
}

void SelectMode::onExit() {
    // Closes the joysticks that onEnter opened, before the base class exit.
    closeJoysticks();
    ZelGxLayer::onExit();
}

void SelectMode::fadeArrows(int player, bool visible) {
    for (int side = 0; side < 2; side++) {
        // Player 2 uses arrows 2 and 3 and any other number uses 0 and 1. Each arrow fades to full
        // or zero and is enabled to match.
        GxMenuItemSprite* arrow = arrows_[(player == 2 ? 2 : 0) + side];
        if (!arrow) continue;
        modeFadeTo(arrow, kModeItemFadeSeconds, visible ? 255 : 0);
        arrow->setEnabled(visible);
    }
}

void SelectMode::setPlayerController(int player, int index, bool isPad, bool animate) {
    std::string text;
    if (isPad) {
        const auto& open = devices();
        // The name shows only for an index in [0, device count) that the device map holds with a
        // non-null entry; any other index leaves the text empty.
        auto found = open.find(index);
        // An index with no open gamepad (unplugged since) shows no name.
        if (index >= 0 && index < int(open.size()) && found != open.end() && found->second)
            text = padLabelText(found->second->name);
    } else {
        text = modeText("keyboard_label");
    }
    const bool known = player == 1 || player == 2;
    GxMenuItemSprite* item = known ? controllerItem(player) : nullptr;
    GxLabelTTF* label = known ? controllerLabel(player) : nullptr;

    // takenGamepads_ maps a gamepad index to the player holding it. The player's old entry is
    // removed first, so each player holds at most one pad, and a new entry is added only for a
    // pad.
    for (auto it = takenGamepads_.begin(); it != takenGamepads_.end(); ++it)
        if (it->second == player) {
            takenGamepads_.erase(it);
            break;
        }
    if (isPad) takenGamepads_[index] = player;

    // When animating, the other player's arrows are shown only while some pads remain free. For
    // example, with 2 pads and 1 taken they show, and with 1 pad and 1 taken they hide. Nothing
    // changes once both players hold pads.
    if (animate && joystickCount_ != 0 && takenGamepads_.size() != 2)
        fadeArrows(player == 2 ? 1 : 2, int32_t(takenGamepads_.size()) < joystickCount_);

    if (!known) return;
    // The item picture is swapped only on a user change or after key configuration, not on a plain
    // entry.
    if (item && (animate || fromKeyConfiguration_)) {
        if (GxSprite* picture = helper_.createMenuSprite(isPad ? "pad" : "keyboard")) item->setNormalImage(picture);
    }
    modeSettings()->setIntegerForKey(modePlayerKey(player, "joystickID").c_str(), isPad ? index : -1);
    // Also stores currentController as 2 for a gamepad and 1 for the keyboard, beside the joystick
    // ID (-1 for keyboard).
    modeSettings()->setIntegerForKey(modePlayerKey(player, "currentController").c_str(), isPad ? 2 : 1);
    if (label) label->setString(text.c_str());
}

void SelectMode::previousController(GxObject* sender) {
    playSoundEffect("select_effect.wav");
    const int player = sender && static_cast<GxNode*>(sender)->getTag() == kPlayer2Tag ? 2 : 1;
    // A stored -1 (keyboard) starts from the last pad. With no pad taken the start index is used
    // directly; otherwise the loop scans down for the first free index, and the player's own pad
    // counts as taken. With pads 0–2, player 2 on 1 and player 1 on 2, player 1 gets 0. From index
    // 0 the result is -1, the keyboard.
    int c = modeSettings()->getIntegerForKey(modePlayerKey(player, "joystickID").c_str(), 0);
    const int open = int(devices().size());
    if (c == -1) c = joystickCount_ - 1;
    int chosen = -1;
    if (takenGamepads_.empty()) {
        chosen = c;
    } else if (c != 0) {
        for (int i = c;; i--) {
            if (i < 0 || i >= open) break;
            if (!takenGamepads_.count(i)) {
                chosen = i;
                break;
            }
        }
    }
    setPlayerController(player, chosen, chosen >= 0, true);
}

void SelectMode::nextController(GxObject* sender) {
    playSoundEffect("select_effect.wav");
    const int player = sender && static_cast<GxNode*>(sender)->getTag() == kPlayer2Tag ? 2 : 1;
    // A stored -1 starts at 0. With pads taken it scans up for the first free index, and from the
    // last index it falls back to the keyboard. With two pads, player 1 on the keyboard and player
    // 2 on 0, player 1 gets 1.
    int b = modeSettings()->getIntegerForKey(modePlayerKey(player, "joystickID").c_str(), 0);
    if (b == -1) b = 0;
    const int open = int(devices().size());
    int chosen = -1;
    if (takenGamepads_.empty()) {
        chosen = b;
    } else if (b != open - 1) {
        for (int i = b;; i++) {
            if (i < 0 || i >= open) break;
            if (!takenGamepads_.count(i)) {
                chosen = i;
                break;
            }
        }
    }
    setPlayerController(player, chosen, chosen >= 0, true);
}

void SelectMode::togglePlayers(GxObject*) {
    // Two players enable and fade in the controller items, their labels and, only when pads are
    // open, the arrows; one player disables and hides them. The new count is stored for the next
    // scene.
    const bool two = players_ == 1;
    players_ = two ? 2 : 1;
    if (playersLabel_) playersLabel_->setString(modeText(two ? "multiplayer_label" : "singleplayer_label").c_str());
    for (int p = 0; p < 2; p++) {
        if (items_[p]) items_[p]->setEnabled(two);
        for (GxNode* node : std::initializer_list<GxNode*>{items_[p], itemLabels_[p], numberLabels_[p]})
            modeFadeTo(node, kModeItemFadeSeconds, two ? 255 : 0);
    }
    if (joystickCount_ != 0)
        for (GxMenuItemSprite* arrow : arrows_) {
            if (!arrow) continue;
            arrow->setEnabled(two);
            modeFadeTo(arrow, kModeItemFadeSeconds, two ? 255 : 0);
        }
    modeSettings()->setIntegerForKey("nb_simultaneous_players", players_);
}

void SelectMode::refreshPlayers(GxNode*) {
    // init pre-flipped the count, so this toggle restores it and shows the controllers to match.
    togglePlayers(playersButton_);
    // When exactly one pad is held, the other player's arrows first lose the fade the toggle just
    // started. Then they are shown only if more than one pad is open, so two fades never run at
    // once.
    if (joystickCount_ == 0 || takenGamepads_.size() != 1) return;
    const int holder = takenGamepads_.begin()->second;
    const int other = holder == 1 ? 2 : 1;
    for (int side = 0; side < 2; side++)
        if (GxMenuItemSprite* arrow = arrows_[(other == 2 ? 2 : 0) + side]) arrow->stopAllActions();
    fadeArrows(other, 1 < joystickCount_);
}

void SelectMode::openKeyConfiguration(GxObject* sender) {
    playLeaveAnimation();
    const bool second = sender && static_cast<GxNode*>(sender)->getTag() == kPlayer2Tag;
    // Stores which player's keys to configure (1 or 2) and a flag that the key configuration comes
    // from this screen.
    modeSettings()->setIntegerForKey("playerKeyConfigurationManaged", second ? 2 : 1);
    modeSettings()->setBoolForKey("commingFromSelectMode", true);
    after(kModeDelaySeconds, callfuncN_selector(SelectMode::showKeyConfiguration));
}

void SelectMode::showKeyConfiguration(GxNode*) {
    // Children are removed with cleanup and every cached pointer is nulled before the scene
    // changes, so no field points at a freed node.
    removeAllChildrenWithCleanup(true);
    dropNodes();
    setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    if (GxScene* next = SceneHelper::createOwnScene(&KeyConfiguration::createScene))
        GxDirector::sharedDirector()->replaceScene(next);
}

// ---- Leaving ----

void SelectMode::after(float seconds, CallFuncNSelector callback) {
    // On the back item: the first exit to run removes it, which cancels any later one.
    GxNode* holder = back_ ? static_cast<GxNode*>(back_) : this;
    holder->runAction(GxSequence::create(GxDelayTime::create(seconds), GxCallFuncN::create(this, callback), nullptr));
}

void SelectMode::playLeaveAnimation() {
    // In single-player mode both joystick IDs go back to -1, so the next entry starts on the
    // keyboard.
    MenuBackdrop::disableControls(this);
    if (players_ == 1) {
        modeSettings()->setIntegerForKey(modePlayerKey(1, "joystickID").c_str(), -1);
        modeSettings()->setIntegerForKey(modePlayerKey(2, "joystickID").c_str(), -1);
    }
    for (GxNode* node : std::initializer_list<GxNode*>{items_[0], items_[1], itemLabels_[0], itemLabels_[1], arrows_[0],
                                                       arrows_[1], arrows_[2], arrows_[3], numberLabels_[0],
                                                       numberLabels_[1], slaveButton_, slaveLabel_, livesButton_,
                                                       livesLabel_, playersButton_, playersLabel_})
        MenuBackdrop::leavingFade(node, kModeItemFadeSeconds);
    const float W = width_;
    // Even strips leave to the left and odd strips to the right, and each label slides out the
    // opposite way past its own width. The difficulty label does not slide.
    for (int i = 0; i < 4; i++) {
        const bool toLeft = i % 2 == 0;
        if (strips_[i])
            strips_[i]->runAction(GxMoveTo::create(kModeStripSeconds, GxPoint(toLeft ? -W : W, strips_[i]->getPosition().y)));
        if (i == 3 || !stripLabels_[i]) continue;
        const float lw = stripLabels_[i]->getContentSize().width;
        stripLabels_[i]->runAction(
            GxMoveTo::create(kModeStripLabelSeconds, GxPoint(toLeft ? W + lw : -W - lw, stripLabels_[i]->getPosition().y)));
    }
    // The difficulty label stays where it is and fades with its title; its arrival, were it still
    // on the way, would start the idle swings and turn the keypad back on.
    if (stripLabels_[3]) stripLabels_[3]->stopAllActions();
    for (GxNode* node : std::initializer_list<GxNode*>{stripLabels_[3], difficultyTitle_, difficultyArrows_[0],
                                                       difficultyArrows_[1], highScoreLabel_})
        MenuBackdrop::leavingFade(node, kModeItemFadeSeconds);
    MenuBackdrop::fadeOut(logo_);
    if (back_) back_->runAction(MenuBackdrop::cornerExit(back_, true));
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
}

// The back key takes the same path as the back button.
void SelectMode::keyBackClicked() { goBack(back_); }

void SelectMode::goBack(GxObject*) {
    playLeaveAnimation();
    after(kModeBackDelaySeconds, callfuncN_selector(SelectMode::showMainMenu));
}

void SelectMode::showMainMenu(GxNode*) {
    removeAllChildrenWithCleanup(true);
    dropNodes();
    playSoundEffect("select_effect.wav");
    // Clears the first-launch flag before the main menu is built.
    modeSettings()->setBoolForKey("isFirstLaunch", false);
    if (GxScene* next = helper_.createScene(SceneId::MainMenu)) GxDirector::sharedDirector()->replaceScene(next);
}

void SelectMode::onArcadeMode(GxObject*) {
    playLeaveAnimation();
    after(kModeDelaySeconds, callfuncN_selector(SelectMode::startArcade));
}

void SelectMode::onMissionMode(GxObject*) {
    playLeaveAnimation();
    after(kModeDelaySeconds, callfuncN_selector(SelectMode::startMission));
}

void SelectMode::onTrainingMode(GxObject*) {
    playLeaveAnimation();
    after(kModeDelaySeconds, callfuncN_selector(SelectMode::startTraining));
}

void SelectMode::startArcade(GxNode*) {
    removeAllChildrenWithCleanup(true);
    dropNodes();
    setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    stopMusic();
    GxUserDefault* store = modeSettings();
    store->setBoolForKey("isMusicPlaying", false);
    const int tag = clampGameTag(store->getIntegerForKey("gameTag", 0));
    // Arcade is play mode 0. Difficulty is passed to GameStart and stored, the game boots at its
    // normal start, and high scores are enabled before the emulator scene replaces this one.
    AppConfig::getInstance()->setPlayMode(0);
    GameStart::setDifficulty(difficulty_);
    store->setIntegerForKey("difficuly", difficulty_);
    GameStart::bootAtNormalStart(tag);
    store->setBoolForKey("isHighScoreEnabled", true);
    Emulator::SetAspectRatio(store->getIntegerForKey("aspectRatioState", 0));
    if (GxScene* next = helper_.createScene(SceneId::Emu)) GxDirector::sharedDirector()->replaceScene(next);
}

// Mission is play mode 1 and training is play mode 2; both open the stage select.
void SelectMode::startMission(GxNode*) { openStageSelect(1); }

void SelectMode::startTraining(GxNode*) { openStageSelect(2); }

void SelectMode::openStageSelect(int playMode) {
    playSoundEffect("select_effect.wav");
    removeAllChildrenWithCleanup(true);
    dropNodes();
    // High scores are disabled for both mission and training before the stage select opens.
    modeSettings()->setBoolForKey("isHighScoreEnabled", false);
    AppConfig::getInstance()->setPlayMode(playMode);
    GameStart::setDifficulty(difficulty_);
    modeSettings()->setIntegerForKey("difficuly", difficulty_);
    if (GxScene* next = helper_.createScene(SceneId::MissionSelect)) GxDirector::sharedDirector()->replaceScene(next);
}

void SelectMode::dropNodes() {
    // The nodes were already freed by removeAllChildrenWithCleanup, so every cached pointer is
    // nulled and later calls see null instead of a freed node.
    background_ = logo_ = nullptr;
    clouds_[0] = clouds_[1] = nullptr;
    playersButton_ = livesButton_ = slaveButton_ = back_ = nullptr;
    playersLabel_ = livesLabel_ = slaveLabel_ = difficultyTitle_ = highScoreLabel_ = nullptr;
    for (int i = 0; i < 2; i++) {
        items_[i] = nullptr;
        itemLabels_[i] = numberLabels_[i] = nullptr;
        difficultyArrows_[i] = nullptr;
    }
    for (int i = 0; i < 4; i++) {
        arrows_[i] = strips_[i] = nullptr;
        stripLabels_[i] = nullptr;
    }
    menu1_ = menu2_ = nullptr;
}
