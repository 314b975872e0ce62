// The first scene of a run: while three splash pictures cross-fade it clears the flags scenes
// leave for one another, creates the missing progress files, loads the strings, builds the
// achievements and applies the volume; six seconds in it hands over to tap to start. It takes no
// input. Main thread only.
#pragma once

#include <vector>

#include "engine/scene/GxLayerColor.h"
#include "game/services/SceneHelper.h"

namespace g2d {
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class SplashScreen : public g2d::GxLayerColor {
public:
    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static SplashScreen* create();

    ~SplashScreen() override = default;
    bool init() override;

    // A stored volume level (1 to 5, 6 = off) applied to the menu music, the effects and the
    // emulated sound.
    static void applyVolume(int level);
    void runSplashSequence(std::vector<g2d::GxSprite*> sprites);
    void onSplashesDone(g2d::GxNode* node);

    // The fifteen achievements in bit order, from the achievements store's tables.
    static void buildAchievements();

private:
    SceneHelper helper_;
};
