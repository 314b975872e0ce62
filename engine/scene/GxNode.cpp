/*
 * Implements the scene-graph node. A node holds position, scale, rotation, skew, anchor and
 * content size, and builds from them an affine transform to its parent, cached behind dirty flags
 * together with its inverse. Children live in a lazily created array that is sorted only when a
 * visit finds it marked dirty, by z order and then by a global order-of-arrival stamp; a visit
 * draws the negative-z children, then the node itself, then the rest. Lifecycle calls (onEnter,
 * onExit, the transition pair, cleanup) walk the subtree and pause or resume the node's work in
 * the scheduler and action manager, which are retained from the director at construction and used
 * by every scheduling and action method.
 */
#include "engine/scene/GxNode.h"

#include <cmath>

#include "engine/actions/GxAction.h"
#include "engine/actions/GxActionManager.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxScriptSupport.h"
#include "engine/base/GxString.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxTouch.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxCamera.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

// Stamp source for addChild and reorderChild: each takes the next value, so among children of
// equal z order the one added or reordered later sorts after the others.
unsigned int g_globalOrderOfArrival = 1;

namespace {
// Does nothing when no script engine is present.
void runScriptNodeEvent(GxNode* node, int event)
{
    if (GxScriptEngineProtocol* engine = scriptEngine())
        engine->runNodeEvent(node, event);
}

// Single precision, like every transform of the node.
const float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
}  // namespace

GxNode::GxNode()
    : m_fRotationX(0.0f),
      m_fRotationY(0.0f),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_fVertexZ(0.0f),
      m_obPosition(0.0f, 0.0f),
      m_fSkewX(0.0f),
      m_fSkewY(0.0f),
      m_obAnchorPointInPoints(0.0f, 0.0f),
      m_obAnchorPoint(0.0f, 0.0f),
      m_obContentSize(0.0f, 0.0f),
      m_sAdditionalTransform(GxAffineTransformMakeIdentity()),
      m_sTransform(GxAffineTransformMakeIdentity()),
      m_sInverse(GxAffineTransformMakeIdentity()),
      m_pCamera(nullptr),
      m_pGrid(nullptr),
      m_nZOrder(0),
      m_pChildren(nullptr),
      m_pParent(nullptr),
      m_nTag(-1),
      m_pUserData(nullptr),
      m_pUserObject(nullptr),
      m_pShaderProgram(nullptr),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_glServerState(0),
      m_uOrderOfArrival(0),
      m_bRunning(false),
      m_bTransformDirty(true),
      m_bInverseDirty(true),
      m_bAdditionalTransformDirty(false),
      m_bVisible(true),
      m_bIgnoreAnchorPointForPosition(false),
      m_bReorderChildDirty(false),
      m_nScriptHandler(0),
      m_nUpdateScriptHandler(0),
      m_eScriptType(kGxScriptTypeNone)
{
    // Both are retained here and released in the destructor; every action and scheduling method
    // below goes through these two pointers.
    GxDirector* director = GxDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    m_pActionManager->retain();
    m_pScheduler = director->getScheduler();
    m_pScheduler->retain();
    if (GxScriptEngineProtocol* engine = scriptEngine())
        m_eScriptType = engine->getScriptType();
}

GxNode::~GxNode()
{
    unregisterScriptHandler();
    if (m_nUpdateScriptHandler) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(m_nUpdateScriptHandler);
    }
    if (m_pActionManager)
        m_pActionManager->release();
    if (m_pScheduler)
        m_pScheduler->release();
    if (m_pCamera)
        m_pCamera->release();
    if (m_pGrid)
        m_pGrid->release();
    if (m_pShaderProgram)
        m_pShaderProgram->release();
    if (m_pUserObject)
        m_pUserObject->release();
    if (m_pChildren) {
        // Children still referenced elsewhere are left with a null parent rather than one pointing
        // at this node.
        for (uint32_t i = 0; i < m_pChildren->count(); ++i)
            static_cast<GxNode*>(m_pChildren->objectAtIndex(i))->setParent(nullptr);
        m_pChildren->release();
    }
}

