/*
 * Shows what a finished game left behind: a page of new achievements, paged through a fixed number
 * of rows with arrows, and a page with a new high score, which is also reported through the social
 * manager. init counts the pages that exist in pagesLeft_. With both pages, the achievements page
 * comes first while the black layer stays opaque, and the full slide or the back key moves on to
 * the high score page and brings in the corner button. Leaving clears the new-result flags, fades
 * everything and replaces the scene with the main menu once the corner button's exit ends.
 */
#include "game/scenes/AchievementsScreen.h"

#include <cstdio>

#include "Emulator/config/GameSetupRange.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/services/Achievement.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/SaveFiles.h"
#include "game/services/SocialManager.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// Callback set through setRatingPromptRequest and shared by every instance; while it is null,
// checkRatingPrompt does nothing.
AchievementsScreen::RatingPromptRequest s_ratingPrompt = nullptr;

// Per-game tables indexed by the clamped game tag: the logo image, the number of missions, and the
// save file that holds each mission's unlock bit.
const char* const kScreenLogos[4] = {"vyrdan_vyfi", "vyrdan_vyfi2", "vyrdan_vyjet", "vyrdan"};
const int kScreenMissionCounts[4] = {7, 7, 12, 8};
const char* const kScreenMissionFiles[4] = {"vyfi_missionunlock", "vyfi2_missionunlock", "vyjet_missionunlock",
                                            "vyrdan_missionunlock"};

// Page changes and leaving are quick; the full slide's first appearance is not.
const float kAchievementsPageSeconds = 0.125f;
// Fade time of the full slide and its label, used only when both pages are to be shown.
const float kSlideFadeSeconds = 0.5f;
// Duration of the first cloud's opening crossing, before it joins the regular loop.
const float kCloudFirstPassSeconds = 40.0f;

// Fades a node in or out; a null node is skipped.
void fadeScreenNode(GxNode* node, float seconds, bool visible) {
    if (node) node->runAction(visible ? static_cast<GxAction*>(GxFadeIn::create(seconds)) : GxFadeOut::create(seconds));
}

// The left corner's slide in or out, as a step of a sequence.
GxFiniteTimeAction* cornerMove(GxNode* corner, bool entering) {
    // Casts the corner action so it can sit in a GxSequence next to other steps.
    return static_cast<GxFiniteTimeAction*>(entering ? MenuBackdrop::cornerEntry(corner, true)
                                                     : MenuBackdrop::cornerExit(corner, true));
}

// Waits one quick step, then fades in during another.
void fadeInAfterPageStep(GxNode* node) {
    // Takes two page steps in total: 0.125 s of delay, then 0.125 s of fade.
    if (node)
        node->runAction(GxSequence::create(GxDelayTime::create(kAchievementsPageSeconds),
                                           GxFadeIn::create(kAchievementsPageSeconds), nullptr));
}

}  // namespace

