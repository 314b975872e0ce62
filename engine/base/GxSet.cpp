#include "engine/base/GxSet.h"

namespace g2d {

GxSet::GxSet() : m_pSet(new std::set<GxObject*>())
{
}

GxSet::GxSet(const GxSet& other) : GxObject(), m_pSet(new std::set<GxObject*>(*other.m_pSet))
{
    for (GxObject* member : *m_pSet)
        member->retain();
}

GxSet::~GxSet()
{
    // Detached first, so a member's destructor that touches this set finds it empty.
    std::set<GxObject*>* members = m_pSet;
    m_pSet = new std::set<GxObject*>();
    for (GxObject* member : *members)
        member->release();
    delete members;
    delete m_pSet;
}

GxSet* GxSet::create()
{
    GxSet* set = new GxSet();
    set->autorelease();
    return set;
}

GxSet* GxSet::copy()
{
    return new GxSet(*this);
}

GxSet* GxSet::mutableCopy()
{
    return copy();
}

int GxSet::count() const
{
    return static_cast<int>(m_pSet->size());
}

void GxSet::addObject(GxObject* object)
{
    // A null member would end every walk over the set early; it is never stored.
    if (object && m_pSet->insert(object).second)
        object->retain();
}

void GxSet::removeObject(GxObject* object)
{
    if (object && m_pSet->erase(object) != 0)
        object->release();
}

bool GxSet::containsObject(GxObject* object) const
{
    return m_pSet->find(object) != m_pSet->end();
}

GxSetIterator GxSet::begin() const
{
    return m_pSet->begin();
}

GxSetIterator GxSet::end() const
{
    return m_pSet->end();
}

GxObject* GxSet::anyObject() const
{
    for (GxObject* member : *m_pSet)
        if (member)
            return member;
    return nullptr;
}

}  // namespace g2d
