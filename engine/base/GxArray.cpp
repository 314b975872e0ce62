/*
 * Wraps the plain gxArray storage in a reference-counted object. Constructors and init methods
 * replace that storage, and the create functions return autoreleased arrays. Most mutators hand
 * off directly to the gx array functions after dropping null objects, and copyWithZone builds a
 * deep copy by calling copy on each element.
 */
#include "engine/base/GxArray.h"

#include <cstdarg>
#include <cstdlib>

#include "engine/base/GxFileUtils.h"

namespace g2d {

// m_pData starts null because init frees the current storage before allocating new storage.
GxArray::GxArray() : m_pData(nullptr)
{
    init();
}

GxArray::GxArray(uint32_t capacity) : m_pData(nullptr)
{
    initWithCapacity(capacity);
}

GxArray::~GxArray()
{
    gxArrayFree(&m_pData);
}

bool GxArray::init()
{
    return initWithCapacity(1);
}

bool GxArray::initWithCapacity(uint32_t capacity)
{
    // Re-initialising discards any earlier storage together with its elements.
    gxArrayFree(&m_pData);
    m_pData = gxArrayNew(capacity);
    return true;
}

bool GxArray::initWithObject(GxObject* object)
{
    // The new storage is filled before the old is freed, so an object held only by this array survives.
    gxArray* fresh = gxArrayNew(1);
    if (object)
        gxArrayAppendObject(fresh, object);
    gxArrayFree(&m_pData);
    m_pData = fresh;
    return true;
}

bool GxArray::initWithObjects(GxObject* object, ...)
{
    gxArrayFree(&m_pData);
    m_pData = gxArrayNew(1);
    // A null first object returns false, but only after the storage has been reset, so the array
    // is left empty.
    if (!object)
        return false;
    addObject(object);
    va_list args;
    va_start(args, object);
    // The argument list must end with a null; the loop reads arguments until it meets one.
    for (GxObject* next = va_arg(args, GxObject*); next; next = va_arg(args, GxObject*))
        addObject(next);
    va_end(args);
    return true;
}

bool GxArray::initWithArray(GxArray* other)
{
    // Built before the old storage goes, so that initialising an array from itself keeps its elements.
    gxArray* fresh = gxArrayNew(other ? other->count() : 1);
    if (other)
        gxArrayAppendArray(fresh, other->m_pData);
    gxArrayFree(&m_pData);
    m_pData = fresh;
    return true;
}

GxArray* GxArray::create()
{
    GxArray* array = new GxArray();
    array->autorelease();
    return array;
}

GxArray* GxArray::createWithCapacity(uint32_t capacity)
{
    GxArray* array = new GxArray();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

GxArray* GxArray::createWithObject(GxObject* object)
{
    GxArray* array = new GxArray();
    array->initWithObject(object);
    array->autorelease();
    return array;
}

GxArray* GxArray::createWithObjects(GxObject* object, ...)
{
    // The array from create is already autoreleased, so the early null return leaves it for the
    // pool to free.
    GxArray* array = create();
    if (!object)
        return nullptr;
    array->addObject(object);
    va_list args;
    va_start(args, object);
    for (GxObject* next = va_arg(args, GxObject*); next; next = va_arg(args, GxObject*))
        array->addObject(next);
    va_end(args);
    return array;
}

GxArray* GxArray::createWithArray(GxArray* other)
{
    if (!other)
        return nullptr;
    // copy() goes through copyWithZone, a deep copy that returns null when any element cannot be
    // copied.
    GxObject* copy = other->copy();
    if (copy)
        copy->autorelease();
    return static_cast<GxArray*>(copy);
}

GxArray* GxArray::createWithContentsOfFileRetained(const char* path)
{
    if (!path)
        return nullptr;
    return GxFileUtils::sharedFileUtils()->createGxArrayWithContentsOfFile(std::string(path));
}

GxArray* GxArray::createWithContentsOfFile(const char* path)
{
    GxArray* array = createWithContentsOfFileRetained(path);
    if (array)
        array->autorelease();
    return array;
}

GxObject* GxArray::lastObject() const
{
    if (m_pData->count == 0)
        return nullptr;
    return m_pData->elements[m_pData->count - 1];
}

uint32_t GxArray::indexOfObject(const GxObject* object) const
{
    return gxArrayGetIndexOfObject(m_pData, object);
}

bool GxArray::containsObject(const GxObject* object) const
{
    return gxArrayContainsObject(m_pData, object);
}

GxObject* GxArray::randomObject() const
{
    if (m_pData->count == 0)
        return nullptr;
    // Dividing by 2^31 maps rand() into [0,1). Multiplying by the count and truncating picks an
    // index: for count 5 and r 0.99, 4.95 becomes index 4.
    float r = static_cast<float>(rand()) / 2147483648.0f;
    // A large rand() value rounds up to 2^31 in float.
    if (r == 1.0f)
        r = 0.0f;
    int index = static_cast<int>(static_cast<float>(m_pData->count) * r);
    return m_pData->elements[index];
}

bool GxArray::isEqualToArray(GxArray* other)
{
    // Only this array's length is walked, so a longer other array whose leading elements are equal
    // also returns true.
    if (!other || other->count() < count())
        return false;
    for (uint32_t i = 0; i < count(); i++)
        if (!objectAtIndex(i)->isEqual(other->objectAtIndex(i)))
            return false;
    return true;
}

void GxArray::addObject(GxObject* object)
{
    // A null object is ignored.
    if (object)
        gxArrayAppendObjectWithResize(m_pData, object);
}

void GxArray::addObjectsFromArray(GxArray* other)
{
    if (other)
        gxArrayAppendArrayWithResize(m_pData, other->m_pData);
}

void GxArray::insertObject(GxObject* object, uint32_t index)
{
    if (object)
        gxArrayInsertObjectAtIndex(m_pData, object, index);
}

void GxArray::removeObjectAtIndex(uint32_t index, bool releaseObject)
{
    gxArrayRemoveObjectAtIndex(m_pData, index, releaseObject);
}

void GxArray::removeLastObject(bool releaseObject)
{
    // Expects a non-empty array: with no elements, count - 1 wraps to the largest uint32_t value.
    gxArrayRemoveObjectAtIndex(m_pData, m_pData->count - 1, releaseObject);
}

void GxArray::removeObject(GxObject* object, bool releaseObject)
{
    gxArrayRemoveObject(m_pData, object, releaseObject);
}

void GxArray::removeObjectsInArray(GxArray* other)
{
    if (other)
        gxArrayRemoveArray(m_pData, other->m_pData);
}

void GxArray::removeAllObjects()
{
    gxArrayRemoveAllObjects(m_pData);
}

void GxArray::fastRemoveObjectAtIndex(uint32_t index)
{
    gxArrayFastRemoveObjectAtIndex(m_pData, index);
}

void GxArray::fastRemoveObject(GxObject* object)
{
    gxArrayFastRemoveObject(m_pData, object);
}

void GxArray::exchangeObject(GxObject* object1, GxObject* object2)
{
    // Nothing changes unless both objects are present.
    uint32_t index1 = gxArrayGetIndexOfObject(m_pData, object1);
    if (index1 == GX_INVALID_INDEX)
        return;
    uint32_t index2 = gxArrayGetIndexOfObject(m_pData, object2);
    if (index2 == GX_INVALID_INDEX)
        return;
    gxArraySwapObjectsAtIndexes(m_pData, index1, index2);
}

void GxArray::exchangeObjectAtIndex(uint32_t index1, uint32_t index2)
{
    gxArraySwapObjectsAtIndexes(m_pData, index1, index2);
}

void GxArray::replaceObjectAtIndex(uint32_t index, GxObject* object, bool releaseObject)
{
    if (!object)
        return;
    // Inserting first keeps the new object retained before the old one, now at index + 1, is
    // removed and possibly released. Replacing an element with itself therefore cannot free it.
    gxArrayInsertObjectAtIndex(m_pData, object, index);
    gxArrayRemoveObjectAtIndex(m_pData, index + 1, releaseObject);
}

void GxArray::reverseObjects()
{
    if (m_pData->count < 2)
        return;
    const uint32_t count = m_pData->count;
    // Half the count, truncated, gives the number of swaps. For count 5 that is 2 swaps, 0↔4 and
    // 1↔3, and the middle element stays put.
    const int half = static_cast<int>(static_cast<float>(count) / 2.0f);
    for (int i = 0; i < half; i++)
        gxArraySwapObjectsAtIndexes(m_pData, i, count - 1 - i);
}

void GxArray::reduceMemoryFootprint()
{
    gxArrayShrink(m_pData);
}

GxObject* GxArray::copyWithZone(GxZone*)
{
    GxArray* copy = new GxArray();
    // Capacity equals the source count, so the adds do not resize.
    copy->initWithCapacity(m_pData->count);
    for (uint32_t i = 0; i < m_pData->count; i++) {
        GxObject* element = m_pData->elements[i]->copy();
        if (!element) {
            // An element that cannot be copied makes the whole copy fail instead of storing null.
            copy->release();
            return nullptr;
        }
        copy->addObject(element);
        // addObject retained the element, so this release drops copy()'s reference and leaves the
        // array as its only owner.
        element->release();
    }
    return copy;
}

}  // namespace g2d
