/*
 * Builds the title screen with all input off, then runs the logo's entrance; when it ends,
 * onLogoSettled turns input on and starts the blinking prompt. start is reached from the bar, a
 * touch anywhere or the activate key. It turns touch off and fades the screen, and half a second
 * later goToGameSelect replaces the scene. width_ and height_ are set once in init and read by the
 * cloud loop.
 */
#include "game/scenes/TapToStart.h"

#include "engine/actions/GxCallFunc.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxRepeatForever.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxSpawn.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/scenes/GameSelect2.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"

using namespace g2d;

GxScene* TapToStart::createScene() {
    TapToStart* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

TapToStart* TapToStart::create() {
    TapToStart* layer = new TapToStart();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TapToStart::init() {
    if (!ZelGxLayer::init()) return false;
    // Drops the cached textures that nothing uses any more before this screen loads its pictures.
    GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    setTouchEnabled(false);
    setKeypadEnabled(false);

    // A missing picture leaves its node out; the rest of the screen still works.
    GxSprite* background = MenuBackdrop::addBackground(this, helper_, 0);
    // Everything is placed in the backdrop's unscaled size and added to it, so it moves and scales
    // with the backdrop; without a backdrop the layer's own size is used.
    GxNode* parent = background ? static_cast<GxNode*>(background) : this;
    const GxSize size = background ? MenuBackdrop::unscaledSize(background) : getContentSize();
    width_ = size.width;
    height_ = size.height;
    const float w = width_, h = height_;

    logo_ = helper_.createImageSprite("vyrdan_logo");
    if (logo_) {
        logo_->setPosition(GxPoint(w / 2, h / 2));
        // The logo starts at three times its size and transparent, and shrinks while it fades in.
        logo_->setScale(3.0f);
        logo_->setOpacity(0);
        parent->addChild(logo_, 10);
    }
    flash_ = helper_.createImageSprite("fond_blanc");
    if (flash_) {
        helper_.tileSprite(flash_, size);
        flash_->setPosition(GxPoint(w / 2, h / 2));
        flash_->setOpacity(0);
        parent->addChild(flash_, 6);
    }
    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 7);
    }
    plane_ = helper_.createImageSprite("plane");
    if (plane_) {
        plane_->setPosition(GxPoint(w / 2, h / 2 - 30));
        parent->addChild(plane_, 0);
    }
    bar_ = MenuBackdrop::createBar(helper_, w, this, menu_selector(TapToStart::start));
    if (bar_) {
        bar_->setPosition(GxPoint(0, h / 12));
        bar_->setOpacity(0);
        text_ = MenuBackdrop::createLabel(helper_, "tap_to_start", bar_->getContentSize());
        text_->setPosition(GxPoint(w / 2, h / 12));
        text_->setOpacity(0);
        parent->addChild(text_, 11);
        // Without a bar an empty menu is still made, so menu_ is never null in onLogoSettled and
        // start.
        menu_ = GxMenu::create(bar_, nullptr);
    } else {
        menu_ = GxMenu::create();
    }
    menu_->setTouchEnabled(false);
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_, 10);

    // Zoom to 1.2 in 0.5 s, hold 1 s, then rise to five sixths of the height over 0.7 s: 2.2 s in
    // all, the same delay the fallback below waits.
    if (logo_) {
        logo_->runAction(GxSequence::create(
            GxSpawn::create(GxScaleTo::create(0.5f, 1.2f), GxFadeIn::create(0.5f), nullptr), GxDelayTime::create(1.0f),
            GxSpawn::create(GxMoveTo::create(0.7f, GxPoint(w / 2, 5 * h / 6)), GxScaleTo::create(0.7f, 1.0f), nullptr),
            GxCallFuncN::create(this, callfuncN_selector(TapToStart::onLogoSettled)), nullptr));
    } else {
        // Without a logo the screen is ready when the logo would have settled.
        runAction(GxSequence::create(GxDelayTime::create(2.2f),
                                     GxCallFuncN::create(this, callfuncN_selector(TapToStart::onLogoSettled)), nullptr));
    }
    // The flash starts as the zoom ends, at 0.5 s, and lasts 0.2 s.
    if (flash_)
        flash_->runAction(
            GxSequence::create(GxDelayTime::create(0.5f), GxFadeIn::create(0.1f), GxFadeOut::create(0.1f), nullptr));
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(TapToStart::loopFirstCloud));
    return true;
}

void TapToStart::onLogoSettled(GxNode*) {
    setTouchEnabled(true);
    setKeypadEnabled(true);
    menu_->setTouchEnabled(true);
    // The prompt blinks on a 2.5 s cycle: half a second shown, one second fading out, one second
    // fading back in.
    if (text_)
        text_->runAction(GxRepeatForever::create(
            GxSequence::create(GxDelayTime::create(0.5f), GxFadeOut::create(1.0f), GxFadeIn::create(1.0f), nullptr)));
    if (bar_) bar_->runAction(GxSequence::create(GxDelayTime::create(0.5f), GxFadeIn::create(0.5f), nullptr));
}

void TapToStart::loopFirstCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

// A touch ending anywhere on the layer starts the game just as the bar does.
void TapToStart::gxTouchesEnded(GxSet*, GxEvent*) { start(nullptr); }

void TapToStart::start(GxObject*) {
    // Touch is turned off first so a further tap cannot start the exit again while it fades.
    setTouchEnabled(false);
    menu_->setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    for (GxNode* node : {static_cast<GxNode*>(bar_), static_cast<GxNode*>(text_), static_cast<GxNode*>(clouds_[0]),
                         static_cast<GxNode*>(clouds_[1])})
        MenuBackdrop::fadeOut(node);
    GxAction* leave = GxSequence::create(GxFadeOut::create(0.5f),
                                         GxCallFunc::create(this, callfunc_selector(TapToStart::goToGameSelect)), nullptr);
    // The scene change waits on the plane's 0.5 s fade; without a plane the layer runs the same
    // sequence, so the delay stays.
    if (plane_)
        plane_->runAction(leave);
    else
        runAction(leave);
}

void TapToStart::goToGameSelect() {
    // The flag is written before GameSelect2::createScene runs, which happens while the argument
    // below is evaluated.
    GxUserDefault::sharedUserDefault()->setBoolForKey("isMusicPlaying", false);
    MenuBackdrop::replaceScene(this, GameSelect2::createScene());
}
