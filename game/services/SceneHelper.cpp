/*
 * Creates scenes through one registration table and loads the pictures that scenes are drawn with,
 * picking the variant that matches the screen's aspect and scaling it to the window. Scene ids and
 * a scene's own create-scene function both key the same std::map; setSceneCreator fills or, with
 * null, clears an entry. createOwnScene falls back to the function itself when no entry is found.
 * Every picture load goes through loadByAspect, which tries the suffixes that aspectSuffixOrder
 * lists, then the plain name, each as png before jpg. Font names and sizes follow the "language"
 * user default and the window width.
 */
#include "game/services/SceneHelper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "Emulator/config/FilePaths.h"
#include "Emulator/config/ScreenInfo.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"

using namespace g2d;

namespace {

// The factory's one table: the scenes of the ids, filled at launch, and the scenes a test has put
// in place of those built by their own create-scene functions, keyed by that function.
struct SceneKey {
    // Id entries have own null, and own entries have id 0 with own non-null, so the two kinds of
    // key can never compare equal.
    int id;
    SceneHelper::SceneCreator own;
    bool operator<(const SceneKey& other) const {
        if (id != other.id) return id < other.id;
        // std::less gives a total order over the function pointers, which operator< alone does not
        // promise.
        return std::less<SceneHelper::SceneCreator>()(own, other.own);
    }
};

std::map<SceneKey, SceneHelper::SceneCreator>& sceneTable() {
    static std::map<SceneKey, SceneHelper::SceneCreator> table;
    return table;
}

SceneHelper::SceneCreator registered(const SceneKey& key) {
    const auto& table = sceneTable();
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}

// A null creator erases the entry, so the next lookup gets the default back.
void setEntry(const SceneKey& key, SceneHelper::SceneCreator creator) {
    if (creator)
        sceneTable()[key] = creator;
    else
        sceneTable().erase(key);
}

bool isSceneId(int id) {
    // Only the listed ids are accepted; any other value cast to SceneId falls through to false.
    switch (static_cast<SceneId>(id)) {
    case SceneId::Intro:
    case SceneId::TapToStart:
    case SceneId::MainMenu:
    case SceneId::Settings:
    case SceneId::VideoOptions:
    case SceneId::SelectMode:
    case SceneId::MissionSelect:
    case SceneId::Emu:
    case SceneId::EmuAlt:
        return true;
    }
    return false;
}

const char* const kThonburi = "Thonburi-Bold";

int languageSetting() { return GxUserDefault::sharedUserDefault()->getIntegerForKey("language", 0); }

enum class Need { Required, Optional };

// The path's picture for the screen's aspect, through the loader given (sprite or image). The
// variants tried before the one found are optional and say nothing; a required picture found
// under no name is reported once, by name.
template <class Picture, class Loader>
Picture* loadByAspect(const std::string& relativePath, Loader load, Need need = Need::Required) {
    // The path comes back allocated; it is copied and freed before any return that follows.
    char* absolute = getResourceFilePath(relativePath.c_str());
    if (!absolute) return nullptr;
    const std::string path = absolute;
    std::free(absolute);
    // Failed attempts stay silent.
    GxFileUtils::sharedFileUtils()->setPopupNotify(false);
    int width = 0, height = 0;
    ScreenInfo::getInstance()->getLandscapeSize(&width, &height);
    const char* order[4];
    // The fourth entry is "", so the plain name is tried last.
    aspectSuffixOrder(width, height, order);
    {
        // The scope covers only the variant attempts; the report for a required picture comes
        // after it closes.
        GxOptionalPictureScope optional;
        for (const char* suffix : order)
            if (Picture* picture = load(path, suffix)) return picture;
    }
    if (need == Need::Required)
        engineLogOnce("picture:" + relativePath,
                      "required picture \"%s\" cannot be loaded: no %s.png or .jpg (plain or with the suffix "
                      "_16_10, _16_9 or _4_3) could be read; what is drawn with it is left out",
                      relativePath.c_str(), path.c_str());
    return nullptr;
}

// The node's size without its scale.
float unscaledWidth(GxNode* node) { return node->getBoundingBox().size.width / node->getScaleX(); }
float unscaledHeight(GxNode* node) { return node->getBoundingBox().size.height / node->getScaleY(); }

}  // namespace

void aspectSuffixOrder(int width, int height, const char* order[4]) {
    const float ratio = float(width) / float(height);
    // 1280x800 divides to exactly 1.6f and 1920x1080 to 16.0f/9.0f, since both sides round the
    // same quotient; 1024x768 takes the last branch and tries "_4_3" first.
    if (ratio == 1.6f) {
        order[0] = "_16_10", order[1] = "_16_9", order[2] = "_4_3";
    } else if (ratio == 16.0f / 9.0f) {
        order[0] = "_16_9", order[1] = "_16_10", order[2] = "_4_3";
    } else {
        order[0] = "_4_3", order[1] = "_16_10", order[2] = "_16_9";
    }
    order[3] = "";
}

