// The director: the one object that knows the window, the frame count and the projection. The
// scene graph adds its scenes, scheduler and main loop here; the renderer reads only the values
// below. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxEGLViewProtocol;
class GxScheduler;
class GxActionManager;

enum GxDirectorProjection {
    kGxDirectorProjection2D = 0,
    kGxDirectorProjection3D = 1,
    kGxDirectorProjectionCustom = 2,
};

class GxDirector : public GxObject {
public:
    static GxDirector* sharedDirector();

    GxDirector();
    ~GxDirector() override;
    bool init();

    virtual GxScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(GxScheduler* scheduler);
    virtual GxActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(GxActionManager* actionManager);

    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    // In points.
    GxSize getWinSize() const { return m_obWinSizeInPoints; }
    GxSize getWinSizeInPixels() const;

    uint32_t getTotalFrames() const { return m_uTotalFrames; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    void setAnimationInterval(double interval) { m_dAnimationInterval = interval; }

    GxDirectorProjection getProjection() const { return m_eProjection; }
    void setProjection(GxDirectorProjection projection);
    // The whole window; nothing without a GL view.
    void setViewport();
    float getZEye() const;

protected:
    GxScheduler* m_pScheduler;
    GxActionManager* m_pActionManager;
    GxSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    uint32_t m_uTotalFrames;
    double m_dAnimationInterval;
    GxDirectorProjection m_eProjection;

    // The view adapter writes the window size itself.
    friend class GxEGLViewProtocol;
    friend struct GxDirectorTestAccess;
};

// Draw calls of the current frame; every draw adds 1.
extern uint32_t g_drawCallCount;

}  // namespace g2d
