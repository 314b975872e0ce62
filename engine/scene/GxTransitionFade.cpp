/*
 * Fades a colour layer in over the first half of the duration, swaps the scenes' visibility while
 * the colour is fully opaque, then fades the layer out over the second half. The colour is stored
 * with alpha 0 at initialisation. The layer is added on enter under a tag that onExit removes.
 */
#include "engine/scene/GxTransitionFade.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/scene/GxLayerColor.h"

namespace g2d {

GxTransitionFade::GxTransitionFade() : m_tColor{0, 0, 0, 0} {}

GxTransitionFade::~GxTransitionFade() = default;

GxTransitionFade* GxTransitionFade::create(float duration, GxScene* scene, const gxColor3B& color)
{
    GxTransitionFade* transition = new GxTransitionFade();
    transition->initWithDuration(duration, scene, color);
    transition->autorelease();
    return transition;
}

GxTransitionFade* GxTransitionFade::create(float duration, GxScene* scene)
{
    return create(duration, scene, gxColor3B{0, 0, 0});
}

bool GxTransitionFade::initWithDuration(float duration, GxScene* scene)
{
    // Delegates to the colour version with black.
    initWithDuration(duration, scene, gxColor3B{0, 0, 0});
    return true;
}

bool GxTransitionFade::initWithDuration(float duration, GxScene* scene, const gxColor3B& color)
{
    // If the base initialisation fails, the colour stays as the constructor set it, clear black.
    if (GxTransitionScene::initWithDuration(duration, scene)) {
        // The layer starts clear.
        m_tColor = gxColor4B{color.r, color.g, color.b, 0};
    }
    return true;
}

void GxTransitionFade::onEnter()
{
    GxTransitionScene::onEnter();
    GxLayerColor* layer = GxLayerColor::create(m_tColor);
    // The in-scene stays hidden until the swap, so only the out-scene shows under the colour as it
    // fades in.
    m_pInScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    GxNode* f = getChildByTag(kSceneFade);
    // The scenes swap visibility under the full colour, so the swap is never seen.
    const float half = m_fDuration / 2;
    // A duration of 2 gives 1 second to fade in, the swap, and then 1 second to fade out.
    f->runAction(GxSequence::create(GxFadeIn::create(half), hideOutShowInAction(), GxFadeOut::create(half),
                                    finishAction(), nullptr));
}

void GxTransitionFade::onExit()
{
    GxTransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}

}  // namespace g2d
