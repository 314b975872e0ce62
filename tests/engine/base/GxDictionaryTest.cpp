/*
 * Exercises GxDictionary through the PoolTest fixture, with Probe objects that append their tag to
 * a Log when destroyed, so tests can assert when values die and in what order. A dictionary takes
 * its key type, text or integer, from the first key stored. It keeps that type after being emptied
 * and refuses keys of the other kind with a G2d-tagged message. Keys keep insertion order, and
 * replacing a value moves its key to the end; allKeys, copies and destruction all follow that
 * order. The last test loads dictionaries and arrays from property list files, in owned and
 * autoreleased forms.
 */
#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxInteger.h"
#include "engine/base/GxString.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace g2d;
using objtest::PoolTest;
using objtest::Probe;

namespace {

using Log = std::vector<std::string>;

// Reads every element as a GxString, so it suits text keys or arrays of strings only. A null
// array, which allKeys returns for an empty dictionary, gives an empty vector.
std::vector<std::string> stringKeys(GxArray* keys)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; keys && i < keys->count(); i++)
        out.push_back(static_cast<GxString*>(keys->objectAtIndex(i))->getString());
    return out;
}

// Reads every element as a GxInteger into an int; a null array gives an empty vector.
std::vector<int> intKeys(GxArray* keys)
{
    std::vector<int> out;
    for (uint32_t i = 0; keys && i < keys->count(); i++)
        out.push_back(static_cast<GxInteger*>(keys->objectAtIndex(i))->getValue());
    return out;
}

TEST_F(PoolTest, NewDictionaryIsEmptyAndUntyped)
{
    GxDictionary* dict = GxDictionary::create();
    EXPECT_EQ(dict->count(), 0u);
    // The key type stays unknown until the first setObject, and the lookups, removals and queries
    // below must leave it that way.
    EXPECT_EQ(dict->getKeyType(), GxDictionary::kGxDictUnknown);
    EXPECT_EQ(dict->objectForKey("a"), nullptr);
    EXPECT_EQ(dict->objectForKey(intptr_t(1)), nullptr);
    dict->removeObjectForKey("a");
    dict->removeObjectForKey(intptr_t(1));
    // An empty dictionary answers allKeys and allKeysForObject with null rather than an empty
    // array. A non-empty dictionary with no matching value returns an empty array instead.
    EXPECT_EQ(dict->allKeys(), nullptr);
    EXPECT_EQ(dict->allKeysForObject(dict), nullptr);
    EXPECT_EQ(dict->randomObject(), nullptr);
    EXPECT_EQ(dict->getKeyType(), GxDictionary::kGxDictUnknown);
}

TEST_F(PoolTest, ReplacingAValueMovesItsKeyToTheEnd)
{
    Log log;
    GxDictionary* dict = new GxDictionary();
    Probe* v[4];
    for (int i = 0; i < 4; i++)
        v[i] = new Probe(&log, std::to_string(i));
    dict->setObject(v[0], "a");
    dict->setObject(v[1], "b");
    dict->setObject(v[2], "c");
    EXPECT_EQ(dict->getKeyType(), GxDictionary::kGxDictStr);
    // One reference from the Probe's construction, one from the dictionary.
    EXPECT_EQ(v[0]->retainCount(), 2u);

    // Replacing the value at "a" releases the old value, retains the new one and moves "a" after
    // "b" and "c".
    dict->setObject(v[3], "a");
    EXPECT_EQ(stringKeys(dict->allKeys()), std::vector<std::string>({"b", "c", "a"}));
    EXPECT_EQ(v[0]->retainCount(), 1u);  // released once
    EXPECT_EQ(v[3]->retainCount(), 2u);  // retained once
    EXPECT_EQ(dict->objectForKey("a"), v[3]);

    dict->setObject(v[3], "a");  // the same object again: nothing moves, nothing is counted
    EXPECT_EQ(stringKeys(dict->allKeys()), std::vector<std::string>({"b", "c", "a"}));
    EXPECT_EQ(v[3]->retainCount(), 2u);
    EXPECT_EQ(dict->count(), 3u);

    // A value whose only holder is the dictionary survives its own replacement bookkeeping.
    dict->setObject(v[0], "b");
    v[0]->release();
    dict->setObject(v[1], "b");
    EXPECT_EQ(log, Log({"0"}));

    // Removing "c" leaves v[2] with only the test's reference; the missing "zz" is ignored.
    dict->removeObjectForKey("c");
    dict->removeObjectForKey("zz");
    EXPECT_EQ(stringKeys(dict->allKeys()), std::vector<std::string>({"a", "b"}));
    // Of the test's releases, only v[2]'s kills, since no entry holds it. v[3] at "a" and v[1] at
    // "b" die when the dictionary is released, in key order, giving 0, 2, 3, 1.
    for (int i = 1; i < 4; i++)
        v[i]->release();
    dict->release();
    EXPECT_EQ(log, Log({"0", "2", "3", "1"}));
}

