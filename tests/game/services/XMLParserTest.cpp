/*
 * Tests the callback-driven XML parser by binding a Recorder whose subscribers turn each begin,
 * text, CDATA, close and error event into one line of text. Each case then compares the recorded
 * lines and the return of parse with a table. Stdout is captured during the parse, so the cases
 * can also check what the parser prints. Two more tests cover parsing with no subscribers set and
 * a second parse on the same parser.
 */
#include "game/services/XMLParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// Records every event as one line: "B name a=1,b=2", "V text", "C text", "E name", "X".
struct Recorder {
    // Lines are kept in the order the subscribers were called; a test clears the vector itself
    // when it wants to check one parse alone.
    std::vector<std::string> events;

    // The lambdas capture this, so the Recorder must outlive any parse that can still fire them.
    void bind(XMLParser& p) {
        p.beginSubscriber = [this](XMLParserBeginEvent e) {
            std::string line = "B " + *e.name;
            std::string sep = " ";
            // The lines follow the order the attributes container yields: the case
            // NestedWithAttributesOrderedByName expects "a=2,z=1" although the document writes z
            // first.
            for (const auto& [k, v] : *e.attributes) {
                line += sep + k + "=" + v;
                // The first pair follows a space and later pairs follow commas, giving lines such
                // as "B i a=2,z=1".
                sep = ",";
            }
            events.push_back(line);
        };
        p.valueSubscriber = [this](XMLParserValueEvent e) { events.push_back("V " + *e.text); };
        p.cdataSubscriber = [this](XMLParserValueEvent e) { events.push_back("C " + *e.text); };
        p.closeSubscriber = [this](XMLParserCloseEvent e) { events.push_back("E " + *e.name); };
        // The error event's contents are dropped, and only the fact of the error is logged.
        p.errorSubscriber = [this](XMLParserErrorEvent) { events.push_back("X"); };
    }
};

struct Case {
    const char* name;
    const char* xml;
    bool result;
    std::vector<std::string> events;
    // The prefix the captured stdout must start with, or nullptr when the parse must print
    // nothing.
    const char* printed;
};

// GoogleTest calls this to describe a parameter in failure messages, so only the case name is
// shown.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class XMLParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(XMLParserCases, EventsInDocumentOrder) {
    const Case& c = GetParam();
    XMLParser parser;
    Recorder rec;
    rec.bind(parser);
    vytest::StdoutCapture out;
    bool ok = parser.parse(c.xml);
    std::string printed = out.take();
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(rec.events, c.events);
    // rfind with position 0 succeeds only when the text starts with the prefix, so a message such
    // as "xml parse error: " may go on with details.
    if (c.printed) EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
    else EXPECT_EQ(printed, "");
}

// The name generator turns each Case name into the test's suffix, so names must stay unique and
// valid as identifiers. In UnknownConstructSkipsItsSiblings, the parser reports one error at the
// DOCTYPE, skips b, still closes r and parses q, and returns true.
INSTANTIATE_TEST_SUITE_P(
    Reader, XMLParserCases,
    ::testing::Values(
        Case{"EmptyElement", "<a/>", true, {"B a", "E a"}, nullptr},
        Case{"NestedWithAttributesOrderedByName", "<r><i z=\"1\" a=\"2\"></i></r>", true,
             {"B r", "B i a=2,z=1", "E i", "E r"}, nullptr},
        Case{"TextThenCData", "<s>hi<![CDATA[x<y]]></s>", true, {"B s", "V hi", "C x<y", "E s"}, nullptr},
        Case{"EntityReplaced", "<s>a &amp; b</s>", true, {"B s", "V a & b", "E s"}, nullptr},
        Case{"WhitespaceBetweenElementsGivesNoEvent", "<r>\n  <a/>\n  <b/>\n</r>", true,
             {"B r", "B a", "E a", "B b", "E b", "E r"}, nullptr},
        Case{"TextKeepsItsWhitespace", "<s>  two words </s>", true, {"B s", "V   two words ", "E s"}, nullptr},
        Case{"ParseErrorAfterGoodElements", "<r><a/><b></r>", false, {"X"}, "xml parse error: "},
        Case{"EmptyText", "", false, {"X"}, "xml parse error: "},
        Case{"UnknownConstructSkipsItsSiblings", "<r><a/><!DOCTYPE x><b/></r><q/>", true,
             {"B r", "B a", "E a", "X", "E r", "B q", "E q"}, "unknown XML element\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With no subscriber set, every event is dropped and the parse still succeeds.
TEST(XMLParser, MissingSubscribersDropEvents) {
    XMLParser parser;
    EXPECT_TRUE(parser.parse("<a b=\"1\">text<![CDATA[c]]></a>"));
}

// The second parse must report only its own elements, with nothing left over from the first text.
TEST(XMLParser, SecondParseWalksOnlyItsOwnText) {
    XMLParser parser;
    Recorder rec;
    rec.bind(parser);
    ASSERT_TRUE(parser.parse("<first/>"));
    rec.events.clear();
    ASSERT_TRUE(parser.parse("<second/>"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"B second", "E second"}));
}

}  // namespace
