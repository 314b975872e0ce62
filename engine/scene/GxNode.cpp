#include "engine/scene/GxNode.h"

#include "engine/actions/GxAction.h"
#include "engine/actions/GxActionManager.h"
#include "engine/base/GxScriptSupport.h"
#include "engine/base/GxString.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

unsigned int g_globalOrderOfArrival = 1;

namespace {
GxScriptEngineProtocol* scriptEngine()
{
    return GxScriptEngineManager::sharedManager()->getScriptEngine();
}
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
      m_nZOrder(0),
      m_pChildren(nullptr),
      m_pParent(nullptr),
      m_nTag(-1),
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
}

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

void GxNode::update(float dt)
{
    if (m_nUpdateScriptHandler) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runScheduledHandler(m_nUpdateScriptHandler, dt, this);
    }
}

void GxNode::setZOrder(int zOrder)
{
    setZOrderValue(zOrder);
    if (m_pParent)
        m_pParent->reorderChild(this, zOrder);
}

void GxNode::setZOrderValue(int zOrder)
{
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
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = true;
    m_bAdditionalTransformDirty = true;
}

void GxNode::reorderChild(GxNode* child, int zOrder)
{
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(g_globalOrderOfArrival++);
    child->setZOrderValue(zOrder);
}

void GxNode::registerScriptHandler(int handler)
{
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
    resumeSchedulerAndActions();
    m_bRunning = true;
    if (m_eScriptType != kGxScriptTypeNone) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runNodeEvent(this, kGxNodeOnEnter);
    }
}

void GxNode::onExit()
{
    pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_eScriptType != kGxScriptTypeNone) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runNodeEvent(this, kGxNodeOnExit);
    }
}

void GxNode::cleanup()
{
    stopAllActions();
    unscheduleAllSelectors();
    if (m_eScriptType != kGxScriptTypeNone) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runNodeEvent(this, kGxNodeOnCleanup);
    }
}

void GxNode::setActionManager(GxActionManager* actionManager)
{
    if (actionManager == m_pActionManager)
        return;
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
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void GxNode::scheduleUpdateWithScriptHandler(int handler, int priority)
{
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
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

void GxNode::resumeSchedulerAndActions()
{
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

}  // namespace g2d
