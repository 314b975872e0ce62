// Follows the game-over scene when the game just played produced something new: first the newly
// unlocked achievements, three per view with arrows to page through them, then the new high
// score, which is also reported to the game service and may ask for the rating prompt. Leaving
// clears the marks of what was new and opens the main menu. Main thread only.
#pragma once

#include <string>

#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxLabelTTF;
class GxLayerColor;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class AchievementsScreen : public ZelGxLayer {
public:
    static constexpr int kMaxEntries = 15;
    static constexpr int kRows = 3;

    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static AchievementsScreen* create();
    // How the screen asks the platform for its rating prompt (null: it asks nothing).
    using RatingPromptRequest = void (*)();
    static void setRatingPromptRequest(RatingPromptRequest request);

    bool init() override;
    void keyBackClicked() override;

    void leave(g2d::GxObject* sender);
    void onBack();
    void showHighScorePage(g2d::GxObject* sender);
    void nextAchievementsPage(g2d::GxObject* sender);
    void previousAchievementsPage(g2d::GxObject* sender);
    void fillAchievementRows();
    void checkRatingPrompt();
    void restartCloud(g2d::GxNode* cloud);
    void finishLeave(g2d::GxNode* sender);

    // State and nodes, for the tests.
    int pagesLeft() const { return pagesLeft_; }
    int viewIndex() const { return viewIndex_; }
    int newAchievementCount() const { return newCount_; }
    g2d::GxMenuItemSprite* leftArrow() const { return leftArrow_; }
    g2d::GxMenuItemSprite* rightArrow() const { return rightArrow_; }
    g2d::GxMenuItemSprite* miniSlide() const { return miniSlide_; }
    g2d::GxMenuItemSprite* fullSlide() const { return fullSlide_; }
    g2d::GxLabelTTF* rowTitle(int row) const { return rowTitles_[row]; }
    g2d::GxLabelTTF* rowPoints(int row) const { return rowPoints_[row]; }
    g2d::GxLabelTTF* scoreLabel() const { return scoreLabel_; }

    // The "score2" text with its first "X" replaced by the score.
    static std::string scoreText(const std::string& format, int score);

private:
    void fadeArrow(g2d::GxMenuItemSprite* arrow, bool active, g2d::MenuItemSelector selector);
    void emptyRows();
    g2d::GxLabelTTF* addPanelLabel(const std::string& text, float y);

    float width_ = 0, height_ = 0;
    float panelX_ = 0, panelY_ = 0, panelWidth_ = 0, panelHeight_ = 0;
    SceneHelper helper_;
    int labelFontSize_ = 0;
    int rowFontSize_ = 0;
    int pagesLeft_ = 0;
    int viewIndex_ = 0;
    int newCount_ = 0;
    std::string titles_[kMaxEntries];
    int points_[kMaxEntries] = {};

    g2d::GxNode* background_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxLayerColor* black_ = nullptr;
    g2d::GxSprite* screen_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* top_ = nullptr;
    g2d::GxSprite* bottom_ = nullptr;
    g2d::GxMenuItemSprite* fullSlide_ = nullptr;
    g2d::GxLabelTTF* fullSlideLabel_ = nullptr;
    g2d::GxMenuItemSprite* miniSlide_ = nullptr;
    g2d::GxMenuItemSprite* leftArrow_ = nullptr;
    g2d::GxMenuItemSprite* rightArrow_ = nullptr;
    g2d::GxLabelTTF* achievementsTitle_ = nullptr;
    g2d::GxLabelTTF* rowTitles_[kRows] = {};
    g2d::GxLabelTTF* rowPoints_[kRows] = {};
    g2d::GxLabelTTF* highScoreTitle_ = nullptr;
    g2d::GxLabelTTF* score1Label_ = nullptr;
    g2d::GxLabelTTF* scoreLabel_ = nullptr;
    g2d::GxMenu* menus_[3] = {};
};
