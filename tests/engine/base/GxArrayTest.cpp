/*
 * Exercises GxArray, the retaining object array: capacity growth, lookups by pointer identity,
 * per-slot retain counts, in-place edits, initialising or extending from itself, equality and deep
 * copies. The probes are created with one reference each and log their tag when destroyed, so an
 * empty log proves no element was freed early. Retain counts are checked after each change to show
 * that every retain was balanced by a release. The plain gxArray and the non-retaining gxCArray
 * follow, with Witness probes that record from their destructors where they still sit in the
 * array.
 */
#include <climits>
#include <cstdlib>

#include "engine/base/GxArray.h"
#include "engine/base/GxInteger.h"
#include "engine/base/GxString.h"
#include "tests/engine/base/ObjectTestSupport.h"

using namespace g2d;
using objtest::PoolTest;
using objtest::Probe;

namespace {

using Log = std::vector<std::string>;

// Snapshots the elements in order as a vector, for comparison in one EXPECT_EQ.
std::vector<GxObject*> elementsOf(const GxArray* array)
{
    std::vector<GxObject*> out;
    for (uint32_t i = 0; i < array->count(); i++)
        out.push_back(array->objectAtIndex(i));
    return out;
}

// Three probes owned by the test (one reference each), released at the end.
class ArrayTest : public PoolTest {
protected:
    // Each probe starts with the single reference the fixture holds.
    void SetUp() override
    {
        PoolTest::SetUp();
        a = new Probe(&log, "a");
        b = new Probe(&log, "b");
        c = new Probe(&log, "c");
        d = new Probe(&log, "d");
    }
    void TearDown() override
    {
        // The probes are released before PoolTest's own teardown runs.
        d->release();
        c->release();
        b->release();
        a->release();
        PoolTest::TearDown();
    }
    Log log;
    Probe *a, *b, *c, *d;
};

TEST_F(ArrayTest, CapacityDoublesOnlyWhenRoomIsNeeded)
{
    GxArray* array = GxArray::create();
    std::vector<uint32_t> capacities = {array->capacity()};
    for (Probe* p : {a, b, c, d, a}) {
        array->addObject(p);
        capacities.push_back(array->capacity());
    }
    // Capacity starts at 1 and doubles only on a full add: a fits, b makes 2, c makes 4, d fits,
    // and the second a makes 8.
    EXPECT_EQ(capacities, std::vector<uint32_t>({1, 1, 2, 4, 4, 8}));
    array->removeAllObjects();
    EXPECT_EQ(array->capacity(), 8u);  // removal keeps the storage
    array->reduceMemoryFootprint();
    // Shrinking an empty array stops at a capacity of 1, not 0.
    EXPECT_EQ(array->capacity(), 1u);
    for (Probe* p : {a, b, c})
        array->addObject(p);
    // Re-initialising drops the three earlier elements; the shrink to 3 afterwards shows only the
    // later three remain.
    array->initWithCapacity(8);
    for (Probe* p : {a, b, c})
        array->addObject(p);
    array->reduceMemoryFootprint();
    EXPECT_EQ(array->capacity(), 3u);

    // A requested capacity of 0 is raised to 1.
    EXPECT_EQ(GxArray::createWithCapacity(0)->capacity(), 1u);

    GxArray* five = GxArray::create();
    for (Probe* p : {a, b, c, d, a})
        five->addObject(p);
    GxArray* target = GxArray::create();
    // Five elements added into a capacity of 1 grow it by doubling to 8, not to exactly 5.
    target->addObjectsFromArray(five);
    EXPECT_EQ(target->capacity(), 8u);
    EXPECT_EQ(elementsOf(target), elementsOf(five));
}

TEST_F(ArrayTest, LookupsByPointerIdentity)
{
    GxArray* array = GxArray::create();
    EXPECT_EQ(array->lastObject(), nullptr);
    EXPECT_EQ(array->randomObject(), nullptr);
    array->addObject(a);
    array->addObject(b);
    array->addObject(a);
    // With duplicates the first slot wins.
    EXPECT_EQ(array->indexOfObject(a), 0u);
    EXPECT_EQ(array->indexOfObject(b), 1u);
    // 0xFFFFFFFF is the not-found index.
    EXPECT_EQ(array->indexOfObject(c), 0xFFFFFFFFu);
    EXPECT_FALSE(array->containsObject(c));
    EXPECT_EQ(array->lastObject(), a);

    // Equal text is not identity.
    GxString* s1 = GxString::create("x");
    GxString* s2 = GxString::create("x");
    array->addObject(s1);
    EXPECT_EQ(array->indexOfObject(s2), 0xFFFFFFFFu);

    srand(1);
    // Every random pick must be one of the stored elements.
    for (int i = 0; i < 20; i++)
        EXPECT_TRUE(array->containsObject(array->randomObject()));
}

TEST_F(ArrayTest, DuplicatesAreRetainedPerSlotAndRemovedFirstOnly)
{
    GxArray* array = new GxArray();
    array->addObject(a);
    array->addObject(b);
    array->addObject(a);
    // The test's reference plus one for each of the two slots that hold a.
    EXPECT_EQ(a->retainCount(), 3u);

    // Only the first occurrence goes, leaving [b, a].
    array->removeObject(a);
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({b, a}));
    EXPECT_EQ(a->retainCount(), 2u);

