// Set of distinct objects, iterated in ascending address order; retains its members.
#pragma once

#include <set>

#include "engine/base/GxObject.h"

namespace g2d {

typedef std::set<GxObject*>::const_iterator GxSetIterator;

class GxSet : public GxObject {
public:
    GxSet();
    GxSet(const GxSet& other);
    ~GxSet() override;

    static GxSet* create();
    // New sets holding the same members (reference count 1, not autoreleased).
    GxSet* copy();
    GxSet* mutableCopy();

    int count() const;
    // Retains the object when it becomes a member; adding a member again changes nothing.
    void addObject(GxObject* object);
    // Releases the object when it was a member; removing a non-member changes nothing.
    void removeObject(GxObject* object);
    bool containsObject(GxObject* object) const;
    GxSetIterator begin() const;
    GxSetIterator end() const;
    // The member at the lowest address, or null when empty.
    GxObject* anyObject() const;

    GxSet& operator=(const GxSet&) = delete;

private:
    std::set<GxObject*>* m_pSet;
};

}  // namespace g2d
