// The director: the one object that runs the engine. It owns the scheduler, the action manager,
// the input dispatchers and the scene stack, knows the window, the frame count and the projection,
// and is reached everywhere through sharedDirector. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"
#include "engine/base/GxTime.h"
#include "engine/base/TypeInfo.h"

namespace g2d {

class GxAccelerometer;
class GxActionManager;
class GxArray;
class GxEGLView;
class GxEGLViewProtocol;
class GxKeyboardDispatcher;
class GxKeypadDispatcher;
class GxNode;
class GxScene;
class GxScheduler;
class GxTouchDispatcher;

// A 32-bit kind: other values are stored as given.
enum GxDirectorProjection : int32_t {
    kGxDirectorProjection2D = 0,
    kGxDirectorProjection3D = 1,
    kGxDirectorProjectionCustom = 2,
};

// Applies the custom projection; nothing in the program installs one.
class GxProjectionDelegate {
public:
    virtual ~GxProjectionDelegate() {}
    virtual void applyProjection() = 0;
};

// The wall clock the director measures frames with: GxTime::getTimeOfDay unless a test or the
// front-end test harness installs its own, to drive frames with chosen deltas.
typedef int (*GxDirectorClock)(GxTimeValue* tp, void* tzp);

// Makes and updates the statistics labels (text labels in the font named, at the size given):
// the engine's text label unless a test installs its own maker; with a null maker no statistics
// labels exist and the statistics are skipped.
struct GxStatsLabelMaker {
    GxNode* (*create)(const char* text, const char* fontName, float fontSize);  // autoreleased or null
    void (*setString)(GxNode* label, const char* text);
};

// One step of the purge of the engine's shared state (see purgeDirector).
struct GxPurgeStep {
    const char* name;
    void (*purge)();  // null: nothing to purge
};

// The purge steps, in the order they run; the GL state cache comes last. A table rather than calls
// so that a test can record the order.
enum GxPurgeStepIndex {
    kGxPurgeLabelBMFont = 0,
    kGxPurgeDrawPrimitives,
    kGxPurgeAnimationCache,
    kGxPurgeSpriteFrameCache,
    kGxPurgeTextureCache,
    kGxPurgeShaderCache,
    kGxPurgeFileUtils,
    kGxPurgeConfiguration,
    kGxPurgeUserDefault,
    kGxPurgeNotificationCenter,
    kGxPurgeGLState,
    kGxPurgeStepCount,
};
extern GxPurgeStep g_directorPurgeSteps[kGxPurgeStepCount];

class GxDirector : public GxObject, public TypeInfo {
public:
    // The statistics text buffer, terminator included.
    static const int kStatsTextSize = 10;

    // Creates the director (a GxDisplayLinkDirector) on first use; never null.
    static GxDirector* sharedDirector();

    GxDirector();
    ~GxDirector() override;
    // Sets the fields, creates the owned services (the scheduler, then the action manager, which
    // it registers for per-frame update at the lowest priority, then the dispatchers and the
    // accelerometer) and pushes an autorelease pool. Always true.
    virtual bool init();
    // Hash of the class's type name, computed once.
    uint32_t getClassTypeInfo() override;

    // The animation operations belong to the concrete director; these do only the bookkeeping.
    virtual void setAnimationInterval(double interval) { m_dAnimationInterval = interval; }
    virtual void stopAnimation() {}
    virtual void startAnimation() {}
    virtual void mainLoop() {}

    // Setters of the reference-counted services retain the new one and release the old one.
    virtual GxScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(GxScheduler* scheduler);
    virtual GxActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(GxActionManager* actionManager);
    virtual GxTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
    virtual void setTouchDispatcher(GxTouchDispatcher* touchDispatcher);
    virtual GxKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
    virtual void setKeypadDispatcher(GxKeypadDispatcher* keypadDispatcher);
    virtual GxKeyboardDispatcher* getKeyboardDispatcher() { return m_pKeyboardDispatcher; }
    virtual void setKeyboardDispatcher(GxKeyboardDispatcher* keyboardDispatcher);
    // The director owns the accelerometer outright: a new one replaces (deletes) the old one.
    virtual GxAccelerometer* getAccelerometer() { return m_pAccelerometer; }
    virtual void setAccelerometer(GxAccelerometer* accelerometer);
    virtual float getDeltaTime() { return m_fDeltaTime; }

    // Sets purge requested: the next main loop tears the engine down instead of drawing.
    void end();
    // Called by the main loop only: exits the running scene, empties the stack, purges the shared
    // engine state, ends the view adapter and releases the director, which destroys it.
    void purgeDirector();
    // Low memory: bitmap-font configurations, unused textures (with a view), file path cache.
    void purgeCachedData();

