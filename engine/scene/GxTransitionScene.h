// The base of the scene transitions: a scene that stands between the running scene (the
// out-scene) and the one to follow (the in-scene), shows both while its actions animate them,
// and then hands over to the in-scene. The director tells it apart from other scenes when it
// switches scenes: a transition exits the outgoing scene itself, and the incoming scene has
// already entered when the transition hands over.
// The two scenes are held, not parented: the transition visits them itself when it draws.
// Main thread only.
#pragma once

#include "engine/scene/GxScene.h"

namespace g2d {

class GxActionInstant;

// The tag of the layer that the fade and the cross-fade add to themselves.
const int kSceneFade = static_cast<int>(0xFADEFADEu);

class GxTransitionScene : public GxScene {
public:
    GxTransitionScene();
    // Releases each scene that is set.
    ~GxTransitionScene() override;

    // Null when initialisation fails.
    static GxTransitionScene* create(float duration, GxScene* scene);

    // Switches touch, keyboard and keypad dispatch off, tells the out-scene its exit begins and
    // enters the in-scene.
    void onEnter() override;
    // Switches input dispatch back on and exits the out-scene. At the hand-over it finishes the
    // in-scene's entry; when the director switches to another scene instead, the in-scene exits.
    void onExit() override;
    // Also cleans up the out-scene when the transition came in replacing it, and an in-scene
    // that left with it.
    void cleanup() override;
    // The two scenes, the one on top second.
    void draw() override;

    // Takes the director's running scene (or a new empty one) as the out-scene.
    virtual bool initWithDuration(float duration, GxScene* scene);
    // Sets the in-scene on top; subclasses that draw the out-scene on top override it.
    virtual void sceneOrder();

    // The common end: resets both scenes and schedules the hand-over for the next frame.
    void finish();
    // The hand-over, once: makes the in-scene the director's next scene, unless this transition
    // is no longer the running scene.
    void setNewScene(float dt);
    void hideOutShowIn();
    // Instant actions that call finish and hideOutShowIn on this transition.
    GxActionInstant* finishAction();
    GxActionInstant* hideOutShowInAction();

    // The tile grid of the tile transitions: 12 rows, and as many columns as the window's
    // aspect ratio gives at that height, truncated.
    static GxSize tileGridSize(const GxSize& window);

    GxScene* getInScene() const { return m_pInScene; }
    GxScene* getOutScene() const { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }
    bool isInSceneOnTop() const { return m_bIsInSceneOnTop; }

protected:
    // False before a successful initialisation: such a transition leaves the scenes alone.
    bool hasScenes() const { return m_pInScene && m_pOutScene; }

    // The create operations of the concrete transitions: allocate, initialise, autorelease;
    // null (and the object deleted) when initialisation fails.
    template <class T>
    static T* createTransition(float duration, GxScene* scene)
    {
        T* transition = new T();
        if (!transition->initWithDuration(duration, scene)) {
            delete transition;
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

    GxScene* m_pInScene;
    GxScene* m_pOutScene;
    float m_fDuration;
    bool m_bIsInSceneOnTop;
    bool m_bIsSendCleanupToScene;
    bool m_bInSceneLeft;  // the in-scene exited with the transition instead of taking over
};

}  // namespace g2d
