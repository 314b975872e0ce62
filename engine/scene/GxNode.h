// The base of everything in the scene tree. A node is the usual target of actions and timers: it
// runs them through the director's action manager and scheduler, registering them paused while
// it is not part of the running scene, and resumes or pauses them when it enters or leaves it.
// Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"
#include "engine/base/GxTimer.h"

namespace g2d {

class GxAction;
class GxActionManager;
class GxScheduler;

class GxNode : public GxObject {
public:
    // Takes (and retains) the director's scheduler and action manager.
    GxNode();
    // Actions and timers are not stopped here: while there are any, the manager and the
    // scheduler hold the node, so it cannot be destroyed.
    ~GxNode() override;

    // Null when init fails.
    static GxNode* create();
    virtual bool init();

    // The per-frame update: runs the update script handler when one is set; subclasses override it.
    void update(float dt) override;

    virtual void setPosition(const GxPoint& position);
    virtual const GxPoint& getPosition();
    // Through the point form, so that an override of it sees every change.
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();

    virtual int getTag() const { return m_nTag; }
    virtual void setTag(int tag) { m_nTag = tag; }
    virtual bool isRunning() { return m_bRunning; }

    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler();
    int getScriptHandler() const { return m_nScriptHandler; }

    // Entering the running scene resumes the node's timers and actions; leaving pauses them;
    // cleanup removes them.
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();

    virtual void setActionManager(GxActionManager* actionManager);
    virtual GxActionManager* getActionManager() { return m_pActionManager; }
    virtual void setScheduler(GxScheduler* scheduler);
    virtual GxScheduler* getScheduler() { return m_pScheduler; }

    // "<GxNode | Tag = %d>", valid until the autorelease pool drains.
    const char* description();

    // Actions, with this node as target.
    GxAction* runAction(GxAction* action);
    void stopAllActions();
    void stopAction(GxAction* action);
    void stopActionByTag(int tag);
    GxAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // Timers and the per-frame update, with this node as target.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithScriptHandler(int handler, int priority);
    void unscheduleUpdate();
    void schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay);
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void scheduleOnce(ScheduleSelector selector, float delay);
    void unschedule(ScheduleSelector selector);
    // Timers and the per-frame update.
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

protected:
    GxPoint m_obPosition;
    int m_nTag;
    GxScheduler* m_pScheduler;
    GxActionManager* m_pActionManager;
    bool m_bRunning;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    int m_eScriptType;
};

}  // namespace g2d
