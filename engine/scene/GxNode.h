// The base of everything in the scene tree. A node is the usual target of actions and timers: it
// runs them through the director's action manager and scheduler, registering them paused while
// it is not part of the running scene, and resumes or pauses them when it enters or leaves it.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxAffineTransform.h"
#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"
#include "engine/base/GxTimer.h"

namespace g2d {

class GxAction;
class GxActionManager;
class GxArray;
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

    // Sibling order: lower draws earlier, negative before the parent. setZOrder also asks the
    // parent to re-sort; setZOrderValue only stores.
    virtual void setZOrder(int zOrder);
    virtual void setZOrderValue(int zOrder);
    virtual int getZOrder();
    // Depth written into the GL transform; no effect on the order of siblings.
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();
    virtual void setScaleX(float scaleX);
    virtual float getScaleX();
    virtual void setScaleY(float scaleY);
    virtual float getScaleY();
    // Both scales; getScale reads scale X.
    virtual void setScale(float scale);
    virtual float getScale();

    virtual void setPosition(const GxPoint& position);
    virtual const GxPoint& getPosition();
    // Through the point form, so that an override of it sees every change.
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();
    virtual void setSkewX(float skewX);
    virtual float getSkewX();
    virtual void setSkewY(float skewY);
    virtual float getSkewY();
    // Normalised: (0, 0) bottom left, (1, 1) top right. A point within the float epsilon of
    // the stored one changes nothing, so repeated calls keep the cached transform.
    virtual void setAnchorPoint(const GxPoint& point);
    virtual const GxPoint& getAnchorPoint();
    // Anchor point times content size.
    virtual const GxPoint& getAnchorPointInPoints();
    virtual void setContentSize(const GxSize& size);
    virtual const GxSize& getContentSize();
    // Invisible nodes are not visited, nor are their children.
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    // Degrees, clockwise on screen. setRotation sets X and Y; getRotation reads X.
    virtual void setRotation(float rotation);
    virtual float getRotation();
    virtual void setRotationX(float rotationX);
    virtual float getRotationX();
    virtual void setRotationY(float rotationY);
    virtual float getRotationY();
    // Tie-break between siblings of equal z order.
    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival();
    virtual void setGLServerState(int glServerState);
    virtual int getGLServerState();
    // When set, the position is that of the bottom-left corner instead of the anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();
    // Concatenated after the node's own transform at the next recomputation.
    void setAdditionalTransform(const GxAffineTransform& additionalTransform);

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

    // The children in drawing order once sorted; null before the first addChild.
    virtual GxArray* getChildren() { return m_pChildren; }
    virtual void setParent(GxNode* parent) { m_pParent = parent; }
    virtual GxNode* getParent() { return m_pParent; }
    // Gives the child a new order of arrival and z order; it is sorted before the next visit.
    virtual void reorderChild(GxNode* child, int zOrder);

protected:
    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    GxPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    GxPoint m_obAnchorPointInPoints;
    GxPoint m_obAnchorPoint;
    GxSize m_obContentSize;
    GxAffineTransform m_sAdditionalTransform;
    GxAffineTransform m_sTransform;
    GxAffineTransform m_sInverse;
    int m_nZOrder;
    GxArray* m_pChildren;  // retained
    GxNode* m_pParent;  // not retained
    int m_nTag;
    GxScheduler* m_pScheduler;
    GxActionManager* m_pActionManager;
    int m_glServerState;
    unsigned int m_uOrderOfArrival;
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    bool m_bAdditionalTransformDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    int m_eScriptType;
};

// Each addChild and reorderChild hands out the current value and increments it; wraps at 2^32.
extern unsigned int g_globalOrderOfArrival;

}  // namespace g2d
