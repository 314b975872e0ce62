// An object ordered by an unsigned id in a GxArrayForObjectSorting.
#pragma once

namespace g2d {
namespace extension {

class GxSortableObject {
public:
    virtual ~GxSortableObject() {}
    virtual void setObjectID(unsigned int objectID) = 0;
    virtual unsigned int getObjectID() = 0;
};

}  // namespace extension
}  // namespace g2d
