/*
 * Cross-fades by drawing each scene once into a window-sized render texture on a colour layer,
 * then fading the out-scene's snapshot from opacity 255 to 0 over the in-scene's. onEnter makes
 * the snapshots, sets their blend modes and starts the one action sequence that ends the
 * transition. While the snapshots exist, draw skips the scenes, so only the layer's pictures show.
 * If the layer or either snapshot cannot be made, the transition finishes at once and draw falls
 * back to the base drawing. onExit removes the layer by its tag before the base exit.
 */
#include "engine/scene/GxTransitionCrossFade.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/director/GxDirector.h"
#include "engine/misc_nodes/GxRenderTexture.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

namespace {
// A window-sized snapshot of the scene, centred; null when the render texture cannot be made.
GxRenderTexture* snapshot(GxScene* scene, const GxSize& size)
{
    // The size is cut to whole pixels, so a window 480.6 wide gives a texture 480 wide.
    GxRenderTexture* texture = GxRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture)
        return nullptr;
    // Both anchors are centred and the texture sits at the window's centre, so the snapshot covers
    // the window exactly.
    texture->getSprite()->setAnchorPoint(GxPoint(0.5f, 0.5f));
    texture->setPosition(GxPoint(size.width / 2, size.height / 2));
    texture->setAnchorPoint(GxPoint(0.5f, 0.5f));
    // The scene is drawn into the texture between begin and end rather than to the screen.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}
}  // namespace

// The flag stays false until onEnter has both snapshots, so draw uses the base drawing until then.
GxTransitionCrossFade::GxTransitionCrossFade() : m_bSnapshots(false) {}

GxTransitionCrossFade::~GxTransitionCrossFade() = default;

GxTransitionCrossFade* GxTransitionCrossFade::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionCrossFade>(duration, scene);
}

void GxTransitionCrossFade::onEnter()
{
    GxTransitionScene::onEnter();
    const GxSize size = GxDirector::sharedDirector()->getWinSize();
    GxLayerColor* layer = GxLayerColor::create(gxColor4B{0, 0, 0, 0});
    GxRenderTexture* inTexture = snapshot(m_pInScene, size);
    // The out-scene is snapshotted only when the in-scene's snapshot succeeded.
    GxRenderTexture* outTexture = inTexture ? snapshot(m_pOutScene, size) : nullptr;
    m_bSnapshots = layer && outTexture;
    if (!m_bSnapshots) {
        // Nothing to fade: hand over to the in-scene at once rather than hang with touches off.
        finish();
        return;
    }
    // The in-scene's snapshot adds its colour at full weight. The out-scene's snapshot blends by
    // its alpha, so as its opacity falls the in-scene's picture shows through.
    inTexture->getSprite()->setBlendFunc(_gxBlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(_gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // The out-scene's snapshot is added last, so it draws over the in-scene's.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    // Both start fully opaque, so the first frame shows only the out-scene's picture.
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    // The fade takes the whole duration, then the scenes swap visibility and the transition
    // finishes.
    outTexture->getSprite()->runAction(
        GxSequence::create(GxFadeTo::create(m_fDuration, 0), hideOutShowInAction(), finishAction(), nullptr));
    // Z order 2 puts the layer above both scenes, and the tag lets onExit find it.
    addChild(layer, 2, kSceneFade);
}

void GxTransitionCrossFade::onExit()
{
    removeChildByTag(kSceneFade, false);
    GxTransitionScene::onExit();
}

void GxTransitionCrossFade::draw()
{
    if (!m_bSnapshots)
        GxTransitionScene::draw();
}

}  // namespace g2d