// Wraps a new layer in a fresh scene; when init fails, null is returned.
GxScene* AchievementsScreen::createScene() {
    AchievementsScreen* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// A failed init deletes the layer and yields null; otherwise the layer is handed to autorelease.
AchievementsScreen* AchievementsScreen::create() {
    AchievementsScreen* layer = new AchievementsScreen();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Replaces the shared callback; passing null turns the prompt off.
void AchievementsScreen::setRatingPromptRequest(RatingPromptRequest request) { s_ratingPrompt = request; }

// Puts the score in place of the first X in the format. "Score X" with 1200 gives "Score 1200"; a
// format without X is returned unchanged.
std::string AchievementsScreen::scoreText(const std::string& format, int score) {
    std::string text = format;
    const size_t at = text.find('X');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(score));
    return text;
}

// Makes a label centred horizontally at height y and fitted to the panel's size; the caller adds
// it to a parent.
GxLabelTTF* AchievementsScreen::addPanelLabel(const std::string& text, float y) {
    GxLabelTTF* label = GxLabelTTF::create(text.c_str(), SceneHelper::getMenuFontName(), float(labelFontSize_));
    helper_.fitLabel(label, panelWidth_, panelHeight_, 0.85f, 0.38f);
    label->setPosition(GxPoint(0.5f * width_, y));
    return label;
}

bool AchievementsScreen::init() {
    if (!ZelGxLayer::init()) return false;
    // Frees unused textures before this screen loads its own images.
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setKeypadEnabled(true);
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    labelFontSize_ = helper_.getLabelFontSize();
    // Rows use a font 10 points smaller than the labels.
    rowFontSize_ = labelFontSize_ - 10;
    const char* font = SceneHelper::getMenuFontName();

    GxSprite* background = MenuBackdrop::addBackground(this, helper_, 0);
    // Without a background sprite, the layer itself becomes the parent and its content size
    // becomes the screen size.
    background_ = background ? static_cast<GxNode*>(background) : this;
    const GxSize size = background ? MenuBackdrop::unscaledSize(background) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float W = width_, H = height_;

    // The game tag picks the logo here and the mission tables in checkRatingPrompt.
    const int gameTag = clampGameTag(settings->getIntegerForKey("gameTag", 0));
    GxSprite* logo = helper_.createImageSprite(kScreenLogos[gameTag]);

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) background_->addChild(cloud, 1);
    }

    // An opaque black layer added after the clouds, so it covers them. It stays black while the
    // achievements page is shown with a second page waiting, and is set to opacity 0 otherwise.
    black_ = GxLayerColor::create(gxc4(0, 0, 0, 255), W, H);
    black_->setPosition(GxPoint(0, 0));
    black_->setAnchorPoint(GxPoint(0, 0));
    background_->addChild(black_, 1);

    screen_ = helper_.createImageSprite("screen");
    // The panel is centred on the screen. Its size comes from the screen image and keeps the
    // member values when that image is null.
    panelX_ = 0.5f * W, panelY_ = 0.5f * H;
    if (screen_) {
        screen_->setPosition(GxPoint(panelX_, panelY_));
        background_->addChild(screen_, 1);
        const GxSize panel = MenuBackdrop::unscaledSize(screen_);
        panelWidth_ = panel.width, panelHeight_ = panel.height;
    }
    const float Px = panelX_, Py = panelY_, Pw = panelWidth_, Ph = panelHeight_;

    logo_ = logo;
    if (logo_) {
        logo_->setPosition(GxPoint(Px, Py));
        // The logo is drawn at 70 % scale and faint, at opacity 50 of 255.
        logo_->setScale(0.7f);
        logo_->setOpacity(50);
        background_->addChild(logo_, 2);
    }

    // The full slide leads to the high score page. It and its label start transparent and fade in
    // only when both pages exist.
    fullSlide_ = helper_.createMenuItem("full_slide", this, menu_selector(AchievementsScreen::showHighScorePage));
    if (fullSlide_) {
        fullSlide_->setPosition(GxPoint(0.5f * W, H / 12 - 20));
        const GxSize item = MenuBackdrop::unscaledSize(fullSlide_);
        fullSlideLabel_ = MenuBackdrop::createLabel(helper_, "back_button", item);
        fullSlideLabel_->setPosition(GxPoint(item.width / 2, item.height / 2));
        fullSlideLabel_->setOpacity(0);
        fullSlide_->addChild(fullSlideLabel_, 11);
        fullSlide_->setOpacity(0);
    }

    top_ = helper_.createImageSprite("top_image");
    if (top_) {
        top_->setPosition(GxPoint(Px, Py + Ph - 40));
        top_->setAnchorPoint(GxPoint(0.5f, 0));
        background_->addChild(top_, 1);
    }
    bottom_ = helper_.createImageSprite("bottom_image");
    if (bottom_) {
        bottom_->setPosition(GxPoint(Px, Py - Ph + 50));
        bottom_->setAnchorPoint(GxPoint(0.5f, 1));
        background_->addChild(bottom_, 1);
    }

    // The corner button always leaves the screen. It enters at once when there is at most one
    // page, and with the high score page otherwise.
    miniSlide_ = MenuBackdrop::createCornerButton(helper_, "back_button", true, W, H - H / 12, this,
                                                  menu_selector(AchievementsScreen::leave));

    // Both arrows use the same image, and the right one is mirrored by negating its x scale. They
    // start invisible and without a target; fadeArrow gives them one when they are shown.
    leftArrow_ = helper_.createMenuItem("arrow_left", nullptr, nullptr);
    rightArrow_ = helper_.createMenuItem("arrow_left", nullptr, nullptr);
    if (leftArrow_) {
        leftArrow_->setOpacity(0);
        leftArrow_->setPosition(GxPoint(0.5f * W - 0.5f * Pw - 30, Py - 30));
    }
    if (rightArrow_) {
        rightArrow_->setOpacity(0);
        rightArrow_->setPosition(GxPoint(0.5f * W + 0.5f * Pw + 30, Py - 30));
        rightArrow_->setScaleX(-rightArrow_->getScaleX());
    }

    if (hasNewAchievements()) {
        // The achievements page has a title and kRows pairs of labels spaced 30 units apart, going
        // down from the centre. Titles are anchored left and points right, each 20 units inside
        // the panel edges.
        pagesLeft_++;
        achievementsTitle_ = addPanelLabel(StringsLoader::getInstance()->getText("achievements_title"),
                                           0.5f * H + 0.5f * Ph - 60);
        background_->addChild(achievementsTitle_, 1);
        for (int row = 0; row < kRows; row++) {
            const float y = 0.5f * H - 30 * row;
            rowTitles_[row] = GxLabelTTF::create("", font, float(rowFontSize_));
            rowTitles_[row]->setAnchorPoint(GxPoint(0, 0.5f));
            rowTitles_[row]->setPosition(GxPoint(0.5f * W - 0.5f * Pw + 20, y));
            background_->addChild(rowTitles_[row], 2);
            rowPoints_[row] = GxLabelTTF::create("", font, float(rowFontSize_));
            rowPoints_[row]->setAnchorPoint(GxPoint(1, 0.5f));
            rowPoints_[row]->setPosition(GxPoint(0.5f * W + 0.5f * Pw - 20, y));
            background_->addChild(rowPoints_[row], 2);
        }
        // Copies at most kMaxEntries new achievements, in list order; any after that are not
        // shown.
        for (Achievement* achievement : AchievementList()) {
            if (!achievement->isNew() || newCount_ >= kMaxEntries) continue;
            titles_[newCount_] = achievement->getTitle();
            points_[newCount_] = achievement->getPoints();
            newCount_++;
        }
        fillAchievementRows();
        // The right arrow appears only when the entries do not fit on one page.
        if (newCount_ > kRows) fadeArrow(rightArrow_, true, menu_selector(AchievementsScreen::nextAchievementsPage));
    }

    // The high score page's three labels start transparent. The score is reported, and the rating
    // prompt checked, as soon as the page exists.
    if (settings->getBoolForKey("isNewHighScore", false)) {
        pagesLeft_++;
        StringsLoader* strings = StringsLoader::getInstance();
        highScoreTitle_ = addPanelLabel(strings->getText("high_score_title"), 0.5f * H + 0.5f * Ph - 60);
        const int score = settings->getIntegerForKey("newHighScore", 0);
        score1Label_ = addPanelLabel(strings->getText("score1"), 0.5f * H);
        scoreLabel_ = addPanelLabel(scoreText(strings->getText("score2"), score), 0.5f * H - 0.5f * Ph + 60);
        for (GxLabelTTF* label : {highScoreTitle_, score1Label_, scoreLabel_}) {
            label->setOpacity(0);
            background_->addChild(label, 10);
        }
        SocialManager* social = SocialManager::getInstance();
        social->setScoreExtra2(0);
        social->setScore(score);
        social->setDifficulty(Emulator::GetDifficulty());
        social->setScoreExtra1(-1);
        social->setGame(gameTag);
        social->reportScore();
        checkRatingPrompt();
    }

    // Three menus on the backdrop: the corner button at z 0, the full slide at z 3 and the arrows
    // at z 11, so the arrows are drawn above the rest.
    const int zOrders[3] = {0, 3, 11};
    for (int i = 0; i < 3; i++) {
        menus_[i] = GxMenu::create();
        menus_[i]->setPosition(GxPoint(0, 0));
        background_->addChild(menus_[i], zOrders[i]);
    }
    if (miniSlide_) menus_[0]->addChild(miniSlide_, 0);
    if (fullSlide_) menus_[1]->addChild(fullSlide_);
    for (GxMenuItemSprite* arrow : {leftArrow_, rightArrow_})
        if (arrow) menus_[2]->addChild(arrow, 11);

    // With both pages, the achievements page shows first and the slide fades in. With one page or
    // none, the corner button enters, the black layer clears and any high score labels show at
    // once.
    if (pagesLeft_ >= 2) {
        fadeScreenNode(fullSlide_, kSlideFadeSeconds, true);
        fadeScreenNode(fullSlideLabel_, kSlideFadeSeconds, true);
    } else {
        if (miniSlide_) miniSlide_->runAction(MenuBackdrop::cornerEntry(miniSlide_, true));
        black_->setOpacity(0);
        for (GxLabelTTF* label : {highScoreTitle_, score1Label_, scoreLabel_})
            if (label) label->setOpacity(255);
    }

    // The right arrow swings left first, the left one mirrors it.
    MenuBackdrop::swingArrow(rightArrow_, true);
    MenuBackdrop::swingArrow(leftArrow_, false);

    // The first cloud fades in at the left, crosses the screen in 40 s, jumps to -W and then hands
    // over to restartCloud. The second cloud starts just off the left edge, in the regular loop.
    if (clouds_[0]) {
        clouds_[0]->setPosition(GxPoint(0, 0.5f * H));
        clouds_[0]->runAction(GxSequence::create(
            GxFadeIn::create(MenuBackdrop::kCloudFadeSeconds),
            GxMoveTo::create(kCloudFirstPassSeconds, GxPoint(W, 0.5f * H)),
            GxMoveTo::create(0, GxPoint(-W, 0.5f * H)),
            GxCallFuncN::create(this, callfuncN_selector(AchievementsScreen::restartCloud)), nullptr));
    }
    if (clouds_[1]) {
        clouds_[1]->setPosition(GxPoint(-MenuBackdrop::unscaledSize(clouds_[1]).width, 0.5f * H));
        clouds_[1]->runAction(MenuBackdrop::cloudLoop(size, MenuBackdrop::kCloudLoopSeconds));
    }
    return true;
}

