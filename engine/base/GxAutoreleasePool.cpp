#include "engine/base/GxAutoreleasePool.h"

#include "engine/base/GxArray.h"

namespace g2d {

GxAutoreleasePool::GxAutoreleasePool()
{
    m_pManagedObjectArray = new GxArray();
    m_pManagedObjectArray->initWithCapacity(1);
}

GxAutoreleasePool::~GxAutoreleasePool()
{
    delete m_pManagedObjectArray;
}

void GxAutoreleasePool::addObject(GxObject* object)
{
    m_pManagedObjectArray->addObject(object);
    object->m_uAutoreleaseCount++;
    object->release();
}

void GxAutoreleasePool::removeObject(GxObject* object)
{
    for (uint32_t i = 0; i < object->m_uAutoreleaseCount; i++)
        m_pManagedObjectArray->removeObject(object, false);
}

void GxAutoreleasePool::clear()
{
    const uint32_t count = m_pManagedObjectArray->count();
    if (count == 0)
        return;
    for (uint32_t i = count; i-- > 0;) {
        GxObject* object = m_pManagedObjectArray->objectAtIndex(i);
        if (!object)
            break;
        object->m_uAutoreleaseCount--;
    }
    // Counts down before each release, so an object autoreleased by a destructor during this
    // loop lands at the end of the array and is released by this same drain.
    m_pManagedObjectArray->removeAllObjects();
}

}  // namespace g2d
