#include "engine/director/GxDirector.h"

#include "engine/actions/GxActionManager.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

uint32_t g_drawCallCount = 0;

namespace {
GxDirector* s_sharedDirector = nullptr;
}

GxDirector* GxDirector::sharedDirector() {
    if (!s_sharedDirector) {
        s_sharedDirector = new GxDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

GxDirector::GxDirector()
    : m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_obWinSizeInPoints(0.0f, 0.0f),
      m_fContentScaleFactor(1.0f),
      m_uTotalFrames(0),
      m_dAnimationInterval(1.0 / 60),
      m_eProjection(kGxDirectorProjection3D) {}

GxDirector::~GxDirector() {
    if (m_pScheduler) m_pScheduler->release();
    if (m_pActionManager) m_pActionManager->release();
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

bool GxDirector::init() {
    m_dAnimationInterval = 1.0 / 60;
    m_eProjection = kGxDirectorProjection3D;
    m_uTotalFrames = 0;
    m_obWinSizeInPoints = GxSize(0.0f, 0.0f);
    m_fContentScaleFactor = 1.0f;
    m_pScheduler = new GxScheduler();
    m_pActionManager = new GxActionManager();
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kGxPrioritySystem, false);
    return true;
}

void GxDirector::setActionManager(GxActionManager* actionManager) {
    if (m_pActionManager == actionManager) return;
    if (actionManager) actionManager->retain();
    if (m_pActionManager) m_pActionManager->release();
    m_pActionManager = actionManager;
}

void GxDirector::setScheduler(GxScheduler* scheduler) {
    if (m_pScheduler == scheduler) return;
    if (scheduler) scheduler->retain();
    if (m_pScheduler) m_pScheduler->release();
    m_pScheduler = scheduler;
}

void GxDirector::setContentScaleFactor(float scaleFactor) { m_fContentScaleFactor = scaleFactor; }

GxSize GxDirector::getWinSizeInPixels() const {
    return GxSize(m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

void GxDirector::setViewport() {
    // The GL view arrives with the platform layer; without one there is nothing to set.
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
        default:
            break;  // custom: the projection delegate arrives with the scene graph
    }
    m_eProjection = projection;
    glStateMarkProjectionChanged();
}

}  // namespace g2d
