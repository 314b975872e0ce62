/*
 * Tests GxString's number conversions and formatting, its construction from bytes and files, and
 * its equality, copying and comparison. It also tests GxSet's membership, ordering and copies.
 * GxSet keeps each member once, retaining it on the first add and releasing it on a real removal,
 * and walks its members in address order. Probes that log their tag on destruction show when
 * members die.
 */
#include <climits>
#include <cmath>

#include "engine/base/GxInteger.h"
#include "engine/base/GxSet.h"
#include "engine/base/GxString.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace g2d;
using objtest::PoolTest;
using objtest::Probe;

namespace {

using Log = std::vector<std::string>;

TEST(GxString, NumberConversions)
{
    struct Case {
        const char* text;
        int intValue;
        unsigned uintValue;
        float floatValue;
        bool boolValue;
    };
    // boolValue is false only for the empty text, "0" and the exact lowercase "false". The number
    // readers skip leading spaces, take a sign and stop at the first character they cannot use, so
    // "1.5e2" gives the integer 1 and "0x10" gives integer 0 but float 16. uintValue of "-7" wraps
    // to 2^32 - 7 = 4294967289.
    const Case cases[] = {
        {"", 0, 0u, 0.0f, false},
        {"0", 0, 0u, 0.0f, false},
        {"false", 0, 0u, 0.0f, false},
        {"False", 0, 0u, 0.0f, true},
        {"FALSE", 0, 0u, 0.0f, true},
        {"no", 0, 0u, 0.0f, true},
        {"00", 0, 0u, 0.0f, true},
        {"0.0", 0, 0u, 0.0f, true},
        {" 0", 0, 0u, 0.0f, true},
        {"1", 1, 1u, 1.0f, true},
        {"  42abc", 42, 42u, 42.0f, true},
        {"-7", -7, 4294967289u, -7.0f, true},
        {"-1", -1, 4294967295u, -1.0f, true},
        {"+12", 12, 12u, 12.0f, true},
        {"1.5e2", 1, 1u, 150.0f, true},
        {"0x10", 0, 0u, 16.0f, true},
        {"abc", 0, 0u, 0.0f, true},
        {"2147483647", INT_MAX, 2147483647u, 2147483648.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GxString s(c.text);
        EXPECT_EQ(s.intValue(), c.intValue);
        EXPECT_EQ(s.uintValue(), c.uintValue);
        EXPECT_EQ(s.floatValue(), c.floatValue);
        // doubleValue, narrowed to float, matches floatValue in each case.
        EXPECT_EQ(static_cast<float>(s.doubleValue()), c.floatValue);
        EXPECT_EQ(s.boolValue(), c.boolValue);
    }
    // The float reader also accepts inf and nan.
    EXPECT_TRUE(std::isinf(GxString("inf").floatValue()));
    EXPECT_TRUE(std::isnan(GxString("nan").floatValue()));
    EXPECT_FLOAT_EQ(GxString("0.1").floatValue(), 0.1f);
    EXPECT_EQ(GxString("0.1").doubleValue(), 0.1);
}

TEST_F(PoolTest, StringFormattingAndData)
{
    EXPECT_STREQ(GxString::createWithFormat("%d-%s", 7, "x")->getCString(), "7-x");
    // Formatted output is capped at 102399 characters. The cut falls inside the 200000-wide
    // padding, before the digit.
    GxString* huge = GxString::createWithFormat("%200000d", 5);
    EXPECT_EQ(huge->length(), 102399u);
    EXPECT_EQ(huge->getString().back(), ' ');  // cut before the digit

    GxString s("keep");
    // initWithFormat replaces the existing content "keep".
    EXPECT_TRUE(s.initWithFormat("%s=%u", "k", 3u));
    EXPECT_STREQ(s.getCString(), "k=3");

    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    // createWithData stops at the first zero byte; null data gives null and zero length gives an
    // empty string.
    EXPECT_STREQ(GxString::createWithData(bytes, 5)->getCString(), "ab");
    EXPECT_EQ(GxString::createWithData(bytes, 5)->length(), 2u);
    EXPECT_EQ(GxString::createWithData(nullptr, 5), nullptr);
    EXPECT_EQ(GxString::createWithData(bytes, 0)->length(), 0u);
}

TEST_F(PoolTest, StringEqualityCopyAndComparison)
{
    GxString* s = GxString::create("text");
    EXPECT_TRUE(s->isEqual(GxString::create("text")));
    EXPECT_FALSE(s->isEqual(GxString::create("texts")));
    EXPECT_FALSE(s->isEqual(GxInteger::create(0)));
    EXPECT_FALSE(s->isEqual(nullptr));
    // Bytes after a zero byte count for equality.
    EXPECT_FALSE(GxString::create(std::string("a\0b", 3))->isEqual(GxString::create(std::string("a\0c", 3))));

    // copy returns a distinct, equal string that the caller owns alone.
    GxObject* copy = s->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s);
    EXPECT_TRUE(copy->isEqual(s));
    EXPECT_EQ(copy->retainCount(), 1u);
    copy->release();

    GxString withZero(std::string("ab\0cd", 5));
    EXPECT_EQ(withZero.length(), 5u);
    GxString copied(withZero);  // copies up to the zero byte
    EXPECT_EQ(copied.length(), 2u);
    GxString assigned;
    assigned = withZero;  // copies every byte
    EXPECT_EQ(assigned.length(), 5u);

    // compare gives a negative result when the string sorts before the argument, zero when equal,
    // and positive when it sorts after, as with the shorter "tex".
    EXPECT_LT(s->compare("u"), 0);
    EXPECT_EQ(s->compare("text"), 0);
    EXPECT_GT(s->compare("tex"), 0);
}

// Two probes ordered by address, whichever way the allocator placed them.
struct OrderedPair {
    OrderedPair(Log* log)
    {
        Probe* x = new Probe(log, "x");
        Probe* y = new Probe(log, "y");
        // Ordering by address lets the set tests predict GxSet's order wherever the allocator put
        // the two.
        low = x < y ? x : y;
        high = x < y ? y : x;
    }
    Probe* low;
    Probe* high;
};

TEST(GxSet, AddAndRemoveCountOnlyRealChanges)
{
    Log log;
    Probe* p = new Probe(&log, "p");
    GxSet* set = new GxSet();
    set->addObject(p);
    set->addObject(p);
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(p->retainCount(), 2u);  // a repeated add is not retained again
    // A null add is ignored.
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 1);

