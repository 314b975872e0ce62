#include "engine/base/GxObject.h"

#include "engine/base/GxPoolManager.h"
#include "engine/base/GxScriptSupport.h"

namespace g2d {

uint32_t s_objectCount = 0;

GxObject* GxCopying::copyWithZone(GxZone*)
{
    return nullptr;
}

GxObject::GxObject()
    : m_uObjectId(++s_objectCount), m_nScriptObjectId(0), m_uReference(1), m_uAutoreleaseCount(0)
{
}

GxObject::~GxObject()
{
    // Only an over-released object still has pool entries; take them out so the drain never
    // touches the destroyed object.
    if (m_uAutoreleaseCount != 0)
        GxPoolManager::sharedPoolManager()->removeObject(this);

    GxScriptEngineManager* manager = GxScriptEngineManager::sharedManager();
    if (m_nScriptObjectId != 0) {
        // A script counterpart exists only while an engine is registered.
        GxScriptEngineProtocol* engine = manager->getScriptEngine();
        if (engine)
            engine->dropScriptObject(this);
    } else {
        GxScriptEngineProtocol* engine = manager->getScriptEngine();
        if (engine && engine->getScriptType() == 2)
            engine->dropScriptObject(this);
    }
}

bool GxObject::isEqual(const GxObject* object)
{
    return this == object;
}

void GxObject::update(float)
{
}

void GxObject::release()
{
    if (--m_uReference == 0)
        delete this;
}

GxObject* GxObject::autorelease()
{
    GxPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

GxObject* GxObject::copy()
{
    return copyWithZone(nullptr);
}

}  // namespace g2d
