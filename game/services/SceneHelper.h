// What every front-end scene needs to build itself: the scene factory by id, picture and
// menu-item lookups that pick the picture drawn for the window's aspect ratio, the scaling of
// backgrounds and splashes, the edition's fonts and font sizes, and the fitting of a label into a
// box. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {
class GxImage;
class GxLabelTTF;
class GxLayer;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
class GxSize;
}  // namespace g2d

enum class SceneId : int {
    Intro = 1,
    TapToStart = 2,
    MainMenu = 3,
    Settings = 4,
    VideoOptions = 6,
    SelectMode = 7,
    MissionSelect = 9,
    Emu = 10,
    EmuAlt = 11,
};

// The sprite of path + suffix + ".png", else of ".jpg"; autoreleased, or null.
g2d::GxSprite* loadSpriteWithSuffix(const std::string& absolutePath, const char* suffix);
// A new image (the caller releases it) of path + suffix + ".png", else ".jpg"; or null.
g2d::GxImage* loadImageWithSuffix(const std::string& absolutePath, const char* suffix);
// The picture of a path below the resources (no extension) for the screen's aspect: the matching
// suffix first, then the others, then none.
g2d::GxSprite* loadAspectSprite(const std::string& relativePath);
// The suffixes in the order they are tried for a screen of that size (the last one "").
void aspectSuffixOrder(int width, int height, const char* order[4]);

class SceneHelper {
public:
    using SceneCreator = g2d::GxScene* (*)();

    // The scene of the id, built by the create-scene function the scene registered; null, after
    // "Cannot create requested scene id=%d" on stdout, for a number that is no scene id.
    g2d::GxScene* createScene(SceneId id);
    // The scene's create-scene function (null removes it): the scenes fill the factory's table,
    // so that the services need not know them.
    static void setSceneCreator(SceneId id, SceneCreator creator);
    // A scene that has no id, made by its own create-scene function unless the table holds another
    // function in its place (a test sees the scene asked for without building it).
    static g2d::GxScene* createOwnScene(SceneCreator own);
    // The function made instead of that scene's own (null: its own function again); in the same
    // table as the ids' functions, which has room for any number.
    static void setSceneCreator(SceneCreator own, SceneCreator creator);

    g2d::GxSprite* createBackground(const char* name, g2d::GxLayer* caller);
    g2d::GxSprite* createBackgroundFromPath(const char* relativePath);
    g2d::GxImage* loadBackgroundImage(const char* name);
    g2d::GxSprite* createSplash(const char* name);
    g2d::GxSprite* createImageSprite(const char* name);
    g2d::GxSprite* createMenuSprite(const char* name);
    g2d::GxMenuItemSprite* createMenuItem(const char* name, g2d::GxObject* target, g2d::MenuItemSelector selector);
    g2d::GxMenuItemSprite* createRolloverMenuItem(const char* name, g2d::GxObject* target,
                                                  g2d::MenuItemSelector selector);
    void scaleToHeight(g2d::GxNode* node, float height);
    void scaleToWidth(g2d::GxNode* node, float width);
    void tileSprite(g2d::GxSprite* sprite, const g2d::GxSize& size);
    float pixelsToPoints(float value);
    float pickByWindowWidth(float large, float medium, float small);

    int useLargeFontSize();
    int useMediumFontSize();
    int useSmallFontSize();
    int getLabelFontSize();
    static const char* getMenuFontName();
    const char* getTextFontName();
    const char* getFallbackFontName();
    static const char* getEditionFontName();
    bool startsWithIntro();
    // Replaces the label by one whose text fits the box (width and height times their factors);
    // stops at size 1 for a text that never fits.
    void fitLabel(g2d::GxLabelTTF*& label, float width, float height, float widthFactor, float heightFactor);

    int32_t fontSize = 0;
};
