// The social menu of the chosen game ("gameTag"): the game service's achievements and leaderboard
// views, a replay of a sequel's attract intro, the credits panel over the dimmed menu, and back to
// the main menu. Main thread only.
#pragma once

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

class SocialMenu : public ZelGxLayer {
public:
    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static SocialMenu* create();

    ~SocialMenu() override = default;
    bool init() override;
    // Closes the credits when they are open, else leaves with the back item.
    void keyBackClicked() override;

    void onBackItem(g2d::GxObject* item);
    void showAchievements(g2d::GxObject* sender);
    void showLeaderboards(g2d::GxObject* sender);
    void playIntro(g2d::GxObject* sender);
    void showCredits(g2d::GxObject* sender);
    void closeCredits(g2d::GxObject* sender);
    void leave(g2d::GxObject* item);

    void activateAchievementsItem(g2d::GxNode* sender);
    void onCreditsClosed(g2d::GxNode* sender);
    void goToMainMenu(g2d::GxNode* sender);
    void loopFirstCloud(g2d::GxNode* cloud);

    // State and nodes, for the tests.
    bool creditsOpen() const { return creditsOpen_; }
    g2d::GxMenuItemSprite* introBar() const { return introBar_; }
    g2d::GxLabelTTF* introLabel() const { return introLabel_; }
    g2d::GxMenuItemSprite* creditsItem() const { return credits_; }
    g2d::GxLayerColor* creditsDim() const { return dim_; }
    g2d::GxLabelTTF* creditsText() const { return creditsText_; }
    g2d::GxSprite* creditsPlane() const { return panelPlane_; }
    g2d::GxSprite* creditsLogo() const { return panelLogo_; }
    g2d::GxLabelTTF* closeLabel() const { return closeLabel_; }

private:
    // The first game has no intro to replay.
    bool hasIntro() const;
    void forgetCreditsPanel();

    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    int gameTag_ = 0;
    bool creditsOpen_ = false;
    bool leaving_ = false;

    g2d::GxNode* background_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxMenuItemSprite* back_ = nullptr;
    g2d::GxMenuItemSprite* achievementsBar_ = nullptr;
    g2d::GxLabelTTF* achievementsLabel_ = nullptr;
    g2d::GxMenuItemSprite* leaderboardsBar_ = nullptr;
    g2d::GxLabelTTF* leaderboardsLabel_ = nullptr;
    g2d::GxMenuItemSprite* introBar_ = nullptr;
    g2d::GxLabelTTF* introLabel_ = nullptr;
    g2d::GxMenuItemSprite* credits_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;

    // The credits panel; null until it is first built.
    g2d::GxLayerColor* dim_ = nullptr;
    g2d::GxSprite* creditsImage_ = nullptr;
    g2d::GxSprite* panelLogo_ = nullptr;
    g2d::GxLabelTTF* creditsText_ = nullptr;
    g2d::GxSprite* panelPlane_ = nullptr;
    g2d::GxMenuItemSprite* closeBar_ = nullptr;
    g2d::GxLabelTTF* closeLabel_ = nullptr;
    g2d::GxMenu* closeMenu_ = nullptr;
};
