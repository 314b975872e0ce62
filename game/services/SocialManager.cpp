#include "game/services/SocialManager.h"

#include "game/services/GameCenter.h"

SocialManager* SocialManager::getInstance() {
    static SocialManager* instance = new SocialManager();  // lives until the process ends
    return instance;
}

std::string SocialManager::category(int32_t game, const char* difficulty) {
    static const char* const kPrefixes[] = {"MAC_VYFI_", "MAC_VYFI2_", "MAC_VYJET_", "MAC_VYRDAN_"};
    // A missing prefix reads as the text a format writes for a missing object, without handing
    // the format a null.
    const char* prefix = game >= 0 && game < 4 ? kPrefixes[game] : "(null)";
    return std::string(prefix) + difficulty;
}

void SocialManager::reportAchievement() {
    GameCenter::sharedInstance()->reportAchievementIdentifier(achievementId_, percent_);
}

void SocialManager::reportScore() {
    GameCenter::sharedInstance()->reportScore(score_, category(game_, difficulty_ == 1 ? "HARD" : "MEDIUM"));
}

void SocialManager::showLeaderboard() { GameCenter::sharedInstance()->showLeaderboardMenu(category(game_, "MEDIUM")); }

void SocialManager::showAchievements() { GameCenter::sharedInstance()->showAchievementsMenu(); }

void SocialManager::resetAchievements() { GameCenter::sharedInstance()->resetAchievements(); }
