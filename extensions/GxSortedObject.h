// A bare sortable object: the search key for an id.
#pragma once

#include "engine/base/GxObject.h"
#include "extensions/GxSortableObject.h"

namespace g2d {
namespace extension {

class GxSortedObject : public GxObject, public GxSortableObject {
public:
    GxSortedObject() : m_uObjectID(0) {}
    void setObjectID(unsigned int objectID) override { m_uObjectID = objectID; }
    unsigned int getObjectID() override { return m_uObjectID; }

private:
    unsigned int m_uObjectID;
};

}  // namespace extension
}  // namespace g2d