TEST_F(PoolTest, ClearingKeepsTheKeyTypeAndOtherKindsAreRefused)
{
    GxDictionary* dict = new GxDictionary();
    GxString* value = GxString::create("v");
    dict->setObject(value, intptr_t(5));
    // Emptying keeps kGxDictInt, so a text key is still refused below.
    dict->removeAllObjects();
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->getKeyType(), GxDictionary::kGxDictInt);
    EXPECT_EQ(dict->randomObject(), nullptr);

    vytest::StderrCapture out;
    // The refused key prints a "G2d: " line on standard error, stores nothing and leaves the value
    // at its single pool reference.
    dict->setObject(value, "12345678");  // text key into an integer dictionary
    EXPECT_NE(out.take().find("G2d: "), std::string::npos);
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(value->retainCount(), 1u);

    dict->setObject(value, intptr_t(0x3837363534333231));  // the bytes of "12345678"
    // Text lookups and removals on an integer dictionary find nothing, so the count stays at one.
    EXPECT_EQ(dict->objectForKey("12345678"), nullptr);
    EXPECT_EQ(dict->objectForKey(intptr_t(0x3837363534333231)), value);
    dict->removeObjectForKey("12345678");
    EXPECT_EQ(dict->count(), 1u);
    dict->release();
    // Releasing the dictionary drops its reference, returning the value to the pool's one.
    EXPECT_EQ(value->retainCount(), 1u);
}

TEST_F(PoolTest, IntegerKeysWiderThan32Bits)
{
    GxDictionary* dict = GxDictionary::create();
    GxString* wide = GxString::create("wide");
    GxString* narrow = GxString::create("narrow");
    // 4294967298 is 2^32 + 2, so the two keys share their low 32 bits yet must be stored as
    // separate entries.
    dict->setObject(wide, intptr_t(4294967298LL));
    dict->setObject(narrow, intptr_t(2));
    EXPECT_EQ(dict->count(), 2u);  // distinct keys although they narrow alike
    EXPECT_EQ(dict->objectForKey(intptr_t(4294967298LL)), wide);
    EXPECT_EQ(dict->objectForKey(intptr_t(2)), narrow);
    // Read through intKeys, both keys come out as 2, while the lookups above still tell them apart
    // at full width.
    EXPECT_EQ(intKeys(dict->allKeys()), std::vector<int>({2, 2}));
    EXPECT_EQ(intKeys(dict->allKeysForObject(wide)), std::vector<int>({2}));
    EXPECT_EQ(dict->valueForKey(intptr_t(4294967298LL)), wide);
    dict->setObject(GxInteger::create(9), intptr_t(-1));
    EXPECT_EQ(intKeys(dict->allKeys()), std::vector<int>({2, 2, -1}));
    // Removing the wide key must leave the narrow one reachable.
    dict->removeObjectForKey(intptr_t(4294967298LL));
    EXPECT_EQ(dict->objectForKey(intptr_t(2)), narrow);
    EXPECT_EQ(dict->count(), 2u);

    // Fixes the C library's random seed before the draws; with two entries, every draw must find a
    // value.
    srand(3);
    for (int i = 0; i < 20; i++)
        EXPECT_NE(dict->randomObject(), nullptr);
}

