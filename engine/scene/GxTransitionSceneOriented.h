// A transition with an orientation, 0 or 1: which way the flip transitions turn.
#pragma once

#include "engine/scene/GxTransitionScene.h"

namespace g2d {

class GxTransitionSceneOriented : public GxTransitionScene {
public:
    GxTransitionSceneOriented();
    ~GxTransitionSceneOriented() override;

    static GxTransitionSceneOriented* create(float duration, GxScene* scene, int orientation);

    using GxTransitionScene::initWithDuration;
    // Stores the orientation when the base initialisation succeeds; true in every case.
    virtual bool initWithDuration(float duration, GxScene* scene, int orientation);

    int getOrientation() const { return m_eOrientation; }

protected:
    // The create operations of the flips: the initialisation's result is not looked at.
    template <class T>
    static T* createOriented(float duration, GxScene* scene, int orientation)
    {
        T* transition = new T();
        transition->initWithDuration(duration, scene, orientation);
        transition->autorelease();
        return transition;
    }

    // What the six flips do at enter: the out-scene turns its half of the way about the y axis of
    // a camera tilted by outAngleX and is hidden, then the in-scene (tilted by inAngleX) shows and
    // turns the other half. turnsUp picks the direction; with zoom both scenes also scale between
    // 0.5 and 1 as they turn.
    void runFlip(bool turnsUp, float inAngleX, float outAngleX, bool zoom);

    int m_eOrientation;
};

}  // namespace g2d