void AchievementsScreen::restartCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

void AchievementsScreen::keyBackClicked() { onBack(); }

// While two pages remain, back moves to the high score page instead of leaving.
void AchievementsScreen::onBack() {
    if (pagesLeft_ >= 2)
        showHighScorePage(nullptr);
    else
        leave(nullptr);
}

// An inactive arrow loses its target as it fades out, so pressing a faded arrow does nothing.
void AchievementsScreen::fadeArrow(GxMenuItemSprite* arrow, bool active, MenuItemSelector selector) {
    if (!arrow) return;
    arrow->setTarget(active ? this : nullptr, active ? selector : nullptr);
    fadeScreenNode(arrow, kAchievementsPageSeconds, active);
}

void AchievementsScreen::emptyRows() {
    for (int row = 0; row < kRows; row++) {
        if (rowTitles_[row]) rowTitles_[row]->setString("");
        if (rowPoints_[row]) rowPoints_[row]->setString("");
    }
}

// Row r on page p shows entry kRows * p + r. Entries at or past kMaxEntries show an empty title. A
// point value of 0 leaves the points label empty; any other value reads like "25 pts".
void AchievementsScreen::fillAchievementRows() {
    for (int row = 0; row < kRows; row++) {
        const int entry = kRows * viewIndex_ + row;
        const bool filled = entry >= 0 && entry < kMaxEntries;
        const int points = filled ? points_[entry] : 0;
        if (rowTitles_[row]) rowTitles_[row]->setString(filled ? titles_[entry].c_str() : "");
        char text[32] = "";
        if (points != 0) std::snprintf(text, sizeof text, "%i pts", points);
        if (rowPoints_[row]) rowPoints_[row]->setString(text);
    }
}

