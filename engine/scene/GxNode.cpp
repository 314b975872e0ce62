#include "engine/scene/GxNode.h"

#include "engine/actions/GxAction.h"
#include "engine/actions/GxActionManager.h"
#include "engine/base/GxScriptSupport.h"
#include "engine/base/GxString.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

namespace {
GxScriptEngineProtocol* scriptEngine()
{
    return GxScriptEngineManager::sharedManager()->getScriptEngine();
}
}  // namespace

GxNode::GxNode()
    : m_obPosition(0.0f, 0.0f),
      m_nTag(-1),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_bRunning(false),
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

void GxNode::setPosition(const GxPoint& position)
{
    m_obPosition = position;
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
