/*
 * Implements two growable pointer arrays over malloc and realloc. The retaining variant calls
 * retain on each object it stores and release on each object it drops, so it holds one reference
 * per slot, duplicates included; the non-retaining variant only copies pointers and never touches
 * what they point to. Both search linearly by pointer identity, so lookups and removals cost time
 * proportional to the count. Appends without "WithResize" assume room exists: for the retaining
 * array the caller grows it first with gxArrayEnsureExtraCapacity, while the non-retaining array
 * keeps a spare slot by itself.
 */
#include "engine/base/GxPlainArray.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/GxObject.h"

namespace g2d {

// ---- retaining array ----

gxArray* gxArrayNew(uint32_t capacity)
{
    // A zero request still yields one slot, so doubling can always grow the capacity.
    if (capacity == 0)
        capacity = 1;
    gxArray* array = static_cast<gxArray*>(malloc(sizeof(gxArray)));
    array->count = 0;
    array->capacity = capacity;
    // calloc leaves the unused slots null.
    array->elements = static_cast<GxObject**>(calloc(capacity, sizeof(GxObject*)));
    return array;
}

// Takes the address of the caller's pointer so it can null it; a null address or an already-null
// array does nothing, so a second free of the same pointer is harmless.
void gxArrayFree(gxArray** array)
{
    if (!array || !*array)
        return;
    // Every element reference is given back before the storage itself is freed.
    gxArrayRemoveAllObjects(*array);
    free((*array)->elements);
    free(*array);
    *array = nullptr;
}

void gxArrayRemoveAllObjects(gxArray* array)
{
    // The count drops before each release, so a destructor run by it no longer sees the element.
    while (array->count > 0) {
        array->count--;
        array->elements[array->count]->release();
    }
}

void gxArrayDoubleCapacity(gxArray* array)
{
    array->capacity *= 2;
    array->elements = static_cast<GxObject**>(realloc(array->elements, sizeof(GxObject*) * array->capacity));
}

void gxArrayEnsureExtraCapacity(gxArray* array, uint32_t extra)
{
    // Doubles until count plus extra fits: capacity 4, count 3 and extra 6 grow 4 to 8 to 16.
    while (array->capacity < array->count + extra)
        gxArrayDoubleCapacity(array);
}

void gxArrayShrink(gxArray* array)
{
    // Cuts the capacity down to the count but never below one: count 3 with capacity 8 becomes
    // capacity 3, and an empty array keeps one slot.
    if (array->capacity <= array->count)
        return;
    uint32_t newCapacity = array->count ? array->count : 1;
    if (newCapacity == array->capacity)
        return;
    array->capacity = newCapacity;
    array->elements = static_cast<GxObject**>(realloc(array->elements, sizeof(GxObject*) * newCapacity));
}

uint32_t gxArrayGetIndexOfObject(const gxArray* array, const GxObject* object)
{
    for (uint32_t i = 0; i < array->count; i++)
        if (array->elements[i] == object)
            return i;
    return GX_INVALID_INDEX;
}

bool gxArrayContainsObject(const gxArray* array, const GxObject* object)
{
    return gxArrayGetIndexOfObject(array, object) != GX_INVALID_INDEX;
}

void gxArrayAppendObject(gxArray* array, GxObject* object)
{
    // No capacity check here: the caller must already have made room, as the WithResize form does.
    object->retain();
    array->elements[array->count] = object;
    array->count++;
}

void gxArrayAppendObjectWithResize(gxArray* array, GxObject* object)
{
    gxArrayEnsureExtraCapacity(array, 1);
    gxArrayAppendObject(array, object);
}

void gxArrayAppendArray(gxArray* array, const gxArray* other)
{
    // Counted up front so that appending an array to itself copies each element once.
    const uint32_t n = other->count;
    for (uint32_t i = 0; i < n; i++)
        gxArrayAppendObject(array, other->elements[i]);
}

void gxArrayAppendArrayWithResize(gxArray* array, const gxArray* other)
{
    // One growth step for the whole batch instead of one per element.
    gxArrayEnsureExtraCapacity(array, other->count);
    gxArrayAppendArray(array, other);
}

void gxArrayInsertObjectAtIndex(gxArray* array, GxObject* object, uint32_t index)
{
    gxArrayEnsureExtraCapacity(array, 1);
    // An index equal to the count appends without moving anything.
    if (index < array->count)
        memmove(&array->elements[index + 1], &array->elements[index],
                sizeof(GxObject*) * (array->count - index));
    object->retain();
    array->elements[index] = object;
    array->count++;
}

// A plain pointer swap, so reference counts stay as they are.
void gxArraySwapObjectsAtIndexes(gxArray* array, uint32_t a, uint32_t b)
{
    GxObject* t = array->elements[a];
    array->elements[a] = array->elements[b];
    array->elements[b] = t;
}

// With releaseObject false the slot's reference passes to the caller instead of being dropped.
void gxArrayRemoveObjectAtIndex(gxArray* array, uint32_t index, bool releaseObject)
{
    // Released while still in place: a destructor run by it still finds the element at its index.
    if (releaseObject && array->elements[index])
        array->elements[index]->release();
    array->count--;
    // Shifts the tail down one place to keep the order; removing the last element moves nothing.
    if (index < array->count)
        memmove(&array->elements[index], &array->elements[index + 1],
                sizeof(GxObject*) * (array->count - index));
}

// Fills the hole with the last element, so no shifting but the order is lost: removing index 1 of
// [A, B, C] leaves [A, C].
void gxArrayFastRemoveObjectAtIndex(gxArray* array, uint32_t index)
{
    if (array->elements[index])
        array->elements[index]->release();
    array->count--;
    array->elements[index] = array->elements[array->count];
}

void gxArrayFastRemoveObject(gxArray* array, GxObject* object)
{
    // Only the first occurrence of the object is removed.
    uint32_t index = gxArrayGetIndexOfObject(array, object);
    if (index != GX_INVALID_INDEX)
        gxArrayFastRemoveObjectAtIndex(array, index);
}

void gxArrayRemoveObject(gxArray* array, GxObject* object, bool releaseObject)
{
    uint32_t index = gxArrayGetIndexOfObject(array, object);
    if (index != GX_INVALID_INDEX)
        gxArrayRemoveObjectAtIndex(array, index, releaseObject);
}

void gxArrayRemoveArray(gxArray* array, const gxArray* other)
{
    // For each element of other, drops only its first occurrence here with one release;
    // gxArrayFullRemoveArray drops every occurrence instead.
    for (uint32_t i = 0; i < other->count; i++)
        gxArrayRemoveObject(array, other->elements[i], true);
}

void gxArrayFullRemoveArray(gxArray* array, const gxArray* other)
{
    // One compacting pass that keeps survivors in order and releases each dropped slot: [A, B, A,
    // C] minus [A] gives [B, C] and releases A twice.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < array->count; i++) {
        GxObject* object = array->elements[i];
        if (gxArrayContainsObject(other, object))
            object->release();
        else
            array->elements[kept++] = object;
    }
    array->count = kept;
}

