// The settings file as the store reads and writes it: texts that need encoding, entries that are
// dropped or changed at load, damaged files kept aside without losing earlier copies, and writes
// that fail saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/SettingsFile.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

std::string settingsDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"1\">" + body + "</settings>\n";
}

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(SettingsFile, WhiteSpaceOnlyTextsAndKeysSurviveASave) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string texts[] = {" ", "\t", "\n", " \t\n ", "  x  "};
    {
        vy::UserDefaults s(path);
        for (const std::string& text : texts) {
            s.setString("value" + text, text);
            s.setString(text, "key");
        }
        ASSERT_TRUE(s.flush());
    }
    vy::UserDefaults again(path);
    for (const std::string& text : texts) {
        std::string out;
        EXPECT_TRUE(again.getString("value" + text, &out));
        EXPECT_EQ(out, text);
        EXPECT_TRUE(again.getString(text, &out));
        EXPECT_EQ(out, "key");
    }
}

TEST(SettingsFile, EntriesDroppedOrChangedAtLoadAreNamedOneLineEach) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    struct Case {
        const char* entry;
        const char* said;  // empty: read silently
    };
    const Case cases[] = {
        {"<integer key=\"good\">12</integer>", ""},
        {"<integer key=\"texty\">abc</integer>", "integer \"texty\" holds \"abc\"; read as 0"},
        {"<integer key=\"huge\">99999999999</integer>", "integer \"huge\" holds \"99999999999\"; read as 2147483647"},
        {"<bool key=\"yes\">yes</bool>", "bool \"yes\" holds \"yes\"; read as false"},
        {"<double key=\"half\">0.5x</double>", "double \"half\" holds \"0.5x\"; read as 0.5"},
        {"<string key=\"nested\">a<b/>c</string>", "string \"nested\" holds elements; dropped"},
        {"<colour key=\"c\">red</colour>", "unknown element <colour> dropped"},
        {"<integer>3</integer>", "integer without a key dropped"},
        {"<integer keyhex=\"zz\">3</integer>", "integer with the bad hexadecimal key \"zz\" dropped"},
        {"<string key=\"h\" encoding=\"hex\">4</string>", "string \"h\" with bad hexadecimal \"4\" dropped"},
    };
    std::string body;
    for (const Case& c : cases) body += std::string("\n") + c.entry;
    const std::string text = settingsDocument(body);
    ASSERT_TRUE(vytest::writeFile(path, text.data(), text.size()));
    vytest::StderrCapture capture;
    vy::UserDefaults s(path);
    const std::string said = capture.take();
    size_t expected = 0;
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        if (!*cases[n].said) continue;
        ++expected;
        // The entries start on line 3 of the document.
        const std::string line = "Settings: " + path + " line " + std::to_string(n + 3) + ": " + cases[n].said + "\n";
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
    }
    EXPECT_EQ(lines(said), expected) << said;
    EXPECT_EQ(s.getInteger("good", -1), 12);
    EXPECT_EQ(s.getInteger("texty", -1), 0);
    EXPECT_FALSE(s.contains("nested"));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
}

// Each damaged file is set aside under a name of its own; the one that cannot be renamed is said
// to stay, and stays unwritten.
TEST(SettingsFile, DamagedFilesAreKeptNumberedAndAReadOnlyFolderIsToldAsItIs) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string damaged[] = {
        "<settings><integer key=\"a\">1</integ",
        "<other/>",
        settingsDocument("<integer key=\"big\">1</integer>" + std::string(vy::kXmlFileSizeLimit, ' ')),
    };
    const char* const keptAs[] = {".bad", ".bad.2", ".bad.3"};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(keptAs[n]);
        ASSERT_TRUE(vytest::writeFile(path, damaged[n].data(), damaged[n].size()));
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        const std::string said = capture.take();
        EXPECT_NE(said.find("the file is kept as " + path + keptAs[n] + ")"), std::string::npos) << said;
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_FALSE(s.contains("big"));
        for (int earlier = 0; earlier <= n; ++earlier)
            EXPECT_EQ(vytest::readFile(path + keptAs[earlier]).size(), damaged[earlier].size());
    }

    ASSERT_TRUE(vytest::writeFile(path, damaged[0].data(), damaged[0].size()));
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        const std::string said = capture.take();
        EXPECT_NE(said.find("nor set aside (Permission denied)"), std::string::npos) << said;
        EXPECT_EQ(said.find("kept as"), std::string::npos) << said;
        s.setInteger("a", 2);
        vytest::StderrCapture flushing;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(flushing.take(), "Settings: " + path + " not written: it is damaged and could not be set aside\n");
    }
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(vytest::readFile(path).size(), damaged[0].size());
}