GxSprite* loadSpriteWithSuffix(const std::string& absolutePath, const char* suffix) {
    const std::string base = absolutePath + suffix;
    if (GxSprite* sprite = GxSprite::createWithFile((base + ".png").c_str())) return sprite;
    return GxSprite::createWithFile((base + ".jpg").c_str());
}

GxImage* loadImageWithSuffix(const std::string& absolutePath, const char* suffix) {
    const std::string base = absolutePath + suffix;
    // Each format gets a fresh GxImage, and a failed one is released; the caller receives the one
    // that loaded.
    GxImage* image = new GxImage();
    if (image->initWithImageFile((base + ".png").c_str(), kGxImageFormatPNG)) return image;
    image->release();
    image = new GxImage();
    if (image->initWithImageFile((base + ".jpg").c_str(), kGxImageFormatJPEG)) return image;
    image->release();
    return nullptr;
}

GxSprite* loadAspectSprite(const std::string& relativePath) {
    return loadByAspect<GxSprite>(relativePath, loadSpriteWithSuffix);
}

GxScene* SceneHelper::createScene(SceneId id) {
    const int number = static_cast<int>(id);
    if (!isSceneId(number)) {
        std::printf("Cannot create requested scene id=%d\n", number);
        std::fflush(stdout);
        return nullptr;
    }
    SceneCreator creator = registered(SceneKey{number, nullptr});
    // An id with no registered creator gives null without the message printed above.
    return creator ? creator() : nullptr;
}

void SceneHelper::setSceneCreator(SceneId id, SceneCreator creator) {
    const int number = static_cast<int>(id);
    if (isSceneId(number)) setEntry(SceneKey{number, nullptr}, creator);
}

GxScene* SceneHelper::createOwnScene(SceneCreator own) {
    if (!own) return nullptr;
    SceneCreator creator = registered(SceneKey{0, own});
    // A test's replacement wins; without one, the scene's own function builds it.
    return creator ? creator() : own();
}

void SceneHelper::setSceneCreator(SceneCreator own, SceneCreator creator) {
    if (own) setEntry(SceneKey{0, own}, creator);
}

GxSprite* SceneHelper::createBackground(const char* name, GxLayer*) {
    GxSprite* sprite = loadAspectSprite(std::string("backgrounds/") + name);
    if (!sprite) return nullptr;
    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    const float w0 = unscaledWidth(sprite), h0 = unscaledHeight(sprite);
    // s, the smaller ratio, only decides which side is corrected: a picture already covering the
    // window keeps its own size.
    const float s = win.height / h0 > win.width / w0 ? win.width / w0 : win.height / h0;
    if (win.width > sprite->getBoundingBox().size.width * s) sprite->setScale(win.width / w0);
    if (sprite->getBoundingBox().size.height * s > win.height) sprite->setScaleY(win.height / h0);
    sprite->setPosition(GxPoint(win.width / 2, win.height / 2));
    return sprite;
}

GxSprite* SceneHelper::createBackgroundFromPath(const char* relativePath) {
    GxSprite* sprite = loadAspectSprite(relativePath);
    if (!sprite) return nullptr;
    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    const GxSize size = sprite->getContentSize();
    engineDebugLog("image width : %f ", size.width);
    // The whole picture fits inside the window, with bars on one side when the aspects differ;
    // 2048x1536 in 1024x768 gets 0.5.
    sprite->setScale(std::min(win.width / size.width, win.height / size.height));
    sprite->setPosition(GxPoint(win.width / 2, win.height / 2));
    return sprite;
}

GxImage* SceneHelper::loadBackgroundImage(const char* name) {
    return loadByAspect<GxImage>(std::string("backgrounds/") + name, loadImageWithSuffix);
}

GxSprite* SceneHelper::createSplash(const char* name) {
    GxSprite* sprite = loadAspectSprite(std::string("splashes/") + name);
    if (!sprite) return nullptr;
    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    const GxSize size = sprite->getContentSize();
    // Same fit-inside scaling as createBackgroundFromPath, from the splashes folder.
    sprite->setScale(std::min(win.width / size.width, win.height / size.height));
    sprite->setPosition(GxPoint(win.width / 2, win.height / 2));
    return sprite;
}

GxSprite* SceneHelper::createImageSprite(const char* name) { return loadAspectSprite(std::string("images/") + name); }

GxSprite* SceneHelper::createMenuSprite(const char* name) { return loadAspectSprite(std::string("menus/") + name); }

GxMenuItemSprite* SceneHelper::createMenuItem(const char* name, GxObject* target, MenuItemSelector selector) {
    // The loaded picture is passed on as it is, null included.
    return GxMenuItemSprite::create(createMenuSprite(name), nullptr, target, selector);
}

