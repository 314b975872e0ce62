/*
 * Runs the frame loop and the scene stack as one shared director: sharedDirector creates it once,
 * and init builds the scheduler, action manager, input dispatchers and an autorelease pool. Each
 * drawScene measures the time since the last frame, steps the scheduler, switches to the scene a
 * push, replace or pop asked for, draws the running scene, the notification node and the optional
 * statistics labels, and swaps buffers. setProjection loads the mx matrix stacks, and the
 * conversions between view and GL coordinates invert those same matrices. end only sets a flag.
 * purgeDirector clears the scenes and labels, runs every step of g_directorPurgeSteps in order,
 * and releases the director.
 */
#include "engine/director/GxDirector.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <typeinfo>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxNotificationCenter.h"
#include "engine/base/GxPoolManager.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxAccelerometer.h"
#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDispatchers.h"
#include "engine/director/GxDisplayLinkDirector.h"
#include "engine/input/GxTouch.h"
#include "engine/mxmath/mxmath.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxDrawingPrimitives.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxScene.h"
#include "engine/scene/GxScheduler.h"
#include "engine/label_nodes/GxLabelBMFont.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/scene/GxTransitionScene.h"
#include "engine/sprite_nodes/GxAnimationCache.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"

namespace g2d {

// showStats shows this count and sets it back to zero.
uint32_t g_drawCallCount = 0;

// purgeDirector runs these in this order and skips an entry with no function; purgeCachedData uses
// only the kGxPurgeLabelBMFont entry.
GxPurgeStep g_directorPurgeSteps[kGxPurgeStepCount] = {
    {"GxLabelBMFont::purgeCachedData", &GxLabelBMFont::purgeCachedData},
    {"drawPrimitivesFree", &drawPrimitivesFree},
    {"GxAnimationCache::purgeSharedAnimationCache", &GxAnimationCache::purgeSharedAnimationCache},
    {"GxSpriteFrameCache::purgeSharedSpriteFrameCache", &GxSpriteFrameCache::purgeSharedSpriteFrameCache},
    {"GxTextureCache::purgeSharedTextureCache", &GxTextureCache::purgeSharedTextureCache},
    {"GxShaderCache::purgeSharedShaderCache", &GxShaderCache::purgeSharedShaderCache},
    {"GxFileUtils::purgeFileUtils", &GxFileUtils::purgeFileUtils},
    {"GxConfiguration::purgeConfiguration", &GxConfiguration::purgeConfiguration},
    {"GxUserDefault::purgeSharedUserDefault", &GxUserDefault::purgeSharedUserDefault},
    {"GxNotificationCenter::purgeNotificationCenter", &GxNotificationCenter::purgeNotificationCenter},
    {"glStateInvalidate", &glStateInvalidate},
};

namespace {
GxDirector* s_sharedDirector = nullptr;
// Frame times come from this clock unless setClock replaces it.
GxDirectorClock s_clock = &GxTime::getTimeOfDay;
// The default statistics labels are TTF labels; setTextLabelString's cast assumes the label was
// made by createTextLabel.
GxNode* createTextLabel(const char* text, const char* fontName, float fontSize) {
    return GxLabelTTF::create(text, fontName, fontSize);
}
void setTextLabelString(GxNode* label, const char* text) { static_cast<GxLabelTTF*>(label)->setString(text); }
GxStatsLabelMaker s_statsLabelMaker = {&createTextLabel, &setTextLabelString};

// Touches ask for their GL location through the director's current matrices.
GxPoint touchLocationToGL(const GxPoint& viewPoint) {
    // Before a director exists, points pass through unchanged.
    return s_sharedDirector ? s_sharedDirector->convertToGL(viewPoint) : viewPoint;
}

// Takes the pointer by reference so it is cleared along with the release, and a second call does
// nothing.
void releaseLabel(GxNode*& label) {
    if (label) label->release();
    label = nullptr;
}

// Formats into the statistics buffer, cut to its size: a text of ten or more characters loses its
// tail instead of running past the buffer.
template <typename T>
void formatStatsText(char* buffer, const char* format, T value) {
    const int length = std::snprintf(buffer, GxDirector::kStatsTextSize, format, value);
    // A negative result is an encoding error; the text is then made empty.
    if (length < 0) buffer[0] = '\0';
}

void setLabelText(GxNode* label, const char* text) {
    // With no setString the labels keep the text they were created with.
    if (s_statsLabelMaker.setString) s_statsLabelMaker.setString(label, text);
}
}  // namespace

GxDirector* GxDirector::sharedDirector() {
    if (!s_sharedDirector) {
        // Stored before init, which may already reach the director through its services.
        s_sharedDirector = new GxDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Only zeroes the fields; init builds the real state.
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

// After purgeDirector the scene and label pointers are already null, so only the stack, the
// services and the buffers are released here.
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
    // The accelerometer is not reference counted, so it is deleted.
    delete m_pAccelerometer;
    if (m_pKeyboardDispatcher) m_pKeyboardDispatcher->release();
    // The pool that init pushed, and the pool manager with it.
    if (m_pLastUpdate) {
        // m_pLastUpdate is non-null exactly when init ran, so this pop matches init's push.
        GxPoolManager::sharedPoolManager()->pop();
        GxPoolManager::purgePoolManager();
    }
    delete m_pLastUpdate;
    delete[] m_pszFPS;
    // Only the shared director clears the global pointer and the touch converter, so deleting some
    // other director leaves them alone.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
        GxTouch::setLocationConverter(nullptr);
    }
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
    // kStatsTextSize zeroed characters, the buffer formatStatsText writes into.
    m_pszFPS = new char[kStatsTextSize]();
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

    // This pool stays pushed for the director's whole life; the destructor pops it.
    GxPoolManager::sharedPoolManager()->push();
    GxTouch::setLocationConverter(&touchLocationToGL);
    return true;
}

// Computed once from the implementation's typeid name, so the value depends on the compiler's name
// for the type.
uint32_t GxDirector::getClassTypeInfo() {
    static const uint32_t id = gxTypeNameHash(typeid(GxDirector).name());
    return id;
}

// Retaining the new object before releasing the old keeps a shared object alive through the swap.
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

// The director owns the accelerometer: the old one is deleted, and passing null just deletes the
// current one.
void GxDirector::setAccelerometer(GxAccelerometer* accelerometer) {
    if (m_pAccelerometer == accelerometer) return;
    delete m_pAccelerometer;
    m_pAccelerometer = accelerometer;
}

// Null removes the node; the new one is retained before the old is released.
void GxDirector::setNotificationNode(GxNode* node) {
    if (node) node->retain();
    if (m_pNotificationNode) m_pNotificationNode->release();
    m_pNotificationNode = node;
}

// Any change, even one that keeps the same value, rebuilds the statistics labels.
void GxDirector::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == m_fContentScaleFactor) return;
    m_fContentScaleFactor = scaleFactor;
    createStatsLabel();
}