    array->removeObject(c);  // absent: nothing changes, nothing released
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(c->retainCount(), 1u);

    // Passing false removes b without releasing it, so the test must drop the extra reference
    // itself.
    array->removeObject(b, false);  // leaves without a release
    EXPECT_EQ(b->retainCount(), 2u);
    b->release();

    array->release();
    EXPECT_EQ(a->retainCount(), 1u);
    // No probe was destroyed: every release that ran was balanced.
    EXPECT_TRUE(log.empty());
}

TEST_F(ArrayTest, ChangesInPlace)
{
    struct Case {
        const char* name;
        std::vector<int> start;
        // Captureless lambdas convert to this function pointer; the ints index the probes a to d.
        void (*change)(GxArray*, Probe**);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"insert front", {0, 1}, [](GxArray* x, Probe** p) { x->insertObject(p[2], 0); }, {2, 0, 1}},
        {"insert middle", {0, 1}, [](GxArray* x, Probe** p) { x->insertObject(p[2], 1); }, {0, 2, 1}},
        {"insert at count", {0, 1}, [](GxArray* x, Probe** p) { x->insertObject(p[2], 2); }, {0, 1, 2}},
        {"remove at index", {0, 1, 2}, [](GxArray* x, Probe**) { x->removeObjectAtIndex(1); }, {0, 2}},
        {"remove last", {0, 1, 2}, [](GxArray* x, Probe**) { x->removeLastObject(); }, {0, 1}},
        {"fast remove", {0, 1, 2, 3}, [](GxArray* x, Probe**) { x->fastRemoveObjectAtIndex(0); }, {3, 1, 2}},
        {"fast remove object", {0, 1, 2}, [](GxArray* x, Probe** p) { x->fastRemoveObject(p[1]); }, {0, 2}},
        {"fast remove absent", {0, 1}, [](GxArray* x, Probe** p) { x->fastRemoveObject(p[3]); }, {0, 1}},
        {"exchange", {0, 1, 2}, [](GxArray* x, Probe** p) { x->exchangeObject(p[0], p[2]); }, {2, 1, 0}},
        {"exchange absent", {0, 1}, [](GxArray* x, Probe** p) { x->exchangeObject(p[0], p[3]); }, {0, 1}},
        {"exchange index", {0, 1, 2}, [](GxArray* x, Probe**) { x->exchangeObjectAtIndex(0, 1); }, {1, 0, 2}},
        {"reverse 1", {0}, [](GxArray* x, Probe**) { x->reverseObjects(); }, {0}},
        {"reverse 3", {0, 1, 2}, [](GxArray* x, Probe**) { x->reverseObjects(); }, {2, 1, 0}},
        {"reverse 4", {0, 1, 2, 3}, [](GxArray* x, Probe**) { x->reverseObjects(); }, {3, 2, 1, 0}},
        {"replace", {0, 1, 2}, [](GxArray* x, Probe** p) { x->replaceObjectAtIndex(1, p[3]); }, {0, 3, 2}},
        {"remove in array", {0, 1, 2, 1},
         [](GxArray* x, Probe** p) {
             GxArray* other = new GxArray();
             // The variadic list ends at nullptr.
             other->initWithObjects(p[1], p[3], p[0], nullptr);
             // On [0,1,2,1], removing {1,3,0} takes out only the first 1 and the 0, ignores the
             // absent 3, and leaves [2,1].
             x->removeObjectsInArray(other);
             other->release();
         },
         {2, 1}},
    };
    Probe* probes[] = {a, b, c, d};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GxArray* array = new GxArray();
        for (int i : k.start)
            array->addObject(probes[i]);
        k.change(array, probes);
        std::vector<GxObject*> expected;
        for (int i : k.expected)
            expected.push_back(probes[i]);
        EXPECT_EQ(elementsOf(array), expected);
        array->release();
        // Releasing the array must bring every probe back to the fixture's single reference.
        for (Probe* p : probes)
            EXPECT_EQ(p->retainCount(), 1u) << p->tag();  // every retain was balanced
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ArrayTest, ReplaceReleasesTheOldElementOnlyWithTheFlag)
{
    GxArray* array = GxArray::createWithObjects(a, b, nullptr);
    EXPECT_EQ(b->retainCount(), 2u);
    // With true, the displaced b is released back to the test's lone reference.
    array->replaceObjectAtIndex(1, c, true);
    EXPECT_EQ(b->retainCount(), 1u);
    array->replaceObjectAtIndex(1, d, false);
    // With false, c leaves the slot still holding the array's reference, which the next line
    // returns.
    EXPECT_EQ(c->retainCount(), 2u);  // left the array still counted
    c->release();
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({a, d}));
}

