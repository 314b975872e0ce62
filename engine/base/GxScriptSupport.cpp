/*
 * Holds the lazily made singleton that owns the single script engine and deletes it when it is
 * replaced or purged, plus autoreleased entries that bind a script handler number to scheduler
 * timer or touch settings. Each entry gets a process-wide id counting up from 1. Destroying an
 * entry asks the engine, when one is set, to drop its handler.
 */
#include "engine/base/GxScriptSupport.h"

#include "engine/base/GxTimer.h"

namespace g2d {

static GxScriptEngineManager* s_pSharedScriptEngineManager = nullptr;

GxScriptEngineManager* GxScriptEngineManager::sharedManager()
{
    if (!s_pSharedScriptEngineManager)
        s_pSharedScriptEngineManager = new GxScriptEngineManager();
    return s_pSharedScriptEngineManager;
}

void GxScriptEngineManager::purgeSharedManager()
{
    if (!s_pSharedScriptEngineManager)
        return;
    // The engine goes before the manager, so the destructor's own removal then finds nothing.
    s_pSharedScriptEngineManager->removeScriptEngine();
    delete s_pSharedScriptEngineManager;
    s_pSharedScriptEngineManager = nullptr;
}

GxScriptEngineManager::~GxScriptEngineManager()
{
    removeScriptEngine();
}

void GxScriptEngineManager::setScriptEngine(GxScriptEngineProtocol* engine)
{
    // The manager owns the engine: installing one deletes the previous engine.
    removeScriptEngine();
    m_pScriptEngine = engine;
}

void GxScriptEngineManager::removeScriptEngine()
{
    if (m_pScriptEngine) {
        delete m_pScriptEngine;
        m_pScriptEngine = nullptr;
    }
}

GxScriptEngineProtocol* scriptEngine()
{
    return GxScriptEngineManager::sharedManager()->getScriptEngine();
}

void scriptAssert(bool condition, const char* message)
{
    GxScriptEngineProtocol* engine = scriptEngine();
    // Only failed conditions reach the engine; without an engine a failed assertion does nothing.
    if (!condition && engine)
        engine->handleAssert(condition, message);
}

// ---- handler entries ----

static int newEntryId = 0;

GxScriptHandlerEntry::GxScriptHandlerEntry(int handler) : m_nHandler(handler), m_nEntryId(++newEntryId)
{
}

GxScriptHandlerEntry::~GxScriptHandlerEntry()
{
    // With no engine installed the handler number is simply forgotten.
    GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine)
        engine->removeScriptHandler(m_nHandler);
}

GxScriptHandlerEntry* GxScriptHandlerEntry::create(int handler)
{
    // Comes back autoreleased, so a caller that keeps it must retain it before the pool drains.
    GxScriptHandlerEntry* entry = new GxScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

GxSchedulerScriptHandlerEntry::GxSchedulerScriptHandlerEntry(int handler)
    : GxScriptHandlerEntry(handler), m_pTimer(nullptr), m_bPaused(false), m_bMarkedForDeletion(false)
{
}

GxSchedulerScriptHandlerEntry::~GxSchedulerScriptHandlerEntry()
{
    if (m_pTimer)
        m_pTimer->release();
}

bool GxSchedulerScriptHandlerEntry::init(float interval, bool paused)
{
    // new gives the timer one reference and the retain below a second; the pool's reference goes
    // at the next drain, leaving only the entry's, which the destructor releases.
    m_pTimer = new GxTimer();
    m_pTimer->initWithScriptHandler(m_nHandler, interval);
    // After the next drain the entry holds the timer's only reference.
    m_pTimer->autorelease();
    m_pTimer->retain();
    m_bPaused = paused;
    return true;
}

GxSchedulerScriptHandlerEntry* GxSchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    GxSchedulerScriptHandlerEntry* entry = new GxSchedulerScriptHandlerEntry(handler);
    // init returns true in every case, so its result is not checked.
    entry->init(interval, paused);
    entry->autorelease();
    return entry;
}

GxTouchScriptHandlerEntry::GxTouchScriptHandlerEntry(int handler)
    : GxScriptHandlerEntry(handler), m_bMultiTouches(false), m_nPriority(0), m_bSwallowsTouches(false)
{
}

GxTouchScriptHandlerEntry::~GxTouchScriptHandlerEntry()
{
}

GxTouchScriptHandlerEntry* GxTouchScriptHandlerEntry::create(int handler, bool multiTouches, int priority,
                                                             bool swallowsTouches)
{
    GxTouchScriptHandlerEntry* entry = new GxTouchScriptHandlerEntry(handler);
    // The settings are stored after construction because the constructor takes only the handler.
    entry->m_bMultiTouches = multiTouches;
    entry->m_nPriority = priority;
    entry->m_bSwallowsTouches = swallowsTouches;
    entry->autorelease();
    return entry;
}

}  // namespace g2d
