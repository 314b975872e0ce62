/*
 * Keeps a GxArray sorted by object id through one linear scan, indexOfSortedObject, which insert,
 * remove, lookup and id change all rely on. A lookup searches with a temporary GxSortedObject that
 * carries only the id. An id change takes the element out and inserts it again at its new place.
 */
#include "extensions/GxArrayForObjectSorting.h"

#include "engine/base/GxPlainArray.h"
#include "extensions/GxSortedObject.h"

namespace g2d {
namespace extension {

GxSortableObject* GxArrayForObjectSorting::sortableAt(unsigned int index)
{
    return dynamic_cast<GxSortableObject*>(objectAtIndex(index));
}

unsigned int GxArrayForObjectSorting::indexOfSortedObject(GxSortableObject* object)
{
    if (!object)
        return GX_INVALID_INDEX;
    const unsigned int id = object->getObjectID();
    unsigned int previous = 0;
    unsigned int index = 0;
    for (; index < count(); ++index) {
        GxSortableObject* element = sortableAt(index);
        // A non-sortable element ends the scan, and its index is returned.
        if (!element)
            break;
        const unsigned int current = element->getObjectID();
        // Stops at an equal id or at the first larger one. With ids 2, 5, 9, id 6 gives 2 (6 ≥ 5
        // and 6 < 9). Since previous starts at 0, an id below the first lands at 0; an id above
        // all gives count().
        if (id == current || (id >= previous && id < current))
            return index;
        previous = current;
    }
    return index;
}

void GxArrayForObjectSorting::insertSortedObject(GxSortableObject* object)
{
    GxObject* element = dynamic_cast<GxObject*>(object);
    if (!element)
        return;
    insertObject(element, indexOfSortedObject(object));
}

void GxArrayForObjectSorting::removeSortedObject(GxSortableObject* object)
{
    if (count() == 0)
        return;
    const unsigned int index = indexOfSortedObject(object);
    if (index < count() && sortableAt(index) && sortableAt(index)->getObjectID() == object->getObjectID())
        removeObjectAtIndex(index, true);
}

void GxArrayForObjectSorting::setObjectIDOfSortedObject(unsigned int tag, GxSortableObject* object)
{
    const unsigned int index = indexOfSortedObject(object);
    if (index >= count())
        return;
    GxSortableObject* found = sortableAt(index);
    if (!found || found->getObjectID() != object->getObjectID())
        return;
    GxObject* element = objectAtIndex(index);
    // Held across the removal, which releases the array's reference, so the element survives until
    // it is inserted again.
    element->retain();
    removeObjectAtIndex(index, true);
    found->setObjectID(tag);
    // found, not the argument, is reinserted, so the array keeps the element it already held.
    insertSortedObject(found);
    element->release();
}

GxSortableObject* GxArrayForObjectSorting::objectWithObjectID(unsigned int tag)
{
    if (count() == 0)
        return nullptr;
    GxSortedObject key;
    key.setObjectID(tag);
    const unsigned int index = indexOfSortedObject(&key);
    if (index < count()) {
        GxSortableObject* found = sortableAt(index);
        if (found && found->getObjectID() == tag)
            return found;
    }
    return nullptr;
}

}  // namespace extension
}  // namespace g2d
