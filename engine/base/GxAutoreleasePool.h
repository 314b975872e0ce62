// One autorelease pool: owns one reference per autorelease call until it is drained.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxArray;

class GxAutoreleasePool : public GxObject {
public:
    GxAutoreleasePool();
    ~GxAutoreleasePool() override;

    // Takes over the caller's reference to the object.
    void addObject(GxObject* object);
    // Drops every entry of the object without releasing it (for an over-released object's destructor).
    void removeObject(GxObject* object);
    // Releases every entry, last autoreleased first; objects autoreleased meanwhile are released too.
    void clear();

    GxArray* getManagedObjects() const { return m_pManagedObjectArray; }

private:
    GxArray* m_pManagedObjectArray;
};

}  // namespace g2d