TEST_F(ArrayTest, InitialisationAndCreation)
{
    // An empty variadic list yields null rather than an empty array.
    EXPECT_EQ(GxArray::createWithObjects(nullptr), nullptr);
    GxArray* array = GxArray::createWithObjects(a, b, c, nullptr);
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({a, b, c}));

    GxArray* other = new GxArray();
    // Fails and leaves the array empty.
    EXPECT_FALSE(other->initWithObjects(nullptr));
    EXPECT_EQ(other->count(), 0u);
    EXPECT_TRUE(other->initWithObject(d));
    EXPECT_EQ(elementsOf(other), std::vector<GxObject*>({d}));
    EXPECT_TRUE(other->initWithArray(array));
    EXPECT_EQ(elementsOf(other), std::vector<GxObject*>({a, b, c}));
    // Re-initialising from array released d; a is held by the test, array and other.
    EXPECT_EQ(d->retainCount(), 1u);
    EXPECT_EQ(a->retainCount(), 3u);
    other->release();
    EXPECT_EQ(GxArray::createWithObject(b)->lastObject(), b);
}

TEST_F(ArrayTest, InitialisingOrExtendingFromItselfKeepsTheElements)
{
    GxArray* array = new GxArray();
    Probe* only = new Probe(&log, "only");
    array->addObject(only);
    // From here on, the array's slot is the only thing keeping only alive.
    only->release();  // the array's reference is the only one
    array->addObject(a);

    // Initialising from itself must not release the elements before taking them again; the empty
    // log shows only survived.
    array->initWithArray(array);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({only, a}));

    // Extending from itself appends the original two once, giving four.
    array->addObjectsFromArray(array);
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({only, a, only, a}));
    EXPECT_EQ(only->retainCount(), 2u);

    // only must survive being replaced by itself even though the array holds its only reference.
    array->initWithObject(only);  // held only by the array it re-initialises
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(elementsOf(array), std::vector<GxObject*>({only}));
    array->release();
    // Releasing the array frees only; a lives on through the fixture.
    EXPECT_EQ(log, Log({"only"}));
}

