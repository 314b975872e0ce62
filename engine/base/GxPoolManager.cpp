/*
 * Keeps a lazily made singleton holding a stack of autorelease pools. Pushing makes a new pool
 * current; popping drains the current pool and makes the one below it current. Additions and
 * removals of objects go to the current pool only.
 */
#include "engine/base/GxPoolManager.h"

#include "engine/base/GxArray.h"
#include "engine/base/GxAutoreleasePool.h"

namespace g2d {

static GxPoolManager* s_pPoolManager = nullptr;

GxPoolManager* GxPoolManager::sharedPoolManager()
{
    if (!s_pPoolManager)
        s_pPoolManager = new GxPoolManager();
    return s_pPoolManager;
}

void GxPoolManager::purgePoolManager()
{
    GxPoolManager* manager = s_pPoolManager;
    if (!manager)
        return;
    delete manager;
    s_pPoolManager = nullptr;
}

GxPoolManager::GxPoolManager() : m_pCurReleasePool(nullptr)
{
    m_pReleasePoolStack = new GxArray();
    m_pReleasePoolStack->initWithCapacity(1);
}

GxPoolManager::~GxPoolManager()
{
    clearAllPools();
    m_pCurReleasePool = nullptr;
    if (m_pReleasePoolStack->count() > 0)
        m_pReleasePoolStack->removeObjectAtIndex(0, true);
    delete m_pReleasePoolStack;
}

void GxPoolManager::push()
{
    GxAutoreleasePool* pool = new GxAutoreleasePool();
    m_pCurReleasePool = pool;
    m_pReleasePoolStack->addObject(pool);
    // From here on the stack's reference alone keeps the pool alive.
    pool->release();
}

void GxPoolManager::pop()
{
    if (!m_pCurReleasePool)
        return;
    const uint32_t count = m_pReleasePoolStack->count();
    m_pCurReleasePool->clear();
    // With only one pool it is just drained and stays current; with three, index 2 is removed and
    // index 1 becomes current.
    if (count > 1) {
        m_pReleasePoolStack->removeObjectAtIndex(count - 1, true);
        m_pCurReleasePool = static_cast<GxAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(count - 2));
    }
}

void GxPoolManager::clearAllPools()
{
    const uint32_t count = m_pReleasePoolStack->count();
    for (uint32_t i = 0; i < count; i++) {
        GxAutoreleasePool* pool = static_cast<GxAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(i));
        if (!pool)
            break;
        pool->clear();
    }
}

GxAutoreleasePool* GxPoolManager::getCurrentPool()
{
    if (!m_pCurReleasePool)
        push();
    return m_pCurReleasePool;
}

void GxPoolManager::addObject(GxObject* object)
{
    getCurrentPool()->addObject(object);
}

void GxPoolManager::removeObject(GxObject* object)
{
    // Only the current pool is searched; with no pool yet there is nothing to remove.
    if (m_pCurReleasePool)
        m_pCurReleasePool->removeObject(object);
}

}  // namespace g2d