TEST(SettingsFile, AFailedFlushNamesTheFileAndTheReason) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string saved = settingsDocument("<integer key=\"volume\">4</integer>");
    ASSERT_TRUE(vytest::writeFile(path, saved.data(), saved.size()));
    vy::UserDefaults s(path);
    s.setInteger("volume", 1);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::StderrCapture capture;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(capture.take(), "Settings: " + path +
                                      " could not be written (Permission denied); the changes are kept until the "
                                      "next try\n");
    }
    chmod(dir.path().c_str(), 0755);
    std::vector<uint8_t> after = vytest::readFile(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), saved);
    EXPECT_TRUE(s.flush());  // writable again: the kept change goes out
    EXPECT_EQ(vy::UserDefaults(path).getInteger("volume", -1), 1);
}

// An integer element holding text reads as that text read as an integer by the store: the same
// white space and the same clamping.
TEST(SettingsFile, IntegerTextsReadAlikeInTheFileAndTheStore) {
    const std::string texts[] = {" 12", "\t-3", "\v12", "\f7x", "\r\n+5", "  99999999999", "-99999999999", "x1", ""};
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    std::string body;
    for (size_t n = 0; n < sizeof texts / sizeof texts[0]; ++n)
        body += "<integer key=\"k" + std::to_string(n) + "\">" + texts[n] + "</integer>";
    const std::string text = settingsDocument(body);
    ASSERT_TRUE(vytest::writeFile(path, text.data(), text.size()));
    vytest::StderrCapture quiet;
    vy::UserDefaults file(path);
    vy::UserDefaults store(dir.file("other.xml"));
    for (size_t n = 0; n < sizeof texts / sizeof texts[0]; ++n) {
        SCOPED_TRACE(n);
        store.setString("s", texts[n]);
        EXPECT_EQ(file.getInteger("k" + std::to_string(n), -42), store.getInteger("s", -42));
        EXPECT_EQ(vy::textIntValue(texts[n]), store.getInteger("s", -42));
    }
    EXPECT_EQ(vy::textIntValue("\v12"), 12);
}

// A file read under the bound can need more room written back (control characters become
// hexadecimal): it is never written over the bound, which the next start would refuse.
TEST(SettingsFile, WhatCannotBeWrittenBackWithinTheBoundIsNeverWritten) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string controls(600000, '\x01');
    const std::string saved = settingsDocument("<integer key=\"volume\">4</integer><string key=\"c\">" + controls +
                                               "</string>");
    ASSERT_LT(saved.size(), vy::kXmlFileSizeLimit);
    ASSERT_TRUE(vytest::writeFile(path, saved.data(), saved.size()));
    {
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        EXPECT_NE(capture.take().find("more than 1048576: it is used as it is and changes are not saved"),
                  std::string::npos);
        EXPECT_EQ(s.getInteger("volume", -1), 4);
        s.setInteger("volume", 5);
        vytest::StderrCapture flushing;
        EXPECT_FALSE(s.flush());
        EXPECT_NE(flushing.take().find("not written: it would take"), std::string::npos);
    }
    std::vector<uint8_t> after = vytest::readFile(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), saved);
    vytest::StderrCapture quiet;
    vy::UserDefaults next(path);
    EXPECT_EQ(next.getInteger("volume", -1), 4);
    std::string c;
    EXPECT_TRUE(next.getString("c", &c));
    EXPECT_EQ(c, controls);
    // Values set at run time meet the same bound.
    vy::UserDefaults grown(dir.file("grown.xml"));
    grown.setString("big", std::string(vy::kXmlFileSizeLimit / 2 + 1, '\x02'));
    EXPECT_FALSE(grown.flush());
    EXPECT_FALSE(std::filesystem::exists(dir.file("grown.xml")));
}