// Hides the right arrow once the entries from the new page on fit in one page. With 2 * kRows + 1
// entries, page 1 keeps it (kRows + 1 left) and page 2 hides it (1 left). The left arrow is always
// active after moving forward.
void AchievementsScreen::nextAchievementsPage(GxObject*) {
    viewIndex_++;
    emptyRows();
    if (newCount_ - kRows * viewIndex_ <= kRows) fadeArrow(rightArrow_, false, nullptr);
    fadeArrow(leftArrow_, true, menu_selector(AchievementsScreen::previousAchievementsPage));
    fillAchievementRows();
}

// Going back below page 1 hides the left arrow and pins the index at 0; the right arrow is always
// made active again.
void AchievementsScreen::previousAchievementsPage(GxObject*) {
    viewIndex_--;
    emptyRows();
    if (viewIndex_ < 1) {
        fadeArrow(leftArrow_, false, nullptr);
        viewIndex_ = 0;
    }
    fadeArrow(rightArrow_, true, menu_selector(AchievementsScreen::nextAchievementsPage));
    fillAchievementRows();
}

// Counts one page as done and removes the slide's target, so the slide cannot fire twice. The
// achievements page and the black layer fade out in one step; after that step the high score
// labels fade in and the corner button enters.
void AchievementsScreen::showHighScorePage(GxObject*) {
    pagesLeft_--;
    if (fullSlide_) fullSlide_->setTarget(nullptr, nullptr);
    for (GxNode* node : {static_cast<GxNode*>(fullSlide_), static_cast<GxNode*>(fullSlideLabel_),
                         static_cast<GxNode*>(black_), static_cast<GxNode*>(achievementsTitle_),
                         static_cast<GxNode*>(leftArrow_), static_cast<GxNode*>(rightArrow_)})
        fadeScreenNode(node, kAchievementsPageSeconds, false);
    for (int row = 0; row < kRows; row++) {
        fadeScreenNode(rowTitles_[row], kAchievementsPageSeconds, false);
        fadeScreenNode(rowPoints_[row], kAchievementsPageSeconds, false);
    }
    for (GxLabelTTF* label : {highScoreTitle_, score1Label_, scoreLabel_}) fadeInAfterPageStep(label);
    if (miniSlide_)
        miniSlide_->runAction(GxSequence::create(GxDelayTime::create(kAchievementsPageSeconds),
                                                 cornerMove(miniSlide_, true), nullptr));
}