    // One frame: delta time, scheduler update unless paused, clear, the pending scene switch,
    // visit, statistics, present.
    void drawScene();
    // Frames go on at 0.25 s without scheduler updates; resume restores the interval saved here.
    void pause();
    void resume();
    bool isPaused() const { return m_bPaused; }

    // Scene switches take effect at the next drawn frame (before the visit when asked during the
    // scheduler update).
    void runWithScene(GxScene* scene);
    void pushScene(GxScene* scene);
    // On an empty stack the scene is pushed, as runWithScene does.
    void replaceScene(GxScene* scene);
    // Popping the last scene ends the director; with none on the stack nothing happens.
    void popScene();
    void popToRootScene();

    // Owns the view adapter: a different one deletes the previous. Takes the window size from its
    // design resolution and makes the touch dispatcher its touch delegate.
    void setOpenGLView(GxEGLView* view);
    // View point (y down, design points) to GL point and back, through the current matrices.
    GxPoint convertToGL(const GxPoint& uiPoint);
    GxPoint convertToUI(const GxPoint& glPoint);

    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }

    // Process-wide, kept across directors; null restores GxTime::getTimeOfDay.
    static void setClock(GxDirectorClock clock);
    static GxDirectorClock getClock();
    // Process-wide; a maker with no create function makes no labels.
    static void setStatsLabelMaker(const GxStatsLabelMaker& maker);

    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    // In points.
    GxSize getWinSize() const { return m_obWinSizeInPoints; }
    GxSize getWinSizeInPixels() const;

    uint32_t getTotalFrames() const { return m_uTotalFrames; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { m_bNextDeltaTimeZero = nextDeltaTimeZero; }
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }
    GxScene* getRunningScene() const { return m_pRunningScene; }
    // The top of the scene stack: the scene the latest switch asked for (null when empty).
    GxScene* getTopScene() const;
    GxEGLView* getOpenGLView() const { return m_pobOpenGLView; }

    GxNode* getNotificationNode() const { return m_pNotificationNode; }
    // Takes the new node's reference before dropping the old one's, so setting the same node is safe.
    void setNotificationNode(GxNode* node);
    GxProjectionDelegate* getProjectionDelegate() const { return m_pProjectionDelegate; }
    void setProjectionDelegate(GxProjectionDelegate* delegate) { m_pProjectionDelegate = delegate; }

    GxDirectorProjection getProjection() const { return m_eProjection; }
    void setProjection(GxDirectorProjection projection);
    // The whole window; nothing without a GL view.
    void setViewport();
    float getZEye() const;
    // Blending on, depth test off, the stored projection again, clear colour opaque black.
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    // (Re)makes the statistics labels for the window size: font size from the shorter side, a
    // column at the bottom left of the visible part.
    void createStatsLabel();

    // The view adapter's visible part of the design space; zero without a GL view.
    GxSize getVisibleSize() const;
    GxPoint getVisibleOrigin() const;

protected:
    void calculateDeltaTime();
    void setNextScene();
    void showStats();
    void calculateSecondsPerFrame();
    // now - last update in float seconds.
    float secondsSinceLastUpdate(const GxTimeValue& now) const;
    static void readClock(GxTimeValue* now);

    GxScheduler* m_pScheduler;
    GxActionManager* m_pActionManager;
    GxTouchDispatcher* m_pTouchDispatcher;
    GxKeypadDispatcher* m_pKeypadDispatcher;
    GxKeyboardDispatcher* m_pKeyboardDispatcher;
    GxAccelerometer* m_pAccelerometer;
    float m_fDeltaTime;
    bool m_bPurgeDirectorInNextLoop;
    GxEGLView* m_pobOpenGLView;
    double m_dAnimationInterval;
    double m_dOldAnimationInterval;
    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    GxNode* m_pFPSLabel;
    GxNode* m_pSPFLabel;
    GxNode* m_pDrawsLabel;
    bool m_bPaused;
    uint32_t m_uTotalFrames;
    uint32_t m_uFrames;
    float m_fSecondsPerFrame;
    GxScene* m_pRunningScene;
    GxScene* m_pNextScene;  // held by the scene stack
    bool m_bSendCleanupToScene;
    GxArray* m_pobScenesStack;
    GxTimeValue* m_pLastUpdate;
    bool m_bNextDeltaTimeZero;
    GxDirectorProjection m_eProjection;
    GxSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    char* m_pszFPS;  // kStatsTextSize characters
    GxNode* m_pNotificationNode;
    GxProjectionDelegate* m_pProjectionDelegate;

    // The view adapter writes the window size itself.
    friend class GxEGLViewProtocol;
    friend struct GxDirectorTestAccess;
};

// Draw calls of the current frame; every draw adds 1.
extern uint32_t g_drawCallCount;

}  // namespace g2d