// E.g. 480 × 320 points at a factor of 2 give 960 × 640 pixels.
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

// The projection comes after the blending and depth settings and sets the viewport itself.
void GxDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// On is the premultiplied-alpha blend; off lets the source replace the destination.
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

void GxDirector::setStatsLabelMaker(const GxStatsLabelMaker& maker) { s_statsLabelMaker = maker; }

// A full set of labels from before also purges the file utilities' cache; a partial set is only
// released.
void GxDirector::createStatsLabel() {
    if (m_pFPSLabel && m_pSPFLabel) {
        releaseLabel(m_pFPSLabel);
        releaseLabel(m_pSPFLabel);
        releaseLabel(m_pDrawsLabel);
        GxFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // A label left over from a partial set would otherwise be lost.
    releaseLabel(m_pFPSLabel);
    releaseLabel(m_pSPFLabel);
    releaseLabel(m_pDrawsLabel);
    if (!s_statsLabelMaker.create) return;

    const float w = m_obWinSizeInPoints.width;
    const float h = m_obWinSizeInPoints.height;
    const float shorterSide = w > h ? h : w;
    // 24 points per 320 points of the shorter side, cut to a whole number: 480 × 320 gives 24, and
    // 1024 × 768 gives 57.6, so 57.
    const float fontSize = static_cast<float>(static_cast<int>(shorterSide / 320.0f * 24.0f));
    m_pFPSLabel = s_statsLabelMaker.create("00.0", "Arial", fontSize);
    m_pSPFLabel = s_statsLabelMaker.create("0.000", "Arial", fontSize);
    m_pDrawsLabel = s_statsLabelMaker.create("000", "Arial", fontSize);
    // A column at the bottom left of the visible part, the frame rate lowest.
    const GxPoint origin = getVisibleOrigin();
    const struct {
        GxNode* label;
        float halfHeights;
    } column[] = {{m_pDrawsLabel, 5.0f}, {m_pSPFLabel, 3.0f}, {m_pFPSLabel, 1.0f}};
    for (const auto& row : column) {
        if (!row.label) continue;
        // The director holds its own reference to each label; releaseLabel drops it.
        row.label->retain();
        const GxSize size = row.label->getContentSize();
        row.label->setPosition(
            GxPoint(size.width / 2 + origin.x, size.height * row.halfHeights / 2 + origin.y));
    }
}

float GxDirector::getZEye() const { return m_obWinSizeInPoints.height / 1.1566f; }

// 3D: a 60° perspective with aspect w/h, near 0.1 and far twice the eye distance, seen from a
// camera above the centre of the window and looking at the z = 0 plane. When the perspective
// matrix cannot be built, the projection stays identity.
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
            // One GL unit per point, origin at the bottom left, depth from −1024 to 1024.
            mxMat4OrthographicProjection(&m, 0, w, 0, h, -1024, 1024);
            mxGLMultMatrix(&m);
            mxGLMatrixMode(MX_GL_MODELVIEW);
            mxGLLoadIdentity();
            break;
        case kGxDirectorProjectionCustom:
            // Without a delegate, only the viewport changes and the matrices stay as they were.
            if (m_pProjectionDelegate) m_pProjectionDelegate->applyProjection();
            break;
        default:
            break;  // stored, matrices unchanged
    }
    m_eProjection = projection;
    // Marked for every value, including custom and unknown ones.
    glStateMarkProjectionChanged();
}