// Checks the game's missions from the highest down to 2 and calls the prompt once, on the first
// mission whose save bit is set; mission 1 is never checked.
void AchievementsScreen::checkRatingPrompt() {
    const int gameTag = clampGameTag(GxUserDefault::sharedUserDefault()->getIntegerForKey("gameTag", 0));
    for (int mission = kScreenMissionCounts[gameTag]; mission >= 2; mission--) {
        if (!readSaveFileBit(mission, kScreenMissionFiles[gameTag])) continue;
        if (s_ratingPrompt) s_ratingPrompt();
        return;
    }
}

// Clears the new high score flag and the new-achievement flags, then turns off input and touch on
// all three menus before anything fades.
void AchievementsScreen::leave(GxObject*) {
    playSoundEffect("select_effect.wav");
    GxUserDefault::sharedUserDefault()->setBoolForKey("isNewHighScore", false);
    clearNewAchievementFlags();
    MenuBackdrop::disableInput(this);
    // Nothing else can be chosen while the screen leaves.
    for (GxMenu* menu : menus_)
        if (menu) menu->setTouchEnabled(false);
    for (GxNode* node : {static_cast<GxNode*>(achievementsTitle_), static_cast<GxNode*>(leftArrow_),
                         static_cast<GxNode*>(rightArrow_), static_cast<GxNode*>(highScoreTitle_),
                         static_cast<GxNode*>(score1Label_), static_cast<GxNode*>(scoreLabel_),
                         static_cast<GxNode*>(logo_), static_cast<GxNode*>(top_), static_cast<GxNode*>(bottom_),
                         static_cast<GxNode*>(screen_)})
        fadeScreenNode(node, kAchievementsPageSeconds, false);
    for (int row = 0; row < kRows; row++) {
        fadeScreenNode(rowTitles_[row], kAchievementsPageSeconds, false);
        fadeScreenNode(rowPoints_[row], kAchievementsPageSeconds, false);
    }
    // finishLeave runs when the corner button's exit ends, or after one page step when there is no
    // corner button.
    GxAction* done = GxCallFuncN::create(this, callfuncN_selector(AchievementsScreen::finishLeave));
    if (miniSlide_)
        miniSlide_->runAction(GxSequence::create(cornerMove(miniSlide_, false), done, nullptr));
    else
        runAction(GxSequence::create(GxDelayTime::create(kAchievementsPageSeconds), done, nullptr));
}

// Sets isFirstLaunch, which the video options clear. If the main menu scene cannot be made, the
// screen stays with input off; otherwise the menu pointers are dropped and the scene is replaced.
void AchievementsScreen::finishLeave(GxNode*) {
    GxUserDefault::sharedUserDefault()->setBoolForKey("isFirstLaunch", true);
    GxScene* next = helper_.createScene(SceneId::MainMenu);
    if (!next) return;
    for (GxMenu*& menu : menus_) menu = nullptr;
    MenuBackdrop::replaceScene(this, next);
}
