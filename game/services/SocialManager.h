// The front end's side of the game service: setters collect one report's parameters (game,
// difficulty, score, achievement id, percent), then one report is issued or one view opened
// through the Game Center bridge. One instance for the process; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/GxObject.h"

class SocialManager : public g2d::GxObject {
public:
    static SocialManager* getInstance();

    void setGame(int32_t game) { game_ = game; }
    void setDifficulty(int32_t difficulty) { difficulty_ = difficulty; }
    void setScore(int32_t score) { score_ = score; }
    void setAchievementId(const char* identifier) { achievementId_ = identifier ? identifier : ""; }
    void setAchievementPercent(float percent) { percent_ = percent; }
    void setScoreExtra1(int32_t value) { extra1_ = value; }
    void setScoreExtra2(int32_t value) { extra2_ = value; }

    void reportAchievement();
    void reportScore();
    void showLeaderboard();
    void showAchievements();
    void resetAchievements();

    // The leaderboard of a game (0 to 3) and a difficulty text ("MEDIUM" or "HARD"). A game
    // outside 0 to 3 has no prefix: the name then starts with "(null)".
    static std::string category(int32_t game, const char* difficulty);

private:
    SocialManager() = default;

    int32_t game_ = 0;
    int32_t extra1_ = 0;
    int32_t extra2_ = 0;
    int32_t difficulty_ = 0;
    std::string achievementId_;
    float percent_ = 0;
    int32_t score_ = 0;
};