// Two-phase creation: an init failure deletes the node and returns null, while success returns it
// autoreleased.
GxNode* GxNode::create()
{
    GxNode* node = new GxNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool GxNode::init()
{
    return true;
}

// The base update only forwards to a script handler set by scheduleUpdateWithScriptHandler; with
// none set it does nothing.
void GxNode::update(float dt)
{
    if (m_nUpdateScriptHandler) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runScheduledHandler(m_nUpdateScriptHandler, dt, this);
    }
}

void GxNode::setZOrder(int zOrder)
{
    // Without a parent only the stored value changes; with one, reorderChild also gives the node a
    // new arrival stamp and marks the parent's children for sorting.
    setZOrderValue(zOrder);
    if (m_pParent)
        m_pParent->reorderChild(this, zOrder);
}

void GxNode::setZOrderValue(int zOrder)
{
    // Stores the value alone and marks nothing for sorting; addChild and reorderChild call it and
    // mark the parent themselves.
    m_nZOrder = zOrder;
}

int GxNode::getZOrder()
{
    return m_nZOrder;
}

void GxNode::setVertexZ(float vertexZ)
{
    m_fVertexZ = vertexZ;  // read at every transform, so nothing to invalidate
}

float GxNode::getVertexZ()
{
    return m_fVertexZ;
}