// ---- non-retaining array ----

gxCArray* gxCArrayNew(uint32_t capacity)
{
    if (capacity == 0)
        capacity = 1;
    gxCArray* array = static_cast<gxCArray*>(malloc(sizeof(gxCArray)));
    array->count = 0;
    array->capacity = capacity;
    // Unlike the retaining array, these slots start uninitialised.
    array->elements = static_cast<void**>(malloc(sizeof(void*) * capacity));
    return array;
}

void gxCArrayFree(gxCArray* array)
{
    if (!array)
        return;
    array->count = 0;
    free(array->elements);
    free(array);
}

void gxCArrayRemoveAllValues(gxCArray* array)
{
    // The values are not owned, so emptying just resets the count.
    array->count = 0;
}

void gxCArrayDoubleCapacity(gxCArray* array)
{
    array->capacity *= 2;
    array->elements = static_cast<void**>(realloc(array->elements, sizeof(void*) * array->capacity));
}

void gxCArrayEnsureExtraCapacity(gxCArray* array, uint32_t extra)
{
    while (array->capacity < array->count + extra)
        gxCArrayDoubleCapacity(array);
}

uint32_t gxCArrayGetIndexOfValue(const gxCArray* array, const void* value)
{
    for (uint32_t i = 0; i < array->count; i++)
        if (array->elements[i] == value)
            return i;
    return GX_INVALID_INDEX;
}