GxMenuItemSprite* SceneHelper::createRolloverMenuItem(const char* name, GxObject* target, MenuItemSelector selector) {
    GxSprite* normal = createMenuSprite(name);
    // Without the normal picture no item is built, and the roll-over is not tried.
    if (!normal) return nullptr;
    // The roll-over picture is optional: an item without it has no selected image.
    GxSprite* selected =
        loadByAspect<GxSprite>(std::string("menus/") + name + "_roll", loadSpriteWithSuffix, Need::Optional);
    return GxMenuItemSprite::create(normal, selected, target, selector);
}

// Using the unscaled height makes the result independent of the current scale: a node 50 high
// unscaled, fitted to 100, gets scale 2 on both axes.
void SceneHelper::scaleToHeight(GxNode* node, float height) { node->setScale(height / unscaledHeight(node)); }

void SceneHelper::scaleToWidth(GxNode* node, float width) { node->setScale(width / unscaledWidth(node)); }

void SceneHelper::tileSprite(GxSprite* sprite, const GxSize& size) {
    const GxRect rect = sprite->displayFrame()->getRect();
    // The rect keeps the frame's origin but takes the requested size, and the repeat wrap fills
    // the extra area with copies of the texture.
    sprite->setTextureRect(GxRect(rect.origin.x, rect.origin.y, size.width, size.height));
    const GxTexParams params = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    sprite->getTexture()->setTexParameters(params);
}

// With a content scale factor of 2, 40 pixels give 20 points.
float SceneHelper::pixelsToPoints(float value) { return value / GxDirector::sharedDirector()->getContentScaleFactor(); }

float SceneHelper::pickByWindowWidth(float large, float medium, float small) {
    const float width = GxDirector::sharedDirector()->getWinSize().width;
    // Width 1024 gives large, 800 gives medium, and exactly 480 gives small, since the middle test
    // is strict.
    return width >= 1024 ? large : width > 480 ? medium : small;
}

// Each of these stores its size in fontSize as well as returning it.
int SceneHelper::useLargeFontSize() { return fontSize = 15; }

int SceneHelper::useMediumFontSize() { return fontSize = 11; }

int SceneHelper::useSmallFontSize() { return fontSize = 9; }

int SceneHelper::getLabelFontSize() { return 19; }

const char* SceneHelper::getMenuFontName() {
    // Languages 3, 4, 10 and 11 use Thonburi; every other value uses the bundled Electrofied font.
    switch (languageSetting()) {
    case 3:
    case 4:
    case 10:
    case 11:
        return kThonburi;
    default:
        return "fonts/Electrofied.ttf";
    }
}

const char* SceneHelper::getTextFontName() {
    const int language = languageSetting();
    // Languages 3 and 4 return Thonburi directly; any other language gets the menu font, so 10 and
    // 11 end at Thonburi as well.
    return language == 3 || language == 4 ? kThonburi : getMenuFontName();
}

const char* SceneHelper::getFallbackFontName() { return kThonburi; }

const char* SceneHelper::getEditionFontName() { return "electr.ttf"; }

bool SceneHelper::startsWithIntro() { return false; }

void SceneHelper::fitLabel(GxLabelTTF*& label, float width, float height, float widthFactor, float heightFactor) {
    float size = label->getFontSize();
    GxSize dimensions = label->getDimensions();
    const std::string text = label->getString();
    const std::string font = label->getFontName();
    const int alignment = label->getHorizontalAlignment();
    width *= widthFactor;
    height *= heightFactor;
    // Zero dimensions leave the label unbounded and are kept; otherwise they go from pixels to
    // points and are clamped to the box, so wrapping happens inside it.
    if (dimensions.width != 0 || dimensions.height != 0) {
        const float scale = GxDirector::sharedDirector()->getContentScaleFactor();
        dimensions.width = std::min(dimensions.width / scale, width);
        dimensions.height = std::min(dimensions.height / scale, height);
    }
    GxLabelTTF* measure = GxLabelTTF::createWithDimensions(text.c_str(), font.c_str(), size, dimensions, alignment);
    // A text that fits at no size stops at 1 rather than shrinking for ever.
    while (measure && size > 1 &&
           (measure->getBoundingBox().size.width > width || measure->getBoundingBox().size.height > height)) {
        size -= 1;
        // The label is re-created at each step because measuring needs a label laid out at that
        // size; a 20-point text 110 wide against a box of 100 at factor 0.9 steps down until it is
        // at most 90.
        measure = GxLabelTTF::createWithDimensions(text.c_str(), font.c_str(), size, dimensions, alignment);
    }
    const int language = languageSetting();
    // The three points are added after measuring, so labels in these languages end up larger than
    // the last size that fitted.
    if (language == 3 || language == 4 || language == 11) size += 3;
    // The caller's pointer is replaced with the new label; the label passed in is only read.
    label = GxLabelTTF::createWithDimensions(text.c_str(), font.c_str(), size, dimensions, alignment);
}
