#include "engine/scene/GxTransitionScene.h"

#include "engine/actions/GxCallFunc.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxKeypadDispatcher.h"
#include "engine/input/GxTouchDispatcher.h"
#include "engine/scene/GxCamera.h"

namespace g2d {

GxTransitionScene::GxTransitionScene()
    : m_pInScene(nullptr),
      m_pOutScene(nullptr),
      m_fDuration(0.0f),
      m_bIsInSceneOnTop(false),
      m_bIsSendCleanupToScene(false),
      m_bInSceneLeft(false)
{
}

GxTransitionScene::~GxTransitionScene()
{
    if (m_pInScene)
        m_pInScene->release();
    if (m_pOutScene)
        m_pOutScene->release();
}

GxTransitionScene* GxTransitionScene::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionScene>(duration, scene);
}

bool GxTransitionScene::initWithDuration(float duration, GxScene* scene)
{
    if (!GxScene::init())
        return false;
    m_fDuration = duration;
    m_pInScene = scene;
    m_pInScene->retain();
    m_pOutScene = GxDirector::sharedDirector()->getRunningScene();
    if (!m_pOutScene) {
        // The very first scene: an empty stand-in leaves.
        m_pOutScene = GxScene::create();
        m_pOutScene->init();
    }
    m_pOutScene->retain();
    sceneOrder();
    return true;
}

GxSize GxTransitionScene::tileGridSize(const GxSize& window)
{
    const float aspect = window.width / window.height;
    const float columns = static_cast<float>(static_cast<int>(12.0f * aspect));
    return GxSize(columns, 12.0f);
}

void GxTransitionScene::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void GxTransitionScene::draw()
{
    GxScene::draw();
    if (!hasScenes())
        return;
    if (m_bIsInSceneOnTop) {
        m_pOutScene->visit();
        m_pInScene->visit();
    } else {
        m_pInScene->visit();
        m_pOutScene->visit();
    }
}

namespace {
void resetScene(GxNode* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(GxPoint(0.0f, 0.0f));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}

// While a transition runs both scenes are entered: no input may reach either, or one key would
// act in both. The director may have been given no dispatchers.
void setInputDispatch(bool on)
{
    GxDirector* director = GxDirector::sharedDirector();
    if (GxTouchDispatcher* dispatcher = director->getTouchDispatcher())
        dispatcher->setDispatchEvents(on);
    if (GxKeyboardDispatcher* dispatcher = director->getKeyboardDispatcher())
        dispatcher->setDispatchEvents(on);
    if (GxKeypadDispatcher* dispatcher = director->getKeypadDispatcher())
        dispatcher->setDispatchEvents(on);
}
}  // namespace

void GxTransitionScene::finish()
{
    if (!hasScenes())
        return;
    resetScene(m_pInScene, true);
    resetScene(m_pOutScene, false);
    // A new timer fires at the second scheduler update that reaches it: the next frame, never
    // inside the action that called here. Scheduling it again only updates its interval.
    schedule(schedule_selector(GxTransitionScene::setNewScene), 0.0f);
}

void GxTransitionScene::hideOutShowIn()
{
    if (!hasScenes())
        return;
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

GxActionInstant* GxTransitionScene::finishAction()
{
    return GxCallFunc::create(this, callfunc_selector(GxTransitionScene::finish));
}

GxActionInstant* GxTransitionScene::hideOutShowInAction()
{
    return GxCallFunc::create(this, callfunc_selector(GxTransitionScene::hideOutShowIn));
}

void GxTransitionScene::setNewScene(float)
{
    unschedule(schedule_selector(GxTransitionScene::setNewScene));
    GxDirector* director = GxDirector::sharedDirector();
    // Another scene was asked for while this transition ran (it may be showing this one as its
    // out-scene): that switch stands.
    if (director->getRunningScene() != this)
        return;
    // Set when this transition was installed: true for a replace, false for a push.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(m_pInScene);
    // A scene that stays on the stack must be visible when it returns.
    m_pOutScene->setVisible(true);
}

void GxTransitionScene::onEnter()
{
    GxScene::onEnter();
    setInputDispatch(false);
    // Set when this transition was installed; kept for a leave before the hand-over.
    m_bIsSendCleanupToScene = GxDirector::sharedDirector()->isSendCleanupToScene();
    m_bInSceneLeft = false;
    if (!hasScenes())
        return;
    m_pOutScene->onExitTransitionDidStart();
    m_pInScene->onEnter();
}

void GxTransitionScene::onExit()
{
    GxScene::onExit();
    setInputDispatch(true);
    if (!hasScenes())
        return;
    m_pOutScene->onExit();
    // Left for another scene before the hand-over: the in-scene, entered at the start, leaves
    // too instead of finishing its entry.
    m_bInSceneLeft = GxDirector::sharedDirector()->getTopScene() != m_pInScene;
    if (m_bInSceneLeft) {
        m_pInScene->onExitTransitionDidStart();
        m_pInScene->onExit();
    } else {
        m_pInScene->onEnterTransitionDidFinish();
    }
}

void GxTransitionScene::cleanup()
{
    GxScene::cleanup();
    if (m_bIsSendCleanupToScene && m_pOutScene)
        m_pOutScene->cleanup();
    // An in-scene that left with the transition is dropped with it.
    if (m_bInSceneLeft)
        m_pInScene->cleanup();
}

}  // namespace g2d
