// The base of everything in the scene tree: a 2-D transform relative to the parent, an ordered
// list of children, a tag, a z order and a visibility flag. Once per frame the running scene is
// visited: each node applies its transform to the GL model-view matrix, visits its children of
// negative z order, draws itself, visits the rest and restores the matrix.
// A node is also the usual target of actions and timers: it runs them through the director's
// action manager and scheduler, registering them paused while it is not part of the running
// scene, and resumes or pauses them when it enters or leaves it. Main thread only.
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
class GxCamera;
class GxGLProgram;
class GxGridBase;
class GxScheduler;
class GxTouch;

class GxNode : public GxObject {
public:
    // Takes (and retains) the director's scheduler and action manager.
    GxNode();
    // Actions and timers are not stopped here: while there are any, the manager and the
    // scheduler hold the node, so it cannot be destroyed. The children lose their parent and
    // are released.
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
    // cleanup removes them. Each walks the children present when it starts: children enter
    // before the node runs and exit after it has paused.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Recursive.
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

    // Children. A child goes to the end of the array and is sorted by (z order, order of
    // arrival) before the next visit; a child added to a running node enters at once. Nothing
    // checks that the child is not already in a tree.
    virtual void addChild(GxNode* child);
    virtual void addChild(GxNode* child, int zOrder);
    virtual void addChild(GxNode* child, int zOrder, int tag);
    // The first child with the tag in array order, or null.
    GxNode* getChildByTag(int tag);
    // The children in drawing order once sorted; null before the first addChild.
    virtual GxArray* getChildren() { return m_pChildren; }
    unsigned int getChildrenCount() const;
    virtual void setParent(GxNode* parent) { m_pParent = parent; }
    virtual GxNode* getParent() { return m_pParent; }
    // Removal: exit callbacks when this node runs, cleanup when asked, then the parent's array
    // releases the child, which may destroy it. Unknown children and tags are ignored.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(GxNode* child);
    virtual void removeChild(GxNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a new order of arrival and z order; it is sorted before the next visit.
    virtual void reorderChild(GxNode* child, int zOrder);
    // Stable insertion sort of the children, only when something was added or reordered.
    virtual void sortAllChildren();

    // Grid effect that captures the node's drawing while active (retained).
    virtual GxGridBase* getGrid() { return m_pGrid; }
    virtual void setGrid(GxGridBase* grid);
    virtual void* getUserData() { return m_pUserData; }
    virtual void setUserData(void* userData) { m_pUserData = userData; }
    virtual GxObject* getUserObject() { return m_pUserObject; }
    virtual void setUserObject(GxObject* userObject);
    virtual GxGLProgram* getShaderProgram() { return m_pShaderProgram; }
    virtual void setShaderProgram(GxGLProgram* shaderProgram);
    // Created on first request; owned by the node.
    virtual GxCamera* getCamera();

    // Drawing. visit applies the transform and draws the subtree in order; draw does nothing
    // here. transformAncestors applies the ancestors' transforms, the outermost first, for
    // drawing a node out of its tree.
    virtual void draw();
    virtual void visit();
    void transform();
    void transformAncestors();
    // Asks every child to update its transform; sprites refresh their quads.
    virtual void updateTransform();

    // Transforms (cached node-to-parent and its inverse; the world transform is walked up the
    // parents on every call) and conversions between node and world space.
    virtual GxAffineTransform nodeToParentTransform();
    virtual GxAffineTransform parentToNodeTransform();
    virtual GxAffineTransform nodeToWorldTransform();
    virtual GxAffineTransform worldToNodeTransform();
    GxPoint convertToNodeSpace(const GxPoint& worldPoint);
    GxPoint convertToWorldSpace(const GxPoint& nodePoint);
    // Relative to the anchor point instead of the bottom-left corner.
    GxPoint convertToNodeSpaceAR(const GxPoint& worldPoint);
    GxPoint convertToWorldSpaceAR(const GxPoint& nodePoint);
    // A node point in window coordinates (y down), through the director's current projection.
    GxPoint convertToWindowSpace(const GxPoint& nodePoint);
    // The touch's location in GL coordinates, into node space.
    GxPoint convertTouchToNodeSpace(GxTouch* touch);
    GxPoint convertTouchToNodeSpaceAR(GxTouch* touch);
    // The content rectangle in the parent's space.
    GxRect getBoundingBox();

protected:
    // Detaches a child known to be in the array: exit callbacks when running, cleanup when
    // asked, parent cleared, released by the array.
    void detachChild(GxNode* child, bool doCleanup);
    // Calls the callback on each child present when the walk starts, in array order.
    void forEachChild(void (GxNode::*callback)());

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
    GxCamera* m_pCamera;  // owned
    GxGridBase* m_pGrid;  // retained
    int m_nZOrder;
    GxArray* m_pChildren;  // retained
    GxNode* m_pParent;  // not retained
    int m_nTag;
    void* m_pUserData;
    GxObject* m_pUserObject;        // retained
    GxGLProgram* m_pShaderProgram;  // retained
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