bool gxCArrayContainsValue(const gxCArray* array, const void* value)
{
    return gxCArrayGetIndexOfValue(array, value) != GX_INVALID_INDEX;
}

void gxCArrayAppendValue(gxCArray* array, void* value)
{
    // Relies on the count being below the capacity, which creation and every growing call keep;
    // with capacity 2 holding one value, this append makes the count 2 and the capacity doubles to
    // 4.
    array->elements[array->count] = value;
    array->count++;
    // Keep a free slot after every append, so that a plain append never overruns.
    if (array->count >= array->capacity)
        gxCArrayDoubleCapacity(array);
}

void gxCArrayAppendValueWithResize(gxCArray* array, void* value)
{
    gxCArrayEnsureExtraCapacity(array, 1);
    gxCArrayAppendValue(array, value);
}

void gxCArrayAppendArray(gxCArray* array, const gxCArray* other)
{
    const uint32_t n = other->count;
    for (uint32_t i = 0; i < n; i++)
        gxCArrayAppendValue(array, other->elements[i]);
}

void gxCArrayAppendArrayWithResize(gxCArray* array, const gxCArray* other)
{
    gxCArrayEnsureExtraCapacity(array, other->count);
    gxCArrayAppendArray(array, other);
}

void gxCArrayInsertValueAtIndex(gxCArray* array, void* value, uint32_t index)
{
    // Grows before the shift so a free slot still remains after the insert.
    if (array->count + 1 >= array->capacity)
        gxCArrayDoubleCapacity(array);
    if (index < array->count)
        memmove(&array->elements[index + 1], &array->elements[index], sizeof(void*) * (array->count - index));
    array->elements[index] = value;
    array->count++;
}

void gxCArrayRemoveValueAtIndex(gxCArray* array, uint32_t index)
{
    array->count--;
    // Keeps the order by moving each later value down one place.
    for (uint32_t i = index; i < array->count; i++)
        array->elements[i] = array->elements[i + 1];
}

void gxCArrayFastRemoveValueAtIndex(gxCArray* array, uint32_t index)
{
    // Moves the last value into the hole; the order is lost.
    array->count--;
    array->elements[index] = array->elements[array->count];
}

void gxCArrayRemoveValue(gxCArray* array, const void* value)
{
    uint32_t index = gxCArrayGetIndexOfValue(array, value);
    if (index != GX_INVALID_INDEX)
        gxCArrayRemoveValueAtIndex(array, index);
}

void gxCArrayRemoveArray(gxCArray* array, const gxCArray* other)
{
    // Removes only the first occurrence of each value in other.
    for (uint32_t i = 0; i < other->count; i++)
        gxCArrayRemoveValue(array, other->elements[i]);
}

void gxCArrayFullRemoveArray(gxCArray* array, const gxCArray* other)
{
    // The same one-pass compaction as the retaining version, with nothing to release, and it drops
    // every occurrence.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < array->count; i++) {
        void* value = array->elements[i];
        if (!gxCArrayContainsValue(other, value))
            array->elements[kept++] = value;
    }
    array->count = kept;
}

}  // namespace g2d