void GxNode::setScaleX(float scaleX)
{
    // Each transform setter marks both the cached transform and its inverse dirty; nothing is
    // computed until nodeToParentTransform or parentToNodeTransform is asked for.
    m_fScaleX = scaleX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getScaleX()
{
    return m_fScaleX;
}

void GxNode::setScaleY(float scaleY)
{
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getScaleY()
{
    return m_fScaleY;
}

void GxNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getScale()
{
    // Reports scale X only, so after different setScaleX and setScaleY values it does not reflect
    // Y.
    return m_fScaleX;
}

void GxNode::setPosition(const GxPoint& position)
{
    m_obPosition = position;
    m_bTransformDirty = m_bInverseDirty = true;
}

const GxPoint& GxNode::getPosition()
{
    return m_obPosition;
}

void GxNode::setPosition(float x, float y)
{
    setPosition(GxPoint(x, y));
}

void GxNode::getPosition(float* x, float* y)
{
    *x = m_obPosition.x;
    *y = m_obPosition.y;
}

void GxNode::setPositionX(float x)
{
    setPosition(GxPoint(x, m_obPosition.y));
}

float GxNode::getPositionX()
{
    return m_obPosition.x;
}

void GxNode::setPositionY(float y)
{
    setPosition(GxPoint(m_obPosition.x, y));
}

float GxNode::getPositionY()
{
    return m_obPosition.y;
}

void GxNode::setSkewX(float skewX)
{
    m_fSkewX = skewX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getSkewX()
{
    return m_fSkewX;
}

void GxNode::setSkewY(float skewY)
{
    m_fSkewY = skewY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getSkewY()
{
    return m_fSkewY;
}

void GxNode::setAnchorPoint(const GxPoint& point)
{
    // An unchanged anchor returns early and keeps the caches. Anchor in points is content size
    // times anchor: size 100 by 50 with anchor (0.5, 0.5) gives (50, 25).
    if (point.equals(m_obAnchorPoint))
        return;
    m_obAnchorPoint = point;
    m_obAnchorPointInPoints =
        GxPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}

const GxPoint& GxNode::getAnchorPoint()
{
    return m_obAnchorPoint;
}

const GxPoint& GxNode::getAnchorPointInPoints()
{
    return m_obAnchorPointInPoints;
}

void GxNode::setContentSize(const GxSize& size)
{
    // Same early return and the same anchor-in-points product as setAnchorPoint, since a change to
    // either input changes that product.
    if (size.equals(m_obContentSize))
        return;
    m_obContentSize = size;
    m_obAnchorPointInPoints =
        GxPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}

const GxSize& GxNode::getContentSize()
{
    return m_obContentSize;
}

void GxNode::setVisible(bool visible)
{
    m_bVisible = visible;
}

bool GxNode::isVisible()
{
    return m_bVisible;
}

void GxNode::setRotation(float rotation)
{
    m_fRotationX = m_fRotationY = rotation;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getRotation()
{
    // Returns rotation X; when setRotationX and setRotationY differ, Y is not reported.
    return m_fRotationX;
}

void GxNode::setRotationX(float rotationX)
{
    m_fRotationX = rotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getRotationX()
{
    return m_fRotationX;
}

void GxNode::setRotationY(float rotationY)
{
    m_fRotationY = rotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float GxNode::getRotationY()
{
    return m_fRotationY;
}

void GxNode::setOrderOfArrival(unsigned int orderOfArrival)
{
    m_uOrderOfArrival = orderOfArrival;
}

unsigned int GxNode::getOrderOfArrival()
{
    return m_uOrderOfArrival;
}

void GxNode::setGLServerState(int glServerState)
{
    m_glServerState = glServerState;
}

int GxNode::getGLServerState()
{
    return m_glServerState;
}

void GxNode::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == m_bIgnoreAnchorPointForPosition)
        return;
    m_bIgnoreAnchorPointForPosition = ignore;
    m_bTransformDirty = m_bInverseDirty = true;
}

bool GxNode::isIgnoreAnchorPointForPosition()
{
    return m_bIgnoreAnchorPointForPosition;
}

void GxNode::setAdditionalTransform(const GxAffineTransform& additionalTransform)
{
    // Marks the forward transform for recomputation and flags that recomputation to concatenate
    // this transform after the node's own.
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = true;
    m_bAdditionalTransformDirty = true;
}

void GxNode::addChild(GxNode* child)
{
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void GxNode::addChild(GxNode* child, int zOrder)
{
    addChild(child, zOrder, child->m_nTag);
}

void GxNode::addChild(GxNode* child, int zOrder, int tag)
{
    // The array is made when the first child arrives, with room for four, and stays retained until
    // the destructor.
    if (!m_pChildren) {
        m_pChildren = GxArray::createWithCapacity(4);
        m_pChildren->retain();
    }
    // Sorting is deferred to the next visit, through sortAllChildren.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->setZOrderValue(zOrder);
    child->m_nTag = tag;
    child->setParent(this);
    child->setOrderOfArrival(g_globalOrderOfArrival++);
    // A child added to a running node receives both enter callbacks at once; otherwise its onEnter
    // comes when this node's own onEnter walks the children.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

GxNode* GxNode::getChildByTag(int tag)
{
    // Linear scan in array order: with duplicate tags the first match wins, and no array or no
    // match gives null.
    if (!m_pChildren)
        return nullptr;
    for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
        GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
        if (child->m_nTag == tag)
            return child;
    }
    return nullptr;
}

unsigned int GxNode::getChildrenCount() const
{
    return m_pChildren ? m_pChildren->count() : 0;
}

void GxNode::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void GxNode::removeFromParentAndCleanup(bool cleanup)
{
    if (m_pParent)
        m_pParent->removeChild(this, cleanup);
}

void GxNode::removeChild(GxNode* child)
{
    removeChild(child, true);
}

void GxNode::removeChild(GxNode* child, bool cleanup)
{
    // A node that is not among the children is ignored.
    if (!m_pChildren || !m_pChildren->containsObject(child))
        return;
    detachChild(child, cleanup);
}

void GxNode::removeChildByTag(int tag)
{
    removeChildByTag(tag, true);
}

void GxNode::removeChildByTag(int tag, bool cleanup)
{
    // Only the first child with that tag is removed.
    if (GxNode* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void GxNode::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void GxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren || m_pChildren->count() == 0)
        return;
    // The callbacks run while the array still holds every child; each child is held during
    // its own, in case they change the array.
    for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
        GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
        child->retain();
        // Exit callbacks run only when this node is running, in the same order as in detachChild:
        // transition start, then exit.
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
        child->release();
    }
    m_pChildren->removeAllObjects();
}

void GxNode::detachChild(GxNode* child, bool doCleanup)
{
    // Order: exit callbacks, optional cleanup, parent cleared, and removal from the array last, so
    // the callbacks still see the child attached.
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
    m_pChildren->removeObject(child);
}

void GxNode::reorderChild(GxNode* child, int zOrder)
{
    // The child is not moved here; its fresh arrival stamp decides its position at the next sort.
    // With children A (z 0, stamp 3) and B (z 0, stamp 5), reorderChild(A, 0) gives A a higher
    // stamp, so it sorts after B.
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(g_globalOrderOfArrival++);
    child->setZOrderValue(zOrder);
}

void GxNode::sortAllChildren()
{
    if (!m_bReorderChildDirty)
        return;
    // A reorder marks a node that has no children array yet; there is nothing to sort.
    if (!m_pChildren) {
        m_bReorderChildDirty = false;
        return;
    }
    // Insertion sort by (z order, order of arrival): cheap on the nearly sorted arrays left by
    // one addition or reorder, and stable.
    GxObject** elements = m_pChildren->data()->elements;
    const uint32_t count = m_pChildren->count();
    // Sorts the array's storage in place, so nothing is reallocated. Trace with z orders 1, -1, 0:
    // first -1 moves past 1, giving -1, 1, 0; then 0 moves past 1 and stops at -1, giving -1, 0,
    // 1.
    for (uint32_t i = 1; i < count; ++i) {
        GxNode* moving = static_cast<GxNode*>(elements[i]);
        uint32_t j = i;
        while (j > 0) {
            GxNode* before = static_cast<GxNode*>(elements[j - 1]);
            const bool smaller = moving->m_nZOrder < before->m_nZOrder ||
                                 (moving->m_nZOrder == before->m_nZOrder &&
                                  moving->m_uOrderOfArrival < before->m_uOrderOfArrival);
            if (!smaller)
                break;
            elements[j] = before;
            --j;
        }
        elements[j] = moving;
    }
    m_bReorderChildDirty = false;
}

void GxNode::setGrid(GxGridBase* grid)
{
    // The new object is retained before the old one is released, so passing the current object
    // again does not free it; null clears the slot.
    if (grid)
        grid->retain();
    if (m_pGrid)
        m_pGrid->release();
    m_pGrid = grid;
}

void GxNode::setUserObject(GxObject* userObject)
{
    if (userObject)
        userObject->retain();
    if (m_pUserObject)
        m_pUserObject->release();
    m_pUserObject = userObject;
}

void GxNode::setShaderProgram(GxGLProgram* shaderProgram)
{
    if (shaderProgram)
        shaderProgram->retain();
    if (m_pShaderProgram)
        m_pShaderProgram->release();
    m_pShaderProgram = shaderProgram;
}

GxCamera* GxNode::getCamera()
{
    // Made on the first request and released in the destructor; a node that never asks has no
    // camera, and transform skips it.
    if (!m_pCamera)
        m_pCamera = new GxCamera();
    return m_pCamera;
}

void GxNode::draw()
{
}

void GxNode::visit()
{
    // An invisible node skips its whole subtree, children included.
    if (!m_bVisible)
        return;
    mxGLPushMatrix();
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive)
        m_pGrid->beforeDraw();
    transform();
    if (m_pChildren && m_pChildren->count() > 0) {
        sortAllChildren();
        // Each child is held during its visit, in case the visit removes it.
        uint32_t i = 0;
        // Relies on the sorted order, with negative-z children first so they are drawn before this
        // node. With z orders -2, -1, 0, 3, the first loop visits -2 and -1, draw runs, and the
        // second loop visits 0 and 3.
        for (; i < m_pChildren->count(); ++i) {
            GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
            if (child->m_nZOrder >= 0)
                break;
            child->retain();
            child->visit();
            child->release();
        }
        draw();
        for (; i < m_pChildren->count(); ++i) {
            GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
            child->retain();
            child->visit();
            child->release();
        }
    } else {
        draw();
    }
    // Drawn once: from now on only later additions and reorders sort behind it.
    m_uOrderOfArrival = 0;
    if (gridActive)
        m_pGrid->afterDraw(this);
    mxGLPopMatrix();
}

void GxNode::transform()
{
    mxMat4 transform4x4;
    // The affine transform becomes a 4x4 GL matrix; element 14, the z translation in column-major
    // order, receives the vertex Z.
    affineToGLMatrix(nodeToParentTransform(), transform4x4.mat);
    transform4x4.mat[14] = m_fVertexZ;
    mxGLMultMatrix(&transform4x4);

    // A grid applies the camera itself, around its off-screen drawing.
    if (m_pCamera && !(m_pGrid && m_pGrid->isActive())) {
        // The camera is placed around the anchor: move to it, locate, move back. The moves are
        // skipped when the anchor is at the origin.
        const bool translate = !m_obAnchorPointInPoints.equals(GxPointZero);
        if (translate)
            mxGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0.0f);
        m_pCamera->locate();
        if (translate)
            mxGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0.0f);
    }
}

void GxNode::transformAncestors()
{
    // Recursion comes first, so the root's transform is applied first and the parent's last,
    // rebuilding the chain above this node.
    if (m_pParent) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void GxNode::updateTransform()
{
    // The base node only passes the call on to its children.
    forEachChild(&GxNode::updateTransform);
}

GxAffineTransform GxNode::nodeToParentTransform()
{
    // Recomputed only when dirty. Example without rotation or skew: position (10, 20), anchor in
    // points (5, 5) and scale 2 give translation (10 - 10, 20 - 10) = (0, 10) and matrix (2, 0, 0,
    // 2, 0, 10), which maps the anchor (5, 5) back to (10, 20).
    if (m_bTransformDirty) {
        float x = m_obPosition.x;
        float y = m_obPosition.y;
        const float ax = m_obAnchorPointInPoints.x;
        const float ay = m_obAnchorPointInPoints.y;
        // With scale 1 and no rotation, this cancels the offset subtracted below, so position (10,
        // 20) places the node's origin at (10, 20).
        if (m_bIgnoreAnchorPointForPosition) {
            x += ax;
            y += ay;
        }

        float cosX = 1.0f, sinX = 0.0f, cosY = 1.0f, sinY = 0.0f;
        // Degrees are negated before conversion; without rotation the identity values above are
        // kept and no trigonometry is called.
        if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
            const float radiansX = -m_fRotationX * kDegreesToRadians;
            const float radiansY = -m_fRotationY * kDegreesToRadians;
            cosX = std::cos(radiansX);
            sinX = std::sin(radiansX);
            cosY = std::cos(radiansY);
            sinY = std::sin(radiansY);
        }

        const bool needsSkew = m_fSkewX != 0.0f || m_fSkewY != 0.0f;
        const bool anchorAtOrigin = m_obAnchorPointInPoints.equals(GxPointZero);
        // Without skew the anchor offset folds into the translation; with skew it is applied
        // after the skew below.
        if (!needsSkew && !anchorAtOrigin) {
            x += cosY * -ax * m_fScaleX + -sinX * -ay * m_fScaleY;
            y += sinY * -ax * m_fScaleX + cosX * -ay * m_fScaleY;
        }

        m_sTransform = GxAffineTransformMake(cosY * m_fScaleX, sinY * m_fScaleX, -sinX * m_fScaleY,
                                             cosX * m_fScaleY, x, y);

        if (needsSkew) {
            // Skew uses the tangents of the skew angles as the off-diagonal terms; the anchor
            // offset is then applied as a translation of the combined transform.
            const GxAffineTransform skew =
                GxAffineTransformMake(1.0f, std::tan(m_fSkewY * kDegreesToRadians),
                                      std::tan(m_fSkewX * kDegreesToRadians), 1.0f, 0.0f, 0.0f);
            m_sTransform = GxAffineTransformConcat(skew, m_sTransform);
            if (!anchorAtOrigin)
                m_sTransform = GxAffineTransformTranslate(m_sTransform, -ax, -ay);
        }

        if (m_bAdditionalTransformDirty) {
            m_sTransform = GxAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
            m_bAdditionalTransformDirty = false;
        }
        m_bTransformDirty = false;
    }
    return m_sTransform;
}

GxAffineTransform GxNode::parentToNodeTransform()
{
    if (m_bInverseDirty) {
        // Built from nodeToParentTransform, which also refreshes the forward cache if it was
        // dirty.
        m_sInverse = GxAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

GxAffineTransform GxNode::nodeToWorldTransform()
{
    // Not cached: each call walks all ancestors and concatenates their parent transforms onto this
    // one.
    GxAffineTransform t = nodeToParentTransform();
    for (GxNode* p = getParent(); p; p = p->getParent())
        t = GxAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

GxAffineTransform GxNode::worldToNodeTransform()
{
    // Inverts a freshly built world transform on every call.
    return GxAffineTransformInvert(nodeToWorldTransform());
}

GxPoint GxNode::convertToNodeSpace(const GxPoint& worldPoint)
{
    return GxPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

GxPoint GxNode::convertToWorldSpace(const GxPoint& nodePoint)
{
    return GxPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

GxPoint GxNode::convertToNodeSpaceAR(const GxPoint& worldPoint)
{
    // Anchor-relative: with anchor in points (50, 25), a node-space result of (60, 30) becomes
    // (10, 5).
    const GxPoint nodePoint = convertToNodeSpace(worldPoint);
    return GxPoint(nodePoint.x - m_obAnchorPointInPoints.x, nodePoint.y - m_obAnchorPointInPoints.y);
}

GxPoint GxNode::convertToWorldSpaceAR(const GxPoint& nodePoint)
{
    // The reverse of the above: the anchor offset is added back before going to world space.
    return convertToWorldSpace(
        GxPoint(nodePoint.x + m_obAnchorPointInPoints.x, nodePoint.y + m_obAnchorPointInPoints.y));
}

GxPoint GxNode::convertToWindowSpace(const GxPoint& nodePoint)
{
    return GxDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

GxPoint GxNode::convertTouchToNodeSpace(GxTouch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

GxPoint GxNode::convertTouchToNodeSpaceAR(GxTouch* touch)
{
    return convertToNodeSpaceAR(touch->getLocation());
}

GxRect GxNode::getBoundingBox()
{
    // The content rectangle from the origin, carried into the parent's space by this node's
    // transform.
    const GxRect rect(0.0f, 0.0f, m_obContentSize.width, m_obContentSize.height);
    return GxRectApplyAffineTransform(rect, nodeToParentTransform());
}

void GxNode::registerScriptHandler(int handler)
{
    // Any previous handler is removed from the script engine before it is replaced.
    unregisterScriptHandler();
    m_nScriptHandler = handler;
}

void GxNode::unregisterScriptHandler()
{
    if (m_nScriptHandler) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(m_nScriptHandler);
        m_nScriptHandler = 0;
    }
}

void GxNode::onEnter()
{
    // Children enter first, then this node's scheduled work and actions resume and it is marked
    // running. onExit runs in the opposite order, handling this node before its children.
    forEachChild(&GxNode::onEnter);
    resumeSchedulerAndActions();
    m_bRunning = true;
    if (m_eScriptType != kGxScriptTypeNone)
        runScriptNodeEvent(this, kGxNodeOnEnter);
}

void GxNode::onEnterTransitionDidFinish()
{
    forEachChild(&GxNode::onEnterTransitionDidFinish);
    // The transition events reach scripts only for kGxScriptTypeDropsObjects, while enter, exit
    // and cleanup reach any script type other than none.
    if (m_eScriptType == kGxScriptTypeDropsObjects)
        runScriptNodeEvent(this, kGxNodeOnEnterTransitionDidFinish);
}

void GxNode::onExitTransitionDidStart()
{
    forEachChild(&GxNode::onExitTransitionDidStart);
    if (m_eScriptType == kGxScriptTypeDropsObjects)
        runScriptNodeEvent(this, kGxNodeOnExitTransitionDidStart);
}

void GxNode::onExit()
{
    pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_eScriptType != kGxScriptTypeNone)
        runScriptNodeEvent(this, kGxNodeOnExit);
    forEachChild(&GxNode::onExit);
}

void GxNode::cleanup()
{
    // The node's actions and scheduled selectors are removed, not paused, before the children are
    // cleaned up.
    stopAllActions();
    unscheduleAllSelectors();
    if (m_eScriptType != kGxScriptTypeNone)
        runScriptNodeEvent(this, kGxNodeOnCleanup);
    forEachChild(&GxNode::cleanup);
}

void GxNode::forEachChild(void (GxNode::*callback)())
{
    if (!m_pChildren)
        return;
    // Children added during the walk are not part of it; one removed during it is not read
    // after its removal, and each is held while its callback runs.
    const uint32_t present = m_pChildren->count();
    // Two bounds: present ignores children added during the walk, and the live count stops the
    // loop early if the array shrinks.
    for (uint32_t i = 0; i < present && i < m_pChildren->count(); ++i) {
        GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
        child->retain();
        (child->*callback)();
        child->release();
    }
}

void GxNode::setActionManager(GxActionManager* actionManager)
{
    if (actionManager == m_pActionManager)
        return;
    // Actions are stopped on the old manager before switching, so none stay registered where this
    // node no longer looks; setScheduler does the same for selectors.
    stopAllActions();
    if (actionManager)
        actionManager->retain();
    if (m_pActionManager)
        m_pActionManager->release();
    m_pActionManager = actionManager;
}

void GxNode::setScheduler(GxScheduler* scheduler)
{
    if (scheduler == m_pScheduler)
        return;
    unscheduleAllSelectors();
    if (scheduler)
        scheduler->retain();
    if (m_pScheduler)
        m_pScheduler->release();
    m_pScheduler = scheduler;
}

const char* GxNode::description()
{
    return GxString::createWithFormat("<GxNode | Tag = %d>", m_nTag)->getCString();
}

GxAction* GxNode::runAction(GxAction* action)
{
    // A node that is not running adds the action paused; onEnter resumes it through
    // resumeSchedulerAndActions.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void GxNode::stopAllActions()
{
    m_pActionManager->removeAllActionsFromTarget(this);
}

void GxNode::stopAction(GxAction* action)
{
    m_pActionManager->removeAction(action);
}

void GxNode::stopActionByTag(int tag)
{
    m_pActionManager->removeActionByTag(tag, this);
}

GxAction* GxNode::getActionByTag(int tag)
{
    return m_pActionManager->getActionByTag(tag, this);
}

unsigned int GxNode::numberOfRunningActions()
{
    return m_pActionManager->numberOfRunningActionsInTarget(this);
}

void GxNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void GxNode::scheduleUpdateWithPriority(int priority)
{
    // Scheduled paused while the node is not running, like actions.
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void GxNode::scheduleUpdateWithScriptHandler(int handler, int priority)
{
    // Clears any previous update and its script handler before storing the new one.
    unscheduleUpdate();
    m_nUpdateScriptHandler = handler;
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void GxNode::unscheduleUpdate()
{
    m_pScheduler->unscheduleUpdateForTarget(this);
    if (m_nUpdateScriptHandler) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->removeScriptHandler(m_nUpdateScriptHandler);
        m_nUpdateScriptHandler = 0;
    }
}

void GxNode::schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay)
{
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void GxNode::schedule(ScheduleSelector selector)
{
    schedule(selector, 0.0f, kGxRepeatForever, 0.0f);
}

void GxNode::schedule(ScheduleSelector selector, float interval)
{
    schedule(selector, interval, kGxRepeatForever, 0.0f);
}

void GxNode::scheduleOnce(ScheduleSelector selector, float delay)
{
    schedule(selector, 0.0f, 0, delay);
}

void GxNode::unschedule(ScheduleSelector selector)
{
    // A null selector is ignored.
    if (!selector)
        return;
    m_pScheduler->unscheduleSelector(selector, this);
}

void GxNode::unscheduleAllSelectors()
{
    m_pScheduler->unscheduleAllForTarget(this);
}

void GxNode::pauseSchedulerAndActions()
{
    // Both services are paused together, so the call from onExit stops all of the node's work at
    // once.
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

void GxNode::resumeSchedulerAndActions()
{
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

}  // namespace g2d