TEST_F(ArrayTest, IsEqualToArrayComparesElementsUpToThisCount)
{
    GxArray* x = GxArray::createWithObjects(GxString::create("p"), GxString::create("q"), nullptr);
    GxArray* same = GxArray::createWithObjects(GxString::create("p"), GxString::create("q"), nullptr);
    GxArray* longer = GxArray::createWithObjects(GxString::create("p"), GxString::create("q"), a, nullptr);
    GxArray* shorter = GxArray::createWithObjects(GxString::create("p"), nullptr);
    GxArray* differs = GxArray::createWithObjects(GxString::create("p"), GxString::create("r"), nullptr);
    EXPECT_TRUE(x->isEqualToArray(same));
    // The comparison stops at x's count, so a longer array with matching leading elements still
    // counts as equal.
    EXPECT_TRUE(x->isEqualToArray(longer));
    EXPECT_FALSE(x->isEqualToArray(shorter));
    EXPECT_FALSE(x->isEqualToArray(differs));
    // Two empty arrays compare equal.
    EXPECT_TRUE(GxArray::create()->isEqualToArray(GxArray::create()));
}

TEST_F(ArrayTest, CopyIsDeep)
{
    GxArray* source = GxArray::createWithObjects(GxString::create("one"), GxString::create("two"), nullptr);
    GxArray* copy = static_cast<GxArray*>(source->copy());
    ASSERT_NE(copy, nullptr);
    // The copy is returned with one reference and not placed in the autorelease pool.
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getAutoreleaseCount(), 0u);
    EXPECT_TRUE(source->isEqualToArray(copy));
    for (uint32_t i = 0; i < copy->count(); i++) {
        // Each element is a new object held only by the copy.
        EXPECT_NE(copy->objectAtIndex(i), source->objectAtIndex(i));
        EXPECT_EQ(copy->objectAtIndex(i)->retainCount(), 1u);
    }
    GxArray* viaCreate = GxArray::createWithArray(source);
    EXPECT_TRUE(source->isEqualToArray(viaCreate));
    copy->release();

    // An element that cannot be copied fails the copy instead of storing null.
    GxArray* mixed = GxArray::createWithObjects(GxString::create("s"), GxInteger::create(1), nullptr);
    // GxInteger elements make both copy and createWithArray return null.
    EXPECT_EQ(mixed->copy(), nullptr);
    EXPECT_EQ(GxArray::createWithArray(mixed), nullptr);
}

// ---- the plain arrays ----

// A probe that, while dying, reports where it still sits in the array it belonged to.
struct Witness : Probe {
    Witness(std::vector<std::string>* log, std::string tag, gxArray** owner) : Probe(log, std::move(tag)), owner(owner) {}
    // Records the index at which the dying probe still sits in *owner; report must be set before
    // the last release.
    ~Witness() override { *report = gxArrayGetIndexOfObject(*owner, this); }
    gxArray** owner;
    uint32_t* report = nullptr;
};

TEST(PlainArray, RemovalAtIndexReleasesWhileTheElementIsInPlace)
{
    gxArray* array = gxArrayNew(0);
    // A requested capacity of 0 becomes 1.
    EXPECT_EQ(array->capacity, 1u);
    Log log;
    uint32_t seen = 0;
    Witness* w = new Witness(&log, "w", &array);
    w->report = &seen;
    GxObject* other = new GxObject();
    gxArrayAppendObjectWithResize(array, other);
    gxArrayAppendObjectWithResize(array, w);
    // From here on the array's reference is the only one.
    w->release();
    // The release runs while w still occupies index 1, so its destructor reports 1.
    gxArrayRemoveObjectAtIndex(array, 1, true);
    EXPECT_EQ(seen, 1u);  // still at its index when its destructor ran
    EXPECT_EQ(array->count, 1u);
    gxArrayFree(&array);
    // Freeing sets the caller's pointer to null.
    EXPECT_EQ(array, nullptr);
    other->release();
}

TEST(PlainArray, RemoveAllLowersTheCountBeforeEachRelease)
{
    gxArray* array = gxArrayNew(4);
    Log log;
    uint32_t seenA = 0, seenB = 0;
    Witness* a = new Witness(&log, "a", &array);
    Witness* b = new Witness(&log, "b", &array);
    a->report = &seenA;
    b->report = &seenB;
    gxArrayAppendObject(array, a);
    gxArrayAppendObject(array, b);
    a->release();
    b->release();
    // Elements go from last to first, with the count lowered before each release, so each
    // destructor finds itself absent.
    gxArrayRemoveAllObjects(array);
    EXPECT_EQ(log, Log({"b", "a"}));  // last to first
    EXPECT_EQ(seenA, GX_INVALID_INDEX);
    EXPECT_EQ(seenB, GX_INVALID_INDEX);
    // Removing everything keeps the storage.
    EXPECT_EQ(array->capacity, 4u);
    gxArrayFree(&array);
    gxArrayFree(&array);  // already null: nothing
}