// --- Frames ---------------------------------------------------------------------------------

void GxDirector::setClock(GxDirectorClock clock) { s_clock = clock ? clock : &GxTime::getTimeOfDay; }

GxDirectorClock GxDirector::getClock() { return s_clock; }

// The second argument is always null.
void GxDirector::readClock(GxTimeValue* now) { s_clock(now, nullptr); }

// E.g. last update 10.900000 s and now 11.100000 s give 1 + (−800000 / 1000000) = 0.2 s.
float GxDirector::secondsSinceLastUpdate(const GxTimeValue& now) const {
    return static_cast<float>(now.tv_sec - m_pLastUpdate->tv_sec) +
           static_cast<float>(now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0f;
}

void GxDirector::calculateDeltaTime() {
    GxTimeValue now;
    readClock(&now);
    // Set elsewhere; it gives exactly one frame a zero delta and then clears itself.
    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0.0f;
        m_bNextDeltaTimeZero = false;
    } else {
        // A clock that went back (or stood still) gives no time; a long stall gives one long delta.
        const float dt = secondsSinceLastUpdate(now);
        m_fDeltaTime = dt > 0.0f ? dt : 0.0f;
    }
    *m_pLastUpdate = now;
}

void GxDirector::drawScene() {
    calculateDeltaTime();
    // Scene switches asked for by scheduled callbacks and actions take effect in this frame.
    if (!m_bPaused && m_pScheduler) m_pScheduler->update(m_fDeltaTime);
    // The clear comes before the switch, so a scene entering this frame draws on a clean buffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_pNextScene) setNextScene();
    // The matrix push and pop around all drawing keep a visit from leaving the model-view changed
    // for the next frame.
    mxGLPushMatrix();
    if (m_pRunningScene) m_pRunningScene->visit();
    if (m_pNotificationNode) m_pNotificationNode->visit();
    if (m_bDisplayStats) showStats();
    mxGLPopMatrix();
    ++m_uTotalFrames;
    if (m_pobOpenGLView) m_pobOpenGLView->swapBuffers();
    // Measured from the start of this frame, swap included, and shown by the next showStats.
    if (m_bDisplayStats) calculateSecondsPerFrame();
}