TEST(XmlFile, LargeFilesAndElementsOfManyAttributesAreRefusedWithAReason) {
    auto attributes = [](int count) {
        std::string a;
        for (int i = 0; i < count; ++i) a += " a" + std::to_string(i) + "='=>'";
        return a;
    };
    auto element = [&](int count) { return "<e" + attributes(count) + "/>"; };
    // The reader takes attributes on a closing tag as it does on a start tag.
    auto closed = [&](int count) { return "<e>1</e" + attributes(count) + ">"; };
    struct Case {
        std::string text;
        const char* problem;  // empty: may be parsed
    };
    const Case cases[] = {
        {"<r>" + element(vy::kXmlAttributeLimit) + "</r>", ""},
        {"<r>\n\n" + element(vy::kXmlAttributeLimit + 1) + "</r>", "the element on line 3 has more than 64 attributes"},
        // Markup that holds '=' without attributes.
        {"<!-- " + element(100) + " --><r><![CDATA[" + element(100) + "]]><?p " + element(100) + "?></r>", ""},
        {"<r a=\"" + std::string(200, '=') + "\"/>", ""},
        {"<r>" + closed(vy::kXmlAttributeLimit) + "</r>", ""},
        {"<r>\n" + closed(vy::kXmlAttributeLimit + 1) + "</r>", "the element on line 2 has more than 64 attributes"},
        {"<r>" + closed(50000) + "</r>", "the element on line 1 has more than 64 attributes"},
        {std::string(vy::kXmlFileSizeLimit, ' '), ""},
        {std::string(vy::kXmlFileSizeLimit + 1, ' '), "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vy::xmlTextProblem(c.text.data(), c.text.size()), c.problem) << c.text.substr(0, 60);
    }
}

// The reader looks for the ";" of each character reference to the end of its text (3 s for 1 MB of
// "&#"): what begins no reference is refused before it reads, wherever the reader would read it.
TEST(XmlFile, CharacterReferencesThatAreNotCompleteAreRefusedWithTheirLine) {
    auto repeated = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    };
    const std::string malformed = "is not of the form \"&#65;\" or \"&#x41;\"";
    struct Case {
        std::string text;
        int line;  // of the reference refused; 0: may be parsed
    };
    const Case cases[] = {
        {"<r>&#65;&#x41;&#X41;</r>", 1},
        {"<r>&#65;&#x41;&#x4a;&#x4A;&#0000066;&#1114111;&amp;#&lt;</r>", 0},
        {"<r a=\"&#65;\" b='&#x41;'>A &amp; B</r>", 0},
        // Where the reader keeps references as they are.
        {"<!-- &# --><r><![CDATA[&#&#x]]><?p &#?></r>", 0},
        {"<r>" + repeated("&#", 100000) + "</r>", 1},
        {"<r>\n" + repeated("&#x", 100000) + "</r>", 2},
        {"<r>\n\n" + repeated("&#Z", 100000) + ";</r>", 3},
        {"<r>&#65</r>", 1},
        {"<r>&#;</r>", 1},
        {"<r>&#x;</r>", 1},
        {"<r>&#xg;</r>", 1},
        {"<r>&#12a;</r>", 1},
        {"<r>&# 65;</r>", 1},
        {"<r>text &#", 1},
        {"&#", 1},
        {"<r>\n<e a=\"" + repeated("&#", 100000) + "\"/></r>", 2},
        {"<r>\n\n<e a='&#65;' b='&#x'/></r>", 3},
        {"<r>1</r\n a=\"&#\">", 2},
    };
    for (const Case& c : cases) {
        const std::string expected = c.line ? "the character reference on line " + std::to_string(c.line) + " " + malformed : "";
        EXPECT_EQ(vy::xmlTextProblem(c.text.data(), c.text.size()), expected) << c.text.substr(0, 60);
    }
}

// A settings file of such references is set aside as a damaged one is, with its reason; references
// that are complete read as their characters.
TEST(SettingsFile, ReferencesThatAreNotCompleteAreRefusedAndCompleteOnesRead) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string valid = settingsDocument("<string key=\"&#x6b;\">&#65;&#x41;&#x4a;&#0066;</string>");
    ASSERT_TRUE(vytest::writeFile(path, valid.data(), valid.size()));
    {
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        EXPECT_EQ(capture.take(), "");
        std::string text;
        EXPECT_TRUE(s.getString("k", &text));
        EXPECT_EQ(text, "AAJB");
    }
    std::string endless = "<string key=\"k\">";
    while (endless.size() < vy::kXmlFileSizeLimit - 100) endless += "&#";
    const std::string refused = settingsDocument("\n" + endless + "</string>");
    ASSERT_TRUE(vytest::writeFile(path, refused.data(), refused.size()));
    vytest::StderrCapture capture;
    vy::UserDefaults s(path);
    EXPECT_EQ(capture.take(), "Settings: " + path +
                                  " cannot be read (the character reference on line 3 is not of the form \"&#65;\" or "
                                  "\"&#x41;\"); starting from defaults (the file is kept as " + path + ".bad)\n");
    EXPECT_FALSE(s.contains("k"));
    EXPECT_EQ(vytest::readFile(path + ".bad").size(), refused.size());
    std::vector<std::string> notes;
    vy::SettingsValues values;
    EXPECT_FALSE(vy::parseSettings(refused.data(), refused.size(), &values, &notes));
}

}  // namespace
