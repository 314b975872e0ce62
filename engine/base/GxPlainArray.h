// Growable plain arrays of object pointers: gxArray retains its elements, gxCArray holds
// untyped values it never retains. Capacity starts at 1 (at least) and only grows by doubling.
#pragma once

#include <cstdint>

namespace g2d {

class GxObject;

// Returned by the index lookups when the element is absent.
constexpr uint32_t GX_INVALID_INDEX = 0xFFFFFFFFu;

struct gxArray {
    uint32_t count;
    uint32_t capacity;
    GxObject** elements;
};

struct gxCArray {
    uint32_t count;
    uint32_t capacity;
    void** elements;
};

// Retaining array. Indexes are not range-checked: callers keep them below the count
// (not above it for inserting). Elements must be non-null.
gxArray* gxArrayNew(uint32_t capacity);
void gxArrayFree(gxArray** array);
void gxArrayRemoveAllObjects(gxArray* array);
void gxArrayDoubleCapacity(gxArray* array);
void gxArrayEnsureExtraCapacity(gxArray* array, uint32_t extra);
void gxArrayShrink(gxArray* array);
uint32_t gxArrayGetIndexOfObject(const gxArray* array, const GxObject* object);
bool gxArrayContainsObject(const gxArray* array, const GxObject* object);
void gxArrayAppendObject(gxArray* array, GxObject* object);
void gxArrayAppendObjectWithResize(gxArray* array, GxObject* object);
void gxArrayAppendArray(gxArray* array, const gxArray* other);
void gxArrayAppendArrayWithResize(gxArray* array, const gxArray* other);
void gxArrayInsertObjectAtIndex(gxArray* array, GxObject* object, uint32_t index);
void gxArraySwapObjectsAtIndexes(gxArray* array, uint32_t a, uint32_t b);
void gxArrayRemoveObjectAtIndex(gxArray* array, uint32_t index, bool releaseObject = true);
void gxArrayFastRemoveObjectAtIndex(gxArray* array, uint32_t index);
void gxArrayFastRemoveObject(gxArray* array, GxObject* object);
void gxArrayRemoveObject(gxArray* array, GxObject* object, bool releaseObject = true);
void gxArrayRemoveArray(gxArray* array, const gxArray* other);
void gxArrayFullRemoveArray(gxArray* array, const gxArray* other);

// Non-retaining array. An append always leaves at least one free slot.
gxCArray* gxCArrayNew(uint32_t capacity);
void gxCArrayFree(gxCArray* array);
void gxCArrayRemoveAllValues(gxCArray* array);
void gxCArrayDoubleCapacity(gxCArray* array);
void gxCArrayEnsureExtraCapacity(gxCArray* array, uint32_t extra);
uint32_t gxCArrayGetIndexOfValue(const gxCArray* array, const void* value);
bool gxCArrayContainsValue(const gxCArray* array, const void* value);
void gxCArrayAppendValue(gxCArray* array, void* value);
void gxCArrayAppendValueWithResize(gxCArray* array, void* value);
void gxCArrayAppendArray(gxCArray* array, const gxCArray* other);
void gxCArrayAppendArrayWithResize(gxCArray* array, const gxCArray* other);
void gxCArrayInsertValueAtIndex(gxCArray* array, void* value, uint32_t index);
void gxCArrayRemoveValueAtIndex(gxCArray* array, uint32_t index);
void gxCArrayFastRemoveValueAtIndex(gxCArray* array, uint32_t index);
void gxCArrayRemoveValue(gxCArray* array, const void* value);
void gxCArrayRemoveArray(gxCArray* array, const gxCArray* other);
void gxCArrayFullRemoveArray(gxCArray* array, const gxCArray* other);

}  // namespace g2d