void GxDirector::calculateSecondsPerFrame() {
    GxTimeValue now;
    readClock(&now);
    m_fSecondsPerFrame = secondsSinceLastUpdate(now);
}

// Frames are averaged over windows of just over half a second: 31 frames in 0.52 s give 59.6.
// Frames and time are counted even when the labels are missing.
void GxDirector::showStats() {
    ++m_uFrames;
    m_fAccumDt += m_fDeltaTime;
    if (m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        if (m_fAccumDt > 0.5f) {
            // The seconds-per-frame value comes from the frame before, because it is measured
            // after showStats.
            formatStatsText(m_pszFPS, "%.3f", static_cast<double>(m_fSecondsPerFrame));
            setLabelText(m_pSPFLabel, m_pszFPS);
            m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0.0f;
            formatStatsText(m_pszFPS, "%.1f", static_cast<double>(m_fFrameRate));
            setLabelText(m_pFPSLabel, m_pszFPS);
            // At least four characters wide, padded with spaces.
            formatStatsText(m_pszFPS, "%4lu", static_cast<unsigned long>(g_drawCallCount));
            setLabelText(m_pDrawsLabel, m_pszFPS);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }
    g_drawCallCount = 0;
}

void GxDirector::pause() {
    if (m_bPaused) return;
    // A second pause returns above, so the saved interval stays the running one.
    m_dOldAnimationInterval = m_dAnimationInterval;
    // Frames go on, four a second, so the picture stays while actions and timers stand still.
    setAnimationInterval(1.0 / 4);
    m_bPaused = true;
}

void GxDirector::resume() {
    if (!m_bPaused) return;
    setAnimationInterval(m_dOldAnimationInterval);
    // The paused time does not count.
    readClock(m_pLastUpdate);
    m_bPaused = false;
    // The next frame's delta is measured from the clock read above.
    m_fDeltaTime = 0.0f;
}

// --- Scenes ---------------------------------------------------------------------------------

void GxDirector::runWithScene(GxScene* scene) {
    // The scene enters at the next drawScene, through setNextScene.
    pushScene(scene);
    startAnimation();
}

void GxDirector::pushScene(GxScene* scene) {
    // The covered scene stays on the stack, so it exits without cleanup.
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
}

void GxDirector::replaceScene(GxScene* scene) {
    // With no scene to replace there is no top: the scene is run as the first one.
    if (m_pobScenesStack->count() == 0) {
        runWithScene(scene);
        return;
    }
    m_bSendCleanupToScene = true;
    // The replaced top leaves the stack, so it gets cleanup when the switch happens.
    m_pobScenesStack->replaceObjectAtIndex(m_pobScenesStack->count() - 1, scene);
    m_pNextScene = scene;
}

void GxDirector::popScene() {
    // Nothing to pop, and nothing that was running to end.
    if (m_pobScenesStack->count() == 0) return;
    m_pobScenesStack->removeLastObject();
    if (m_pobScenesStack->count() == 0) {
        // The scene a pending switch named may have gone with the stack's reference.
        m_pNextScene = nullptr;
        end();
    } else {
        m_bSendCleanupToScene = true;
        // The scene beneath becomes running again, and the popped one gets cleanup.
        m_pNextScene = static_cast<GxScene*>(m_pobScenesStack->lastObject());
    }
}

// A stack of one ends the director like popScene. Otherwise every scene above the root exits if
// running, is cleaned up here and leaves the stack; cleanup is not sent again at the switch.
void GxDirector::popToRootScene() {
    uint32_t count = m_pobScenesStack->count();
    if (count == 1) {
        m_pobScenesStack->removeLastObject();
        m_pNextScene = nullptr;
        end();
        return;
    }
    while (count > 1) {
        GxScene* top = static_cast<GxScene*>(m_pobScenesStack->lastObject());
        // Only a scene that is running gets exit callbacks; those beneath it only get cleanup.
        if (top->isRunning()) {
            top->onExitTransitionDidStart();
            top->onExit();
        }
        top->cleanup();
        m_pobScenesStack->removeLastObject();
        --count;
    }
    // The root becomes the next scene, and setNextScene enters it at the next frame.
    m_pNextScene = static_cast<GxScene*>(m_pobScenesStack->lastObject());
    m_bSendCleanupToScene = false;
}

GxScene* GxDirector::getTopScene() const {
    return static_cast<GxScene*>(m_pobScenesStack->lastObject());
}

// Switches to m_pNextScene. Unless the new scene is a transition, the running scene exits, with
// cleanup when the request asked for it. The director's reference then moves to the new scene,
// which enters unless a transition has already entered it.
void GxDirector::setNextScene() {
    GxTransitionScene* leaving = dynamic_cast<GxTransitionScene*>(m_pRunningScene);
    GxScene* next = m_pNextScene;
    // Only a transition's own in-scene has entered while it ran; any other scene asked for in
    // the meantime enters here.
    const bool handOver = leaving && leaving->getInScene() == next;
    const bool nextIsTransition = dynamic_cast<GxTransitionScene*>(next) != nullptr;
    // Held from here, so that a switch asked for by the callbacks below cannot free it; such a
    // switch waits for the next frame.
    next->retain();
    m_pNextScene = nullptr;

    // A transition exits the outgoing scene itself.
    if (!nextIsTransition && m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        if (m_bSendCleanupToScene) m_pRunningScene->cleanup();
    }
    // Destroys the old scene when the stack no longer holds it.
    if (m_pRunningScene) m_pRunningScene->release();
    m_pRunningScene = next;
    // A transition that is the next scene enters here and takes charge of the outgoing scene
    // itself.
    if (!handOver) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

// --- View and coordinates -------------------------------------------------------------------

void GxDirector::setOpenGLView(GxEGLView* view) {
    // The director owns the view: the previous one is deleted, and null just drops it.
    if (view == m_pobOpenGLView) return;
    delete m_pobOpenGLView;
    m_pobOpenGLView = view;
    if (!view) return;
    // The window size is set first because the labels and the projection set up below are sized
    // from it.
    m_obWinSizeInPoints = view->getDesignResolutionSize();
    createStatsLabel();
    setGLDefaultValues();
    view->setTouchDelegate(m_pTouchDispatcher);
    if (m_pTouchDispatcher) m_pTouchDispatcher->setDispatchEvents(true);
}

namespace {
// The conversions work in double: the perspective projection's depth terms (near 0.1, far twice
// the eye distance) leave float a tenth of a point off after a round trip.
struct Mat4d {
    double m[16];  // column-major, as mxMat4
};

// projection x model-view, the tops of the two stacks.
Mat4d currentTransform() {
    mxMat4 projection, modelView;
    mxGLGetMatrix(MX_GL_PROJECTION, &projection);
    mxGLGetMatrix(MX_GL_MODELVIEW, &modelView);
    Mat4d out;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(projection.mat[k * 4 + row]) * double(modelView.mat[col * 4 + k]);
            out.m[col * 4 + row] = sum;
        }
    return out;
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool invert(const Mat4d& in, Mat4d* out) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in.m[c * 4 + r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // Only an exact zero pivot counts as singular.
        if (a[pivot][c] == 0.0) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double scale = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[c * 4 + r] = a[r][c + 4];
    return true;
}

// M applied to (x, y, z, 1), divided by w.
void transformCoord(const Mat4d& m, double x, double y, double z, double* ox, double* oy) {
    // The perspective divide: a point with w = 2 and x = 4 gives 2.
    const double w = m.m[3] * x + m.m[7] * y + m.m[11] * z + m.m[15];
    *ox = (m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12]) / w;
    *oy = (m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13]) / w;
}
}  // namespace

