// The limit on guest-triggered log lines, alone and as the boards' memory maps use it.
#include <gtest/gtest.h>

#include <string>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/common/GuestLog.h"
#include "tests/support/TestSupport.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// n events of one line print the first 8 in full, then the 16th, 32nd, ... each with its count.
TEST(GuestLog, EachLinePrintsItsFirstFewThenAtPowersOfTwoWithACount) {
    struct Case {
        int events;
        size_t printed;
        const char* lastNote;  // null: no note
    } cases[] = {
        {1, 1, nullptr}, {8, 8, nullptr}, {15, 8, nullptr}, {16, 9, "occurred 16 times"},
        {1000, 14, "occurred 512 times"}, {100000, 21, "occurred 65536 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        vytest::StdoutCapture cap;
        for (int i = 1; i <= c.events; ++i) guest_log("bad access %d\n", i);
        std::string out = cap.take();
        EXPECT_EQ(count(out, "bad access "), c.printed);
        EXPECT_EQ(out.rfind("bad access 1\n", 0), 0u);  // the text as it was
        if (c.lastNote) {
            EXPECT_NE(out.find(std::string("(the line above ") + c.lastNote + " so far)\n"), std::string::npos);
            EXPECT_NE(out.find("bad access 16\n(the line above occurred 16 times so far)\n"), std::string::npos);
        } else {
            EXPECT_EQ(out.find("(the line above"), std::string::npos);
        }
    }
}

TEST(GuestLog, LinesAreCountedApartAndALineWithoutNewlineIsEndedByOne) {
    vytest::StdoutCapture cap;
    for (int i = 0; i < 16; ++i) {
        guest_log("\nfirst line %d", i);
        guest_log("second line\n");
    }
    std::string out = cap.take();
    EXPECT_EQ(count(out, "first line"), 9u);
    EXPECT_EQ(count(out, "second line"), 9u);
    EXPECT_NE(out.find("\nfirst line 15\n(the line above occurred 16 times so far)\n"), std::string::npos);
    // Every one ends its line, the first few too: the next line never runs on after it.
    EXPECT_EQ(count(out, "first line 0\nsecond line\n"), 1u);
}

// The first board's unmapped accesses, a million of them, print a few kilobytes at most.
TEST(GuestLog, AMillionUnmappedAccessesPrintAFewLines) {
    vyrdan_board* board = new vyrdan_board();
    vyrdan_current = board;
    vytest::StdoutCapture cap;
    for (int i = 0; i < 1000000; ++i) {
        vyrdan_sub_read(0x6000 + (i & 0xFF));
        vyrdan_sub_write(0x6000, 0);
    }
    std::string out = cap.take();
    vyrdan_current = nullptr;
    delete board;
    EXPECT_EQ(out.rfind("Unmapped read subcpu at offset 0x00006000\n", 0), 0u);
    EXPECT_LT(out.size(), 4096u);
    EXPECT_NE(out.find("(the line above occurred 524288 times so far)"), std::string::npos);
}

}  // namespace
