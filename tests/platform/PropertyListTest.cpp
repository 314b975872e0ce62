/*
 * Tests of the property-list reader. parsePropertyList reads a buffer and readPropertyList reads a
 * file, and each fills a PlistValue tree of dictionaries (ordered key and value pairs), arrays and
 * single values. One sample document covers every value type, and a malformed one must leave the
 * output untouched. Past the XML bounds on size, attributes per tag and character references, both
 * calls fail, and the file reader also prints one line naming the file and the reason. Truncated,
 * mutated and deeply nested inputs must return without faulting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/PropertyList.h"
#include "tests/support/TestSupport.h"

namespace {

// The keys are not sorted ("zeta" comes before "alpha"), so the indexes checked below show that
// the dictionary keeps document order; the sample also holds padded text with an escaped
// ampersand, an empty array and an empty string.
const char kSample[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>zeta</key><string> padded &amp; escaped </string>
  <key>alpha</key><integer>-42</integer>
  <key>real</key><real>1.5</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>blob</key><data>AAEC</data>
  <key>list</key>
  <array>
    <string>a</string>
    <dict><key>inner</key><integer>7</integer></dict>
    <array/>
  </array>
  <key>empty</key><string></string>
</dict>
</plist>
)";

TEST(PropertyList, ReadsEveryValueTypeInDocumentOrder) {
    vy::PlistValue v;
    // sizeof kSample - 1 leaves out the array's closing NUL, so only the text itself is passed.
    ASSERT_TRUE(vy::parsePropertyList(kSample, sizeof kSample - 1, &v));
    ASSERT_EQ(v.type, vy::PlistValue::Type::Dictionary);
    ASSERT_EQ(v.dictionary.size(), 8u);
    const auto& d = v.dictionary;
    EXPECT_EQ(d[0].first, "zeta");
    EXPECT_EQ(d[0].second.text, " padded & escaped ");
    EXPECT_EQ(d[1].second.type, vy::PlistValue::Type::Integer);
    EXPECT_EQ(d[1].second.integer, -42);
    EXPECT_EQ(d[1].second.numberText(), "-42");
    EXPECT_EQ(d[2].second.real, 1.5);
    EXPECT_EQ(d[2].second.numberText(), "1.5");
    EXPECT_EQ(d[3].second.numberText(), "1");
    EXPECT_EQ(d[4].second.numberText(), "0");
    // The <data> entry gets no field of its own here; it reads with type Other.
    EXPECT_EQ(d[5].second.type, vy::PlistValue::Type::Other);
    const auto& list = d[6].second;
    ASSERT_EQ(list.type, vy::PlistValue::Type::Array);
    ASSERT_EQ(list.array.size(), 3u);
    // at(0) throws instead of reading past the end if the inner dictionary came out empty.
    EXPECT_EQ(list.array[1].dictionary.at(0).second.integer, 7);
    EXPECT_TRUE(list.array[2].array.empty());
    EXPECT_EQ(d[7].second.text, "");

    vytest::TempDir dir;
    ASSERT_TRUE(vytest::writeFile(dir.file("a.plist"), kSample, sizeof kSample - 1));
    vy::PlistValue fromFile;
    EXPECT_TRUE(vy::readPropertyList(dir.file("a.plist"), &fromFile));
    EXPECT_EQ(fromFile.dictionary.size(), 8u);
    // Missing file and a folder are unreadable.
    EXPECT_FALSE(vy::readPropertyList(dir.file("missing.plist"), &fromFile));
    // A folder path, like a missing file, makes readPropertyList return false.
    EXPECT_FALSE(vy::readPropertyList(dir.path(), &fromFile));
}

TEST(PropertyList, MalformedDocumentsAreRejected) {
    const char* bad[] = {
        "",
        "not xml at all",
        "<plist></plist>",
        "<plist><dict><key>a</key></dict></plist>",                        // key without value
        "<plist><dict><string>a</string><string>b</string></dict></plist>",  // value in key position
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>x</real></plist>",
        "<plist><unknown/></plist>",
        "<plist><dict><key>a</key><string>b</string></plist>",
    };
    for (const char* text : bad) {
        vy::PlistValue v;
        // Setting text beforehand shows that a failed parse writes nothing into the output, not
        // even a partly read value.
        v.text = "untouched";
        EXPECT_FALSE(vy::parsePropertyList(text, std::strlen(text), &v)) << text;
        EXPECT_EQ(v.text, "untouched");
    }
    // A bare array at the root is accepted.
    vy::PlistValue v;
    const char arr[] = "<array><integer>1</integer></array>";
    EXPECT_TRUE(vy::parsePropertyList(arr, sizeof arr - 1, &v));
    EXPECT_EQ(v.array.size(), 1u);
}

// The bounds of the other XML files: a size far above any real list, few attributes on a tag,
// since the reader checks each against every other one of its tag, and only complete character
// references.
std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

TEST(PropertyList, FilesPastTheXmlBoundsAreRefusedWithALine) {
    auto attributes = [](int count) {
        std::string a;
        for (int i = 0; i < count; ++i) a += " a" + std::to_string(i) + "=\"\"";
        return a;
    };
    struct Case {
        std::string text;
        const char* said;  // empty: read
    };
    // Each bound is tried on both sides: 64 attributes on the start or end tag read, 65 on either
    // one is refused. "<plist><array/></plist>" is 23 bytes, so 23 + (2^20 - 23) is exactly
    // 1048576 bytes and is read, while one byte more is refused.
    const Case cases[] = {
        {"<plist><dict" + attributes(64) + "></dict" + attributes(64) + "></plist>", ""},
        {"<plist><dict" + attributes(65) + "></dict></plist>", "the element on line 1 has more than 64 attributes"},
        {"<plist><dict></dict" + attributes(65) + "></plist>", "the element on line 1 has more than 64 attributes"},
        {"<plist><dict" + attributes(60000) + "/></plist>", "the element on line 1 has more than 64 attributes"},
        {"<plist><array/></plist>" + std::string((1 << 20) - 23, ' '), ""},
        {"<plist><array/></plist>" + std::string((1 << 20) - 22, ' '), "larger than 1048576 bytes"},
        // The reader looks for the ";" of each reference to the end of its text.
        {"<plist><string>&#65;&#x41;</string></plist>", ""},
        {"<plist>\n<string>&#65</string></plist>",
         "the character reference on line 2 is not of the form \"&#65;\" or \"&#x41;\""},
        {"<plist><string>" + repeated("&#x", 100000) + "</string></plist>",
         "the character reference on line 1 is not of the form \"&#65;\" or \"&#x41;\""},
    };
    vytest::TempDir dir;
    const std::string path = dir.file("list.plist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + " (" + std::to_string(c.text.size()) + " bytes)");
        // An empty said means the case must be read; *c.said is its first character.
        const bool read = !*c.said;
        vy::PlistValue v;
        EXPECT_EQ(vy::parsePropertyList(c.text.data(), c.text.size(), &v), read);
        // The same text goes through both calls: the buffer parse only returns false, while the
        // file read also prints "Property list <path> not read: <reason>" on stderr, which is
        // captured here.
        ASSERT_TRUE(vytest::writeFile(path, c.text.data(), c.text.size()));
        vytest::StderrCapture capture;
        EXPECT_EQ(vy::readPropertyList(path, &v), read);
        EXPECT_EQ(capture.take(), read ? "" : "Property list " + path + " not read: " + c.said + "\n");
    }
    vy::PlistValue v;
    const std::string references = "<plist><string>&#65;&#x41;&#x4a;&#0066;</string></plist>";
    ASSERT_TRUE(vy::parsePropertyList(references.data(), references.size(), &v));
    // Decimal and hexadecimal references, with lower-case digits and leading zeros, all work: 65
    // and 0x41 are A, 0x4a is J, 0066 is B.
    EXPECT_EQ(v.text, "AAJB");
}

TEST(PropertyList, TruncatedRandomAndDeeplyNestedInputsNeverFault) {
    std::string doc(kSample);
    vy::PlistValue v;
    // Every prefix of the sample, from 0 bytes to all but the last, is parsed; no result is
    // checked, only that no call faults.
    for (size_t n = 0; n < doc.size(); ++n) vy::parsePropertyList(doc.data(), n, &v);
    // The fixed seed 7 makes the 2000 mutation rounds the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = doc;
        int edits = 1 + int(rng() % 8);
        // Each round overwrites 1 to 8 bytes at random positions with random values.
        for (int e = 0; e < edits; ++e) mutated[rng() % mutated.size()] = char(rng());
        vy::parsePropertyList(mutated.data(), mutated.size(), &v);
    }
    std::string deep = "<plist>";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    vy::PlistValue nested;
    // 100000 unclosed arrays must come back as false rather than fault.
    EXPECT_FALSE(vy::parsePropertyList(deep.data(), deep.size(), &nested));
    std::string closed = "<plist>";
    for (int i = 0; i < 300; ++i) closed += "<array>";
    for (int i = 0; i < 300; ++i) closed += "</array>";
    closed += "</plist>";
    // Even properly closed, 300 levels of nested arrays are refused.
    EXPECT_FALSE(vy::parsePropertyList(closed.data(), closed.size(), &nested));
}

}  // namespace