TEST(PlainArray, FullRemoveKeepsOrderAndReleasesDropped)
{
    gxArray* array = gxArrayNew(1);
    gxArray* drop = gxArrayNew(1);
    GxObject* o[5];
    for (auto& x : o) {
        x = new GxObject();
        gxArrayAppendObjectWithResize(array, x);
    }
    gxArrayAppendObjectWithResize(drop, o[1]);
    gxArrayAppendObjectWithResize(drop, o[3]);
    // Every element listed in drop is removed and the survivors keep their order: [0, 2, 4].
    gxArrayFullRemoveArray(array, drop);
    ASSERT_EQ(array->count, 3u);
    EXPECT_EQ(array->elements[0], o[0]);
    EXPECT_EQ(array->elements[1], o[2]);
    EXPECT_EQ(array->elements[2], o[4]);
    EXPECT_EQ(o[1]->retainCount(), 2u);  // the drop list's and the test's
    // Nothing from drop is left in array, so the count stays at 3.
    gxArrayRemoveArray(array, drop);     // none left to remove
    EXPECT_EQ(array->count, 3u);
    gxArrayFree(&drop);
    gxArrayFree(&array);
    for (auto& x : o) {
        // After both frees, only the test's reference remains on each object.
        EXPECT_EQ(x->retainCount(), 1u);
        x->release();
    }
}

TEST(PlainArray, NonRetainingArrayKeepsAFreeSlotAfterEveryAppend)
{
    gxCArray* array = gxCArrayNew(1);
    int v[6];
    gxCArrayAppendValue(array, &v[0]);
    // The array grows so that a free slot always stays after the append: capacity 1 becomes 2,
    // then 4.
    EXPECT_EQ(array->capacity, 2u);
    gxCArrayAppendValue(array, &v[1]);
    EXPECT_EQ(array->capacity, 4u);
    gxCArrayInsertValueAtIndex(array, &v[2], 0);
    // [v2, v0, v1] with v3 inserted at index 2 gives [v2, v0, v3, v1].
    gxCArrayInsertValueAtIndex(array, &v[3], 2);
    EXPECT_LT(array->count, array->capacity);
    std::vector<void*> got(array->elements, array->elements + array->count);
    EXPECT_EQ(got, std::vector<void*>({&v[2], &v[0], &v[3], &v[1]}));
    EXPECT_TRUE(gxCArrayContainsValue(array, &v[3]));
    gxCArrayRemoveValue(array, &v[3]);
    gxCArrayRemoveValue(array, &v[5]);  // absent
    got.assign(array->elements, array->elements + array->count);
    EXPECT_EQ(got, std::vector<void*>({&v[2], &v[0], &v[1]}));
    // Fast removal moves the last value into the hole: [v2, v0, v1] becomes [v1, v0].
    gxCArrayFastRemoveValueAtIndex(array, 0);
    got.assign(array->elements, array->elements + array->count);
    EXPECT_EQ(got, std::vector<void*>({&v[1], &v[0]}));

    gxCArray* other = gxCArrayNew(0);
    gxCArrayAppendValueWithResize(other, &v[0]);
    // Appending from itself copies the original two values once, giving four.
    gxCArrayAppendArrayWithResize(array, array);  // from itself
    got.assign(array->elements, array->elements + array->count);
    EXPECT_EQ(got, std::vector<void*>({&v[1], &v[0], &v[1], &v[0]}));
    // Every occurrence of v0 goes, leaving [v1, v1].
    gxCArrayFullRemoveArray(array, other);
    got.assign(array->elements, array->elements + array->count);
    EXPECT_EQ(got, std::vector<void*>({&v[1], &v[1]}));
    EXPECT_EQ(gxCArrayGetIndexOfValue(array, &v[0]), GX_INVALID_INDEX);
    gxCArrayRemoveAllValues(array);
    EXPECT_EQ(array->count, 0u);
    gxCArrayFree(other);
    gxCArrayFree(array);
    // Freeing null does nothing.
    gxCArrayFree(nullptr);
}

}  // namespace