    Probe* stranger = new Probe(&log, "stranger");
    set->removeObject(stranger);  // not a member: no release
    EXPECT_EQ(stranger->retainCount(), 1u);
    set->removeObject(nullptr);

    set->removeObject(p);
    EXPECT_EQ(set->count(), 0);
    EXPECT_EQ(p->retainCount(), 1u);
    set->removeObject(p);  // a second remove releases nothing
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_FALSE(set->containsObject(p));
    // An empty set's anyObject is null.
    EXPECT_EQ(set->anyObject(), nullptr);
    set->release();
    stranger->release();
    p->release();
    // stranger dies first because the test releases it first; the set never held it.
    EXPECT_EQ(log, Log({"stranger", "p"}));
}

TEST(GxSet, AddressOrderCopiesAndDestruction)
{
    Log log;
    OrderedPair pair(&log);
    GxSet* set = new GxSet();
    set->addObject(pair.high);
    set->addObject(pair.low);
    // anyObject returns the lowest-addressed member, and iteration runs from low to high.
    EXPECT_EQ(set->anyObject(), pair.low);
    std::vector<GxObject*> walked(set->begin(), set->end());
    EXPECT_EQ(walked, std::vector<GxObject*>({pair.low, pair.high}));
    EXPECT_TRUE(set->containsObject(pair.high));

    GxSet* copy = set->copy();
    GxSet* mutableCopy = set->mutableCopy();
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->count(), 2);
    // Four references to low: the test's, the set's, the copy's and the mutable copy's.
    EXPECT_EQ(pair.low->retainCount(), 4u);
    copy->removeObject(pair.low);
    EXPECT_TRUE(set->containsObject(pair.low));  // copies are independent
    copy->release();
    mutableCopy->release();
    set->release();
    // Releasing all three sets leaves each probe with only the test's reference.
    EXPECT_EQ(pair.low->retainCount(), 1u);
    EXPECT_EQ(pair.high->retainCount(), 1u);
    pair.low->release();
    pair.high->release();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PoolTest, SetCreateIsAutoreleased)
{
    Log log;
    Probe* p = new Probe(&log, "p");
    // The created set is autoreleased, so it holds p until the drain and p dies only then.
    GxSet::create()->addObject(p);
    p->release();
    EXPECT_TRUE(log.empty());
    endFrame();
    EXPECT_EQ(log, Log({"p"}));
}

}  // namespace

namespace {

TEST_F(PoolTest, StringFromFileEndsAtTheFirstZeroByte)
{
    vytest::TempDir dir;
    const char bytes[] = {'l', 'i', 'n', 'e', '\n', 0, 'x'};
    ASSERT_TRUE(vytest::writeFile(dir.file("text.bin"), bytes, sizeof(bytes)));
    // Reading a file stops at its first zero byte, so the trailing x is lost.
    GxString* s = GxString::createWithContentsOfFile(dir.file("text.bin").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getString(), "line\n");
    // A missing file or a null path gives null.
    EXPECT_EQ(GxString::createWithContentsOfFile(dir.file("missing.txt").c_str()), nullptr);
    EXPECT_EQ(GxString::createWithContentsOfFile(nullptr), nullptr);
}

}  // namespace