// Maps the view point to normalised device coordinates, with y flipped, and projects it back
// through the inverse. E.g. (240, 0) on a 480 × 320 view becomes (0, 1). Under the 3D camera every
// point of the z = 0 plane has the origin's depth, so the result lies on that plane.
GxPoint GxDirector::convertToGL(const GxPoint& uiPoint) {
    const Mat4d m = currentTransform();
    Mat4d inverse;
    // With a singular transform the point is returned unchanged.
    if (!invert(m, &inverse)) return uiPoint;
    const GxSize s = m_pobOpenGLView ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
    // The depth at which the GL origin lands.
    const double zClip = m.m[14] / m.m[15];
    double x, y;
    transformCoord(inverse, 2.0 * uiPoint.x / s.width - 1.0, 1.0 - 2.0 * uiPoint.y / s.height, zClip, &x, &y);
    return GxPoint(static_cast<float>(x), static_cast<float>(y));
}

// The reverse of convertToGL for a point on the z = 0 plane: device x and y map back to the view
// with y flipped, e.g. (0, 1) becomes (W/2, 0).
GxPoint GxDirector::convertToUI(const GxPoint& glPoint) {
    const Mat4d m = currentTransform();
    const GxSize s = m_pobOpenGLView ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
    double x, y;
    transformCoord(m, glPoint.x, glPoint.y, 0.0, &x, &y);
    return GxPoint(static_cast<float>(s.width * (x * 0.5 + 0.5)), static_cast<float>(s.height * (-y * 0.5 + 0.5)));
}

