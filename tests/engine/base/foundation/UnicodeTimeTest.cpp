/*
 * Pins the UTF-8 and UTF-16 helpers and the time functions through table-driven cases and edge
 * inputs. The tests cover character counts under a length limit, decoding single characters,
 * converting between the two encodings with their returned counts, trimming and erasing UTF-16
 * vectors, and how malformed or cut input is handled. A seeded random sweep runs the converters on
 * exactly sized buffers so an address checker can catch overreads. Time cases check millisecond
 * differences and the clock reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/GxTime.h"
#include "engine/base/GxUnicode.h"

using namespace g2d;

namespace {

using Units = std::vector<unsigned short>;

TEST(Utf8, CountStopsAtTheLengthOrTheTerminator) {
    const char text[] = "\xC3\xA9" "a";
    // −1 means read to the terminator. A length of 2 covers the two-byte character, so it counts
    // 1; a length of 1 cuts that character off, so it counts 0; lengths past the text stop at the
    // terminator.
    struct Case { int length; long count; } cases[] = {{-1, 2}, {3, 2}, {10, 2}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(utf8CharCount(text, c.length), c.count) << c.length;
    EXPECT_EQ(utf8CharCount("", -1), 0);
    EXPECT_EQ(utf8CharCount(nullptr, 5), 0);
    // Continuation bytes and FE/FF advance by one each.
    EXPECT_EQ(utf8CharCount("\x80\xBF\xFE\xFF", -1), 4);
    // A sequence cut short by the terminator counts once and ends the text.
    EXPECT_EQ(utf8CharCount("a\xE2\x82", -1), 2);
}

TEST(Utf8, DecodeExamples) {
    struct Case { const char* bytes; int cp; } cases[] = {
        {"\xE2\x82\xAC", 0x20AC}, {"\xE2\x28\xAC", -1}, {"\x80", -1}, {"A", 0x41}, {"\xC3\xA9", 0xE9},
        {"\xF0\x9F\x98\x80", 0x1F600}, {"\xFE", -1}, {"\xFF", -1},
        {"\xF8\x88\x80\x80\x80", 0x200000},  // five-byte forms are taken as computed
        {"\xC0\x80", 0},                      // overlong, accepted as computed
        {"\xE2\x82", -1},                     // cut by the terminator
    };
    // A bad lead or continuation byte decodes to −1. Longer and overlong forms are returned as
    // computed, without range checks.
    for (const auto& c : cases) EXPECT_EQ(utf8DecodeChar(c.bytes), c.cp) << c.bytes;
}

TEST(Utf8, ToUtf16) {
    int count = -1;
    std::unique_ptr<unsigned short[]> empty(utf8ToUtf16("", -1, &count));
    EXPECT_EQ(count, 0);
    // The output is terminated even when empty, and count excludes the terminator.
    EXPECT_EQ(empty[0], 0);

    std::unique_ptr<unsigned short[]> u(utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\x80\xF0\x9F\x98\x80", -1, &count));
    ASSERT_EQ(count, 5);
    // The stray continuation byte becomes 0xFFFF. A code point above 16 bits keeps only its low 16
    // bits, so 0x1F600 becomes 0xF600.
    const unsigned short expect[] = {0x61, 0xE9, 0x20AC, 0xFFFF, 0xF600, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(u[i], expect[i]) << i;
    EXPECT_EQ(utf16Length(u.get()), 5);

    // Length-limited: the cut euro sign is left out.
    std::unique_ptr<unsigned short[]> cut(utf8ToUtf16("a\xE2\x82\xAC", 3, &count));
    EXPECT_EQ(count, 1);
    // With only 3 bytes allowed, the euro sign is incomplete and dropped, and the terminator
    // follows the single 'a'.
    EXPECT_EQ(cut[1], 0);
}

TEST(Utf16, SpacesTrimAndErase) {
    struct Case { Units in, out; } cases[] = {
        {{0x61, 0x3000, 0x20}, {0x61}},
        {{0x61, 0x20, 0x62}, {0x61, 0x20, 0x62}},
        {{0x20, 0x20, 0x20}, {}},
        {{}, {}},
        {{0x61, 0x2028, 0x205F, 0x0D}, {0x61}},
    };
    // Taken by value, so each case is trimmed on its own copy.
    for (auto c : cases) {
        trimTrailingUnicodeSpace(c.in);
        EXPECT_EQ(c.in, c.out);
    }
    EXPECT_FALSE(isUnicodeSpace(0x200B));
    EXPECT_FALSE(isUnicodeSpace(0x0E));
    // Returns the index of the last unit that differs from the given one, or −1 when there is
    // none.
    EXPECT_EQ(utf16LastIndexNotChar({0x61, 0x62, 0x20, 0x20}, 0x20), 1);
    EXPECT_EQ(utf16LastIndexNotChar({}, 0x20), -1);
    Units v = {1, 2, 3};
    utf16EraseFrom(v, 3);
    // Indexes at or past the end, or negative, leave the vector unchanged.
    utf16EraseFrom(v, -1);
    EXPECT_EQ(v.size(), 3u);
    utf16EraseFrom(v, 1);
    EXPECT_EQ(v, Units{1});
    const unsigned short z[] = {5, 6, 0, 7};
    // Copying stops at the first 0, so the 7 after it is dropped.
    EXPECT_EQ(utf16ToVector(z), (Units{5, 6}));
}

TEST(Utf16, ToUtf8SizesAndSurrogates) {
    struct Unit { unsigned short u; int bytes; } units[] = {{0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}};
    for (const auto& c : units) {
        char buf[4] = {};
        // A null buffer returns only the byte count. The cases sit at the edges where the count
        // moves from 1 to 2 to 3 bytes.
        EXPECT_EQ(utf16UnitToUtf8(c.u, nullptr), c.bytes);
        EXPECT_EQ(utf16UnitToUtf8(c.u, buf), c.bytes);
    }

    long read = -1, written = -1;
    const unsigned short pair[] = {0x61, 0xD83D, 0xDE00, 0x20AC, 0};
    std::unique_ptr<char[]> s(utf16ToUtf8(pair, -1, &read, &written));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s.get(), "a\xF0\x9F\x98\x80\xE2\x82\xAC");
    EXPECT_EQ(read, 4);
    // read counts UTF-16 units before the terminator, here 4. written counts bytes: 1 + 4 + 3 = 8.
    EXPECT_EQ(written, 8);

    // The terminator ends the text even when a longer length is given.
    const unsigned short early[] = {0x62, 0, 0xDC00};
    s.reset(utf16ToUtf8(early, 3, &read, &written));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s.get(), "b");
    EXPECT_EQ(written, 1);

    const unsigned short lowAlone[] = {0x61, 0xDC00, 0};
    read = -1;
    EXPECT_EQ(utf16ToUtf8(lowAlone, -1, &read, nullptr), nullptr);
    // On a bad surrogate the result is null and read reports the index of the unit at fault.
    EXPECT_EQ(read, 1);
    const unsigned short highThenA[] = {0xD800, 0x61, 0};
    EXPECT_EQ(utf16ToUtf8(highThenA, -1, &read, nullptr), nullptr);
    EXPECT_EQ(read, 1);

    const unsigned short trailingHigh[] = {0x61, 0xD800, 0};
    EXPECT_EQ(utf16ToUtf8(trailingHigh, -1, nullptr, nullptr), nullptr);
    // A high surrogate at the very end gives null when read is not requested. With read given, it
    // returns the text before that surrogate.
    s.reset(utf16ToUtf8(trailingHigh, -1, &read, &written));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s.get(), "a");
    EXPECT_EQ(read, 1);
    EXPECT_EQ(utf16ToUtf8(nullptr, -1, nullptr, nullptr), nullptr);
}

// Fails only under ASan, which sees a read past the exactly sized buffers.
TEST(Utf8, RandomAndTruncatedInputsNeverReadPastTheirEndUnderASan) {
    // A fixed seed so any failure repeats.
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        size_t n = rng() % 24;
        // An exactly sized heap buffer, so a read past its end is caught by the address checker.
        std::unique_ptr<char[]> buf(new char[n + 1]);
        for (size_t i = 0; i < n; ++i) buf[i] = char(0x80 | (rng() & 0x7F)) ^ char((rng() & 1) ? 0 : 0x80);
        buf[n] = 0;
        for (size_t i = 0; i < n; ++i)
            if (buf[i] == 0) buf[i] = 1;
        int count = 0;
        delete[] utf8ToUtf16(buf.get(), -1, &count);
        delete[] utf8ToUtf16(buf.get(), int(n), &count);
        // A copy with no terminator, read only by length, with at least one byte allocated when n
        // is 0.
        std::unique_ptr<char[]> unterminated(new char[n ? n : 1]);
        std::memcpy(unterminated.get(), buf.get(), n);
        delete[] utf8ToUtf16(unterminated.get(), int(n), &count);
        for (size_t i = 0; i < n; ++i) utf8DecodeChar(buf.get() + i);

        std::vector<unsigned short> units(n + 1, 0);
        // Units from 0xD700 to 0xE6FF, so the surrogate range 0xD800–0xDFFF and its neighbours
        // appear in random order.
        for (size_t i = 0; i < n; ++i) units[i] = (unsigned short)(0xD700 + rng() % 0x1000);
        long read, written;
        delete[] utf16ToUtf8(units.data(), -1, &read, &written);
        delete[] utf16ToUtf8(units.data(), long(n), nullptr, nullptr);
    }
}

TEST(Time, MillisecondsBetweenAndTimeOfDay) {
    GxTimeValue a = {1, 500}, b = {2, 0};
    // b − a in milliseconds: 2 s − (1 s + 500 µs) = 999500 µs = 999.5 ms. A null argument on
    // either side gives 0.
    EXPECT_DOUBLE_EQ(GxTime::millisecondsBetween(&a, &b), 999.5);
    EXPECT_DOUBLE_EQ(GxTime::millisecondsBetween(&b, &a), -999.5);
    EXPECT_EQ(GxTime::millisecondsBetween(nullptr, &b), 0.0);
    EXPECT_EQ(GxTime::millisecondsBetween(&a, nullptr), 0.0);
    // Seconds beyond 32 bits are kept in full.
    GxTimeValue far = {int64_t(1) << 33, 0}, farther = {(int64_t(1) << 33) + 1, 250};
    // 1 s + 250 µs = 1000.25 ms. This holds although the seconds do not fit in 32 bits.
    EXPECT_DOUBLE_EQ(GxTime::millisecondsBetween(&far, &farther), 1000.25);

    GxTimeValue now = {-1, -1};
    EXPECT_EQ(GxTime::getTimeOfDay(&now, nullptr), 0);
    // The seconds must exceed the test's lower bound, and the microseconds must lie in [0,
    // 1000000).
    EXPECT_GT(now.tv_sec, 1600000000);
    EXPECT_GE(now.tv_usec, 0);
    EXPECT_LT(now.tv_usec, 1000000);
    EXPECT_EQ(GxTime::getTimeOfDay(nullptr, nullptr), 0);
    EXPECT_EQ(getScreenDPI(), 160);
}

}  // namespace
