// The out-scene fades into a colour, the scenes swap under the full colour, and the colour
// fades away from the in-scene.
#pragma once

#include "engine/scene/GxRGBAProtocol.h"
#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionFade : public GxTransitionScene {
public:
    GxTransitionFade();
    ~GxTransitionFade() override;

    // The initialisation's result is not looked at.
    static GxTransitionFade* create(float duration, GxScene* scene, const gxColor3B& color);
    // Through black.
    static GxTransitionFade* create(float duration, GxScene* scene);

    void onEnter() override;
    void onExit() override;

    // Through black; true in every case.
    bool initWithDuration(float duration, GxScene* scene) override;
    // The colour with alpha 0 when the base initialisation succeeds; true in every case.
    virtual bool initWithDuration(float duration, GxScene* scene, const gxColor3B& color);

    const gxColor4B& getColor() const { return m_tColor; }

protected:
    gxColor4B m_tColor;
};

}  // namespace g2d