// --- Teardown -------------------------------------------------------------------------------

void GxDirector::end() { m_bPurgeDirectorInNextLoop = true; }

void GxDirector::purgeCachedData() {
    // Only the bitmap-font step is taken from the table; unused textures are dropped only while a
    // view exists.
    if (void (*purge)() = g_directorPurgeSteps[kGxPurgeLabelBMFont].purge) purge();
    if (m_pobOpenGLView) GxTextureCache::sharedTextureCache()->removeUnusedTextures();
    GxFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// Unschedules and removes input first, so no callback reaches the scenes while they exit. Clears
// the scenes and labels before the caches are purged, then ends the view and releases the
// director.
void GxDirector::purgeDirector() {
    if (GxScheduler* scheduler = getScheduler()) scheduler->unscheduleAll();
    if (m_pTouchDispatcher) m_pTouchDispatcher->removeAllDelegates();
    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();
    stopAnimation();
    releaseLabel(m_pFPSLabel);
    releaseLabel(m_pSPFLabel);
    releaseLabel(m_pDrawsLabel);
    // In the table's order; the entries with no function are skipped.
    for (const GxPurgeStep& step : g_directorPurgeSteps)
        if (step.purge) step.purge();
    // Stops the frame timer, takes the GL view off the window and deletes the adapter.
    if (m_pobOpenGLView) m_pobOpenGLView->end();
    m_pobOpenGLView = nullptr;
    // The director's own release comes last; nothing here may use the object after it.
    release();
}

}  // namespace g2d
