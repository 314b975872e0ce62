#include "engine/director/GxDirector.h"

#include <typeinfo>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxAccelerometer.h"
#include "engine/director/GxDispatchers.h"
#include "engine/director/GxDisplayLinkDirector.h"
#include "engine/mxmath/mxmath.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

uint32_t g_drawCallCount = 0;

namespace {
GxDirector* s_sharedDirector = nullptr;
}

GxDirector* GxDirector::sharedDirector() {
    if (!s_sharedDirector) {
        // Stored before init, which may already reach the director through its services.
        s_sharedDirector = new GxDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

GxDirector::GxDirector()
    : m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_pTouchDispatcher(nullptr),
      m_pKeypadDispatcher(nullptr),
      m_pKeyboardDispatcher(nullptr),
      m_pAccelerometer(nullptr),
      m_fDeltaTime(0.0f),
      m_bPurgeDirectorInNextLoop(false),
      m_pobOpenGLView(nullptr),
      m_dAnimationInterval(1.0 / 60),
      m_dOldAnimationInterval(1.0 / 60),
      m_bDisplayStats(false),
      m_fAccumDt(0.0f),
      m_fFrameRate(0.0f),
      m_pFPSLabel(nullptr),
      m_pSPFLabel(nullptr),
      m_pDrawsLabel(nullptr),
      m_bPaused(false),
      m_uTotalFrames(0),
      m_uFrames(0),
      m_fSecondsPerFrame(0.0f),
      m_pRunningScene(nullptr),
      m_pNextScene(nullptr),
      m_bSendCleanupToScene(false),
      m_pobScenesStack(nullptr),
      m_pLastUpdate(nullptr),
      m_bNextDeltaTimeZero(false),
      m_eProjection(kGxDirectorProjection3D),
      m_obWinSizeInPoints(0.0f, 0.0f),
      m_fContentScaleFactor(1.0f),
      m_pszFPS(nullptr),
      m_pNotificationNode(nullptr),
      m_pProjectionDelegate(nullptr) {}

GxDirector::~GxDirector() {
    if (m_pFPSLabel) m_pFPSLabel->release();
    if (m_pSPFLabel) m_pSPFLabel->release();
    if (m_pDrawsLabel) m_pDrawsLabel->release();
    if (m_pRunningScene) m_pRunningScene->release();
    if (m_pNotificationNode) m_pNotificationNode->release();
    if (m_pobScenesStack) m_pobScenesStack->release();
    if (m_pScheduler) m_pScheduler->release();
    if (m_pActionManager) m_pActionManager->release();
    if (m_pTouchDispatcher) m_pTouchDispatcher->release();
    if (m_pKeypadDispatcher) m_pKeypadDispatcher->release();
    delete m_pAccelerometer;
    if (m_pKeyboardDispatcher) m_pKeyboardDispatcher->release();
    // The pool that init pushed, and the pool manager with it.
    if (m_pLastUpdate) {
        GxPoolManager::sharedPoolManager()->pop();
        GxPoolManager::purgePoolManager();
    }
    delete m_pLastUpdate;
    delete[] m_pszFPS;
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

bool GxDirector::init() {
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / 60;
    m_pobScenesStack = new GxArray();
    m_eProjection = kGxDirectorProjection3D;
    m_pProjectionDelegate = nullptr;
    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_pFPSLabel = nullptr;
    m_pSPFLabel = nullptr;
    m_pDrawsLabel = nullptr;
    m_bDisplayStats = false;
    m_uTotalFrames = m_uFrames = 0;
    m_pszFPS = new char[10]();
    m_pLastUpdate = new GxTimeValue();
    m_bPaused = false;
    m_bPurgeDirectorInNextLoop = false;
    m_obWinSizeInPoints = GxSize(0.0f, 0.0f);
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new GxScheduler();
    m_pActionManager = new GxActionManager();
    // Actions step before every other per-frame update.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kGxPrioritySystem, false);
    m_pTouchDispatcher = new GxTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new GxKeypadDispatcher();
    m_pKeyboardDispatcher = new GxKeyboardDispatcher();
    m_pAccelerometer = new GxAccelerometer();

    GxPoolManager::sharedPoolManager()->push();
    return true;
}

uint32_t GxDirector::getClassTypeInfo() {
    static const uint32_t id = gxTypeNameHash(typeid(GxDirector).name());
    return id;
}

void GxDirector::setScheduler(GxScheduler* scheduler) {
    if (m_pScheduler == scheduler) return;
    if (scheduler) scheduler->retain();
    if (m_pScheduler) m_pScheduler->release();
    m_pScheduler = scheduler;
}

void GxDirector::setActionManager(GxActionManager* actionManager) {
    if (m_pActionManager == actionManager) return;
    if (actionManager) actionManager->retain();
    if (m_pActionManager) m_pActionManager->release();
    m_pActionManager = actionManager;
}

void GxDirector::setTouchDispatcher(GxTouchDispatcher* touchDispatcher) {
    if (m_pTouchDispatcher == touchDispatcher) return;
    if (touchDispatcher) touchDispatcher->retain();
    if (m_pTouchDispatcher) m_pTouchDispatcher->release();
    m_pTouchDispatcher = touchDispatcher;
}

void GxDirector::setKeypadDispatcher(GxKeypadDispatcher* keypadDispatcher) {
    // No test for the same object: the new reference is taken first, so it survives.
    if (keypadDispatcher) keypadDispatcher->retain();
    if (m_pKeypadDispatcher) m_pKeypadDispatcher->release();
    m_pKeypadDispatcher = keypadDispatcher;
}

void GxDirector::setKeyboardDispatcher(GxKeyboardDispatcher* keyboardDispatcher) {
    if (keyboardDispatcher) keyboardDispatcher->retain();
    if (m_pKeyboardDispatcher) m_pKeyboardDispatcher->release();
    m_pKeyboardDispatcher = keyboardDispatcher;
}

void GxDirector::setAccelerometer(GxAccelerometer* accelerometer) {
    if (m_pAccelerometer == accelerometer) return;
    delete m_pAccelerometer;
    m_pAccelerometer = accelerometer;
}

void GxDirector::setNotificationNode(GxNode* node) {
    if (node) node->retain();
    if (m_pNotificationNode) m_pNotificationNode->release();
    m_pNotificationNode = node;
}

void GxDirector::setContentScaleFactor(float scaleFactor) { m_fContentScaleFactor = scaleFactor; }

GxSize GxDirector::getWinSizeInPixels() const {
    return GxSize(m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

void GxDirector::setViewport() {
    if (m_pobOpenGLView)
        m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
}

GxSize GxDirector::getVisibleSize() const {
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : GxSize(0.0f, 0.0f);
}

GxPoint GxDirector::getVisibleOrigin() const {
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : GxPoint(0.0f, 0.0f);
}

void GxDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void GxDirector::setAlphaBlending(bool on) {
    if (on)
        glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glStateBlendFunc(GL_ONE, GL_ZERO);
}

void GxDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepth(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void GxDirector::createStatsLabel() {
    // The statistics labels are made with the frame statistics of the main loop; until then there
    // is nothing to remake.
}

float GxDirector::getZEye() const { return m_obWinSizeInPoints.height / 1.1566f; }

void GxDirector::setProjection(GxDirectorProjection projection) {
    const float w = m_obWinSizeInPoints.width;
    const float h = m_obWinSizeInPoints.height;
    setViewport();
    mxMat4 m;
    switch (projection) {
        case kGxDirectorProjection3D: {
            const float zeye = getZEye();
            mxGLMatrixMode(MX_GL_PROJECTION);
            mxGLLoadIdentity();
            if (mxMat4PerspectiveProjection(&m, 60, w / h, 0.1f, zeye * 2)) mxGLMultMatrix(&m);
            mxGLMatrixMode(MX_GL_MODELVIEW);
            mxGLLoadIdentity();
            mxVec3 eye = {w / 2, h / 2, zeye};
            mxVec3 centre = {w / 2, h / 2, 0.0f};
            mxVec3 up = {0.0f, 1.0f, 0.0f};
            mxMat4LookAt(&m, &eye, &centre, &up);
            mxGLMultMatrix(&m);
            break;
        }
        case kGxDirectorProjection2D:
            mxGLMatrixMode(MX_GL_PROJECTION);
            mxGLLoadIdentity();
            mxMat4OrthographicProjection(&m, 0, w, 0, h, -1024, 1024);
            mxGLMultMatrix(&m);
            mxGLMatrixMode(MX_GL_MODELVIEW);
            mxGLLoadIdentity();
            break;
        case kGxDirectorProjectionCustom:
            if (m_pProjectionDelegate) m_pProjectionDelegate->applyProjection();
            break;
        default:
            break;  // stored, matrices unchanged
    }
    m_eProjection = projection;
    glStateMarkProjectionChanged();
}

}  // namespace g2d