TEST_F(PoolTest, LookupsAndKeyLists)
{
    GxDictionary* dict = GxDictionary::create();
    GxString* s = GxString::create("text");
    GxInteger* n = GxInteger::create(4);
    dict->setObject(s, "s");
    dict->setObject(n, "n");
    dict->setObject(s, "t");
    // n now sits under two keys, "n" and the empty text.
    dict->setObject(n, "");  // the empty text is a key like any other

    EXPECT_EQ(dict->valueForKey("s"), s);
    // valueForKey gives a zero-length result, not null, both for a value that is not a string and
    // for a missing key. Callers can therefore use it without a null check.
    EXPECT_EQ(dict->valueForKey("n")->length(), 0u);  // not a string
    EXPECT_EQ(dict->valueForKey("missing")->length(), 0u);
    EXPECT_EQ(dict->objectForKey(""), n);
    // Keys are texts: a lookup stops at the first zero byte.
    EXPECT_EQ(dict->objectForKey(std::string("s\0x", 3)), s);

    // allKeysForObject matches by identity and lists keys in insertion order.
    EXPECT_EQ(stringKeys(dict->allKeysForObject(s)), std::vector<std::string>({"s", "t"}));
    GxArray* none = dict->allKeysForObject(GxString::create("text"));  // equal, not identical
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0u);
    GxArray* keys = dict->allKeys();
    // The returned array is sized exactly to the four keys.
    EXPECT_EQ(keys->capacity(), 4u);
    EXPECT_EQ(keys->objectAtIndex(0)->retainCount(), 1u);  // held by the array only
}

TEST_F(PoolTest, LongKeysAreStoredWhole)
{
    GxDictionary* dict = GxDictionary::create();
    GxString* first = GxString::create("first");
    GxString* second = GxString::create("second");
    std::string key(300, 'k');
    // Changing the first character makes the key differ from every suffix of itself.
    key[0] = 'A';
    // tail is the last 256 of the 300 characters; not finding it shows that lookups compare the
    // whole stored key.
    const std::string tail = key.substr(44);
    dict->setObject(first, key);
    EXPECT_EQ(dict->objectForKey(key), first);
    EXPECT_EQ(dict->objectForKey(tail), nullptr);
    dict->setObject(second, key);  // replaces rather than adding a second element
    EXPECT_EQ(dict->count(), 1u);
    EXPECT_EQ(stringKeys(dict->allKeys()), std::vector<std::string>({key}));
    // The first element keeps the whole 300-character key as its text key.
    EXPECT_STREQ(dict->getFirstElement()->getStrKey(), key.c_str());
}

TEST_F(PoolTest, RemoveObjectsForKeysTakesOnlyStrings)
{
    GxDictionary* dict = GxDictionary::create();
    GxString* v = GxString::create("v");
    for (const char* k : {"a", "b", "c", "d"})
        dict->setObject(v, k);
    // A null or empty list removes nothing.
    dict->removeObjectsForKeys(nullptr);
    dict->removeObjectsForKeys(GxArray::create());
    GxArray* keys = GxArray::createWithObjects(GxString::create("b"), GxInteger::create(7), GxString::create("zz"),
                                               GxString::create("d"), nullptr);
    // Only text keys are used: the GxInteger 7 is skipped and the missing "zz" is ignored, so only
    // "b" and "d" go.
    dict->removeObjectsForKeys(keys);
    EXPECT_EQ(stringKeys(dict->allKeys()), std::vector<std::string>({"a", "c"}));
    EXPECT_EQ(v->retainCount(), 3u);  // the pool's and two entries'
}

