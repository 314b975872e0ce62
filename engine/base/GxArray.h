// Ordered container of objects that retains its elements. Lookups compare pointers, never isEqual.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/GxObject.h"
#include "engine/base/GxPlainArray.h"

namespace g2d {

class GxArray : public GxObject {
public:
    GxArray();
    explicit GxArray(uint32_t capacity);
    ~GxArray() override;

    bool init();
    bool initWithCapacity(uint32_t capacity);
    bool initWithObject(GxObject* object);
    // Objects up to a terminating null; false (and empty) when the first one is null.
    bool initWithObjects(GxObject* object, ...);
    bool initWithArray(GxArray* other);

    static GxArray* create();
    static GxArray* createWithCapacity(uint32_t capacity);
    static GxArray* createWithObject(GxObject* object);
    // Null when the first object is null.
    static GxArray* createWithObjects(GxObject* object, ...);
    // Autoreleased deep copy; null when an element cannot be copied.
    static GxArray* createWithArray(GxArray* other);
    // From a property-list file: a new array the caller owns, or null.
    static GxArray* createWithContentsOfFileRetained(const char* path);
    // The same, autoreleased.
    static GxArray* createWithContentsOfFile(const char* path);

    uint32_t count() const { return m_pData->count; }
    uint32_t capacity() const { return m_pData->capacity; }
    // The index must be below the count.
    GxObject* objectAtIndex(uint32_t index) const { return m_pData->elements[index]; }
    GxObject* lastObject() const;
    // GX_INVALID_INDEX when absent.
    uint32_t indexOfObject(const GxObject* object) const;
    bool containsObject(const GxObject* object) const;
    GxObject* randomObject() const;
    // Element-wise isEqual over this array's count; false when the other array is shorter.
    bool isEqualToArray(GxArray* other);

    void addObject(GxObject* object);
    void addObjectsFromArray(GxArray* other);
    void insertObject(GxObject* object, uint32_t index);
    void removeObjectAtIndex(uint32_t index, bool releaseObject = true);
    void removeLastObject(bool releaseObject = true);
    void removeObject(GxObject* object, bool releaseObject = true);
    void removeObjectsInArray(GxArray* other);
    void removeAllObjects();
    void fastRemoveObjectAtIndex(uint32_t index);
    void fastRemoveObject(GxObject* object);
    void exchangeObject(GxObject* object1, GxObject* object2);
    void exchangeObjectAtIndex(uint32_t index1, uint32_t index2);
    void replaceObjectAtIndex(uint32_t index, GxObject* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    // A new array of copies of the elements (reference count 1, not autoreleased); null when
    // an element cannot be copied. The zone is ignored.
    GxObject* copyWithZone(GxZone* zone) override;

    gxArray* data() const { return m_pData; }

protected:
    gxArray* m_pData;
};

}  // namespace g2d
