// An array kept in ascending order of its elements' object ids; every element is a GxObject that
// is also a GxSortableObject. Main thread only.
#pragma once

#include "engine/base/GxArray.h"

namespace g2d {
namespace extension {

class GxSortableObject;

class GxArrayForObjectSorting : public GxArray {
public:
    GxArrayForObjectSorting() {}

    // The position of the element with the object's id, else the position where it would go;
    // GX_INVALID_INDEX for a null object.
    unsigned int indexOfSortedObject(GxSortableObject* object);
    // Retained, in order; before an element with an equal id.
    void insertSortedObject(GxSortableObject* object);
    // Removes (and releases) the element with the object's id, if any.
    void removeSortedObject(GxSortableObject* object);
    // Gives the element with the object's id the new id and moves it to its new place.
    void setObjectIDOfSortedObject(unsigned int tag, GxSortableObject* object);
    // Null when no element has the id.
    GxSortableObject* objectWithObjectID(unsigned int tag);

private:
    GxSortableObject* sortableAt(unsigned int index);
};

}  // namespace extension
}  // namespace g2d