TEST_F(PoolTest, CopiesKeepKeysOrderAndCopyValues)
{
    GxDictionary* dict = GxDictionary::create();
    for (const char* k : {"z", "a", "m"})
        dict->setObject(GxString::create(std::string("value-") + k), k);
    dict->setObject(GxString::create("value-z2"), "z");  // z moves last

    // copy returns a retained dictionary outside the pool. Each value in it is copied, giving a
    // distinct, equal object owned by the copy alone.
    GxDictionary* copy = static_cast<GxDictionary*>(dict->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getKeyType(), GxDictionary::kGxDictStr);
    // The copy keeps the order a, m, z that replacing "z" produced.
    EXPECT_EQ(stringKeys(copy->allKeys()), std::vector<std::string>({"a", "m", "z"}));
    for (const char* k : {"a", "m", "z"}) {
        EXPECT_NE(copy->objectForKey(k), dict->objectForKey(k));
        EXPECT_TRUE(copy->objectForKey(k)->isEqual(dict->objectForKey(k)));
        EXPECT_EQ(copy->objectForKey(k)->retainCount(), 1u);
    }
    copy->release();

    GxDictionary* ints = GxDictionary::create();
    ints->setObject(GxString::create("x"), intptr_t(1) << 40);
    ints->setObject(GxString::create("y"), intptr_t(-3));
    // createWithDictionary copies integer keys at full width, as the lookup by 1 << 40 shows.
    GxDictionary* intCopy = GxDictionary::createWithDictionary(ints);
    EXPECT_EQ(intCopy->getKeyType(), GxDictionary::kGxDictInt);
    EXPECT_STREQ(static_cast<GxString*>(intCopy->objectForKey(intptr_t(1) << 40))->getCString(), "x");
    EXPECT_EQ(intKeys(intCopy->allKeys()), intKeys(ints->allKeys()));

    // An empty, untyped dictionary copies to an empty one that is still untyped.
    GxDictionary* untyped = static_cast<GxDictionary*>(GxDictionary::create()->copy());
    EXPECT_EQ(untyped->getKeyType(), GxDictionary::kGxDictUnknown);
    untyped->release();

    ints->setObject(GxInteger::create(1), intptr_t(2));  // cannot be copied
    // One value whose copy is null makes the whole copy fail, through copy and through
    // createWithDictionary alike.
    EXPECT_EQ(ints->copy(), nullptr);
    EXPECT_EQ(GxDictionary::createWithDictionary(ints), nullptr);
}

TEST_F(PoolTest, DestroyingADictionaryReleasesValuesInInsertionOrder)
{
    Log log;
    GxDictionary* dict = new GxDictionary();
    for (const char* k : {"p", "q", "r"}) {
        Probe* p = new Probe(&log, k);
        // Each Probe is released right after insertion, so the dictionary is its only holder and
        // its death shows when the dictionary lets go.
        dict->setObject(p, k);
        p->release();
    }
    // Removing "q" releases its value at once, before the dictionary dies.
    dict->removeObjectForKey("q");
    EXPECT_EQ(log, Log({"q"}));
    dict->release();
    // The remaining values die in insertion order, p before r.
    EXPECT_EQ(log, Log({"q", "p", "r"}));
}

}  // namespace

namespace {

TEST_F(PoolTest, ContainersFromPropertyListFiles)
{
    vytest::TempDir dir;
    const std::string dictPlist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
        "<dict><key>name</key><string>value</string><key>n</key><integer>3</integer></dict>\n</plist>\n";
    const std::string arrayPlist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
        "<array><string>a</string><string>b</string></array>\n</plist>\n";
    ASSERT_TRUE(vytest::writeFile(dir.file("d.plist"), dictPlist.data(), dictPlist.size()));
    ASSERT_TRUE(vytest::writeFile(dir.file("a.plist"), arrayPlist.data(), arrayPlist.size()));

    // The Retained loader hands the caller its only reference, outside any pool.
    GxDictionary* owned = GxDictionary::createWithContentsOfFileRetained(dir.file("d.plist").c_str());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->retainCount(), 1u);
    EXPECT_EQ(owned->getAutoreleaseCount(), 0u);
    EXPECT_STREQ(owned->valueForKey("name")->getCString(), "value");
    // valueForKey gives an empty text for values that are not strings, so reading 3 here means the
    // integer element is kept as text.
    EXPECT_EQ(owned->valueForKey("n")->intValue(), 3);
    owned->release();

    // The plain loader adds its result to the current pool once.
    GxDictionary* pooled = GxDictionary::createWithContentsOfFile(dir.file("d.plist").c_str());
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->getAutoreleaseCount(), 1u);

    GxArray* array = GxArray::createWithContentsOfFileRetained(dir.file("a.plist").c_str());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->retainCount(), 1u);
    // stringKeys works on any array of strings, here the array's values.
    EXPECT_EQ(stringKeys(array), std::vector<std::string>({"a", "b"}));
    array->release();
    GxArray* pooledArray = GxArray::createWithContentsOfFile(dir.file("a.plist").c_str());
    ASSERT_NE(pooledArray, nullptr);
    EXPECT_EQ(pooledArray->getAutoreleaseCount(), 1u);

    // A null path yields null from both loaders.
    EXPECT_EQ(GxDictionary::createWithContentsOfFile(nullptr), nullptr);
    EXPECT_EQ(GxArray::createWithContentsOfFile(nullptr), nullptr);
}

}  // namespace
