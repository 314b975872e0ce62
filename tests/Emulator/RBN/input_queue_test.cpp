/*
 * Tests for the rollback library's input handling: how a GameInput is built, compared and
 * described, the failed-check macro, BitVector's bit packing, and InputQueue's ring with its frame
 * delay fillers, prediction, first-incorrect-frame tracking, discarding, wraparound and acceptance
 * check. Each queue test builds a fresh queue with init(0, 1), which sets one-byte inputs, and
 * feeds it inputs in frame order, mostly through addRange. Death tests use EXPECT_RBN_ASSERT from
 * fake_game.h, since a failed library check prints on stdout and exits with code 255.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/bitvector.h"
#include "Emulator/RBN/lib/RBNLib/game_input.h"
#include "Emulator/RBN/lib/RBNLib/input_queue.h"
#include "Emulator/RBN/lib/RBNLib/types.h"
#include "tests/Emulator/RBN/fake_game.h"

namespace {

// The first byte is value and the rest are zero; size sets how many bytes count, so size 2 with
// value 0x11 means the bytes 0x11, 0x00.
GameInput makeInput(int frame, uint8_t value, int size = 1) {
    GameInput in;
    uint8_t bytes[GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS] = {};
    bytes[0] = value;
    in.init(frame, bytes, size);
    return in;
}

// Adds inputs for frames first..last with the given byte value; returns the stored frames.
std::vector<int> addRange(InputQueue& q, int first, int last, uint8_t value) {
    // addInput returns the frame the input was stored at and writes it back into the input, so the
    // two must agree: with delay 2, frames 0..2 come back as 2, 3, 4, and a dropped input gives
    // -1. When first is greater than last, nothing is added.
    std::vector<int> stored;
    for (int f = first; f <= last; f++) {
        GameInput in = makeInput(f, value);
        stored.push_back(q.addInput(in));
        EXPECT_EQ(in.frame, stored.back());
    }
    return stored;
}

TEST(GameInput, DescriptionListsSetBits) {
    GameInput in = makeInput(3, 0x05);
    char buf[128];
    in.desc(buf, sizeof(buf));
    // 0x05 has bits 0 and 2 set, so those indices are listed; passing false leaves out the frame.
    EXPECT_STREQ("(frame:3 size:1  0  2 )", buf);
    in.desc(buf, sizeof(buf), false);
    EXPECT_STREQ("(size:1  0  2 )", buf);
}

TEST(GameInput, EqualityComparesFramesUnlessBitsOnly) {
    struct Case {
        int frameA, frameB, sizeA, sizeB;
        uint8_t bitsA, bitsB;
        bool bitsOnly, expected;
    } cases[] = {
        {1, 1, 1, 1, 0x3, 0x3, false, true},
        {1, 2, 1, 1, 0x3, 0x3, false, false},   // frames differ
        {1, 2, 1, 1, 0x3, 0x3, true, true},     // ... unless bits only
        {1, 1, 1, 1, 0x3, 0x2, true, false},
        {1, 1, 1, 2, 0x3, 0x3, true, false},    // sizes differ
    };
    // bitsOnly ignores only the frame: a different size or a different byte still makes the inputs
    // unequal.
    for (const Case& c : cases) {
        GameInput a = makeInput(c.frameA, c.bitsA, c.sizeA);
        GameInput b = makeInput(c.frameB, c.bitsB, c.sizeB);
        EXPECT_EQ(c.expected, a.equal(b, c.bitsOnly)) << c.frameA << "/" << c.frameB << " bitsOnly " << c.bitsOnly;
    }
}

TEST(GameInput, OnlyTheUsedBytesAreCompared) {
    GameInput a = makeInput(0, 0x11, 2);
    GameInput b = makeInput(0, 0x11, 2);
    // Index 5 lies past the two bytes in use and is ignored; index 1 lies within them, so changing
    // it in b makes the inputs differ.
    a.bits[5] = 0xff;   // beyond size
    EXPECT_TRUE(a.equal(b));
    b.bits[1] = 1;
    EXPECT_FALSE(a.equal(b));
}

TEST(GameInputDeathTest, SizeChecksEndTheProcess) {
    GameInput in;
    // Size 0 and a size over the all-players bound both fail. With a fourth argument of 0, the
    // expected message shows the bound checked is GAMEINPUT_MAX_BYTES alone.
    EXPECT_RBN_ASSERT(in.init(0, nullptr, 0), "Assertion: isize @ game_input\\.cpp:[0-9]+");
    EXPECT_RBN_ASSERT(in.init(0, nullptr, 19),
                      "Assertion: isize <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS @ .*:[0-9]+");
    EXPECT_RBN_ASSERT(in.init(0, nullptr, 10, 0), "Assertion: isize <= GAMEINPUT_MAX_BYTES @");
}

TEST(AssertionDeathTest, PrintsConditionFileAndLineThenExitsMinusOne) {
    // The regex is anchored at both ends, so the whole output must be exactly the condition, the
    // file name without a directory, the line and one newline.
    EXPECT_RBN_ASSERT(RBN_ASSERT(1 + 1 == 3), "^Assertion: 1 \\+ 1 == 3 @ input_queue_test\\.cpp:[0-9]+\n$");
}

TEST(BitVector, NibbletsAreWrittenLeastSignificantBitFirst) {
    uint8_t buf[4] = {};
    int offset = 0;
    BitVector::SetBit(buf, &offset);
    BitVector::ClearBit(buf, &offset);
    BitVector::WriteNibblet(buf, 0xA5, &offset);
    EXPECT_EQ(10, offset);
    // bit0 = 1, bit1 = 0, bits 2..9 = 0xA5
    EXPECT_EQ(0x95, buf[0]);
    // (0xA5 << 2) | 1 is 0x295: its low byte 0x95 lands in buf[0] and its top two bits, 0x02, in
    // buf[1].
    EXPECT_EQ(0x02, buf[1]);

    int r = 0;
    EXPECT_EQ(1, BitVector::ReadBit(buf, &r));
    EXPECT_EQ(0, BitVector::ReadBit(buf, &r));
    EXPECT_EQ(0xA5, BitVector::ReadNibblet(buf, &r));
    EXPECT_EQ(10, r);
}

TEST(BitVectorDeathTest, NibbletMustFitEightBits) {
    uint8_t buf[4] = {};
    int offset = 0;
    // 256 is the first value that needs a ninth bit.
    EXPECT_RBN_ASSERT(BitVector::WriteNibblet(buf, 256, &offset),
                      "Assertion: nibble < \\(1 << BITVECTOR_NIBBLE_SIZE\\)");
}

TEST(InputQueue, PreviousFrameWrapsAtTheRingStart) {
    // The ring's last slot is 383, so the frame before slot 0 wraps to it.
    EXPECT_EQ(383, PREVIOUS_FRAME(0));
    EXPECT_EQ(0, PREVIOUS_FRAME(1));
    EXPECT_EQ(382, PREVIOUS_FRAME(383));
}

TEST(InputQueue, FrameDelayFillersAndDrops) {
    struct Case {
        const char* what;
        int framesBefore;      // inputs for frames 0..framesBefore-1 stored with delay 0 (value 7)
        int delay;             // then this delay
        int nextFrame;
        int expectedStored;    // what addInput reports
        std::vector<std::pair<int, uint8_t>> expectFrames;   // frame -> byte afterwards
    } cases[] = {
        {"delay 2 from the start", 0, 2, 0, 2, {{0, 0}, {1, 0}, {2, 9}}},
        {"delay raised after frame 10", 11, 2, 11, 13, {{10, 7}, {11, 7}, {12, 7}, {13, 9}}},
        {"delay unchanged", 5, 0, 5, 5, {{4, 7}, {5, 9}}},
    };
    // In the second case, frames 0..10 hold 7; after the delay is raised to 2, the input for frame
    // 11 is stored at 13, and 11 and 12 are filled with copies of the last stored input. In the
    // first case there is nothing to copy, so the fillers are zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputQueue q;
        q.init(0, 1);
        addRange(q, 0, c.framesBefore - 1, 7);
        q.setFrameDelay(c.delay);
        GameInput in = makeInput(c.nextFrame, 9);
        EXPECT_EQ(c.expectedStored, q.addInput(in));
        EXPECT_EQ(c.expectedStored, in.frame);
        for (auto& fe : c.expectFrames) {
            GameInput out;
            EXPECT_TRUE(q.getInput(fe.first, &out)) << fe.first;
            EXPECT_EQ(fe.first, out.frame);
            EXPECT_EQ(fe.second, out.bits[0]) << fe.first;
        }
    }
}

TEST(InputQueue, LoweredDelayDropsInputsUntilTheFramesCatchUp) {
    InputQueue q;
    q.init(0, 1);
    q.setFrameDelay(2);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), addRange(q, 0, 2, 1));
    // Frames 0..2 were stored at 2..4, so at delay 0 the inputs for frames 3 and 4 find their
    // slots taken and are dropped; frame 5 is stored again.
    q.setFrameDelay(0);
    // Frames 3 and 4 are already stored: those inputs are dropped.
    EXPECT_EQ((std::vector<int>{-1, -1, 5}), addRange(q, 3, 5, 2));
}

TEST(InputQueue, PredictionRepeatsTheLastStoredInput) {
    InputQueue q;
    q.init(0, 1);
    addRange(q, 0, 2, 1);
    GameInput three = makeInput(3, 0x42);
    q.addInput(three);

    // A frame not stored yet gives false, and out receives the prediction stamped with the
    // requested frame.
    GameInput out;
    EXPECT_FALSE(q.getInput(5, &out));
    EXPECT_EQ(5, out.frame);
    EXPECT_EQ(0x42, out.bits[0]);

    // Frame 4 arrives as predicted: no error, and the prediction goes on for frame 5.
    GameInput four = makeInput(4, 0x42);
    q.addInput(four);
    // -1 means no stored input has contradicted a prediction.
    EXPECT_EQ(-1, q.getFirstIncorrectFrame());
    EXPECT_FALSE(q.getInput(5, &out));
    EXPECT_EQ(0x42, out.bits[0]);

    // Frame 5 as predicted ends the prediction: the stored input is returned.
    GameInput five = makeInput(5, 0x42);
    q.addInput(five);
    EXPECT_TRUE(q.getInput(5, &out));
}

TEST(InputQueue, PredictionFromNothingIsCleared) {
    struct Case {
        int stored;     // frames 0..stored-1 stored with 0x33
        int request;
        uint8_t expected;
    } cases[] = {{0, 0, 0}, {0, 4, 0}, {3, 5, 0x33}};
    // With nothing stored there is no input to repeat, so the prediction is all zeros.
    for (const Case& c : cases) {
        InputQueue q;
        q.init(0, 1);
        addRange(q, 0, c.stored - 1, 0x33);
        GameInput out;
        EXPECT_FALSE(q.getInput(c.request, &out));
        EXPECT_EQ(c.request, out.frame);
        EXPECT_EQ(c.expected, out.bits[0]) << c.stored << "/" << c.request;
    }
}

TEST(InputQueue, WrongPredictionMarksTheFirstIncorrectFrame) {
    InputQueue q;
    q.init(0, 1);
    addRange(q, 0, 3, 1);
    GameInput out;
    // Frame 5 is the first whose byte (2) differs from the predicted 1. Frame 6 differs as well,
    // but the earliest mismatch is the one kept.
    q.getInput(8, &out);   // predicts 4..8 as 1
    GameInput f4 = makeInput(4, 1), f5 = makeInput(5, 2), f6 = makeInput(6, 3);
    q.addInput(f4);
    q.addInput(f5);
    q.addInput(f6);
    EXPECT_EQ(5, q.getFirstIncorrectFrame());   // the first one, not the latest
    q.resetPrediction(3);
    EXPECT_EQ(-1, q.getFirstIncorrectFrame());
    EXPECT_TRUE(q.getInput(6, &out));
    EXPECT_EQ(3, out.bits[0]);
}

TEST(InputQueue, DiscardKeepsInputsFromTheLatestMultipleOfThree) {
    struct Case {
        int lastRequested;   // -1: never requested
        int discard;
        int expectedLength;  // of 21 stored frames (0..20)
    } cases[] = {
        {10, 7, 15},    // up to 5
        {10, 1, 21},    // below 2: nothing
        {6, 20, 15},    // bounded by the last request (6): up to 5
        {20, 30, 0},    // everything
        {-1, 10, 21},   // nothing requested yet
    };
    // For 10 and 7: 7 is lowered to 6, the latest multiple of three not above it, so frames 0..5
    // go and 6..20 remain, 15 frames. When nothing has been requested, nothing is discarded.
    for (const Case& c : cases) {
        InputQueue q;
        q.init(0, 1);
        addRange(q, 0, 20, 1);
        GameInput out;
        if (c.lastRequested >= 0) q.getInput(c.lastRequested, &out);
        q.discardConfirmedFrames(c.discard);
        EXPECT_EQ(c.expectedLength, q.getLength()) << c.lastRequested << "/" << c.discard;
    }
}

TEST(InputQueue, RingWrapsOverManyFrames) {
    InputQueue q;
    q.init(0, 2);
    q.setFrameDelay(1);
    // 1500 frames go round the 384 slots several times. The two bytes carry the frame number as a
    // 16-bit value, so any slot mixup shows up as a wrong number.
    for (int f = 0; f < 1500; f++) {
        GameInput in;
        uint8_t bytes[2] = {static_cast<uint8_t>(f), static_cast<uint8_t>(f >> 8)};
        in.init(f, bytes, 2);
        ASSERT_EQ(f + 1, q.addInput(in));
        GameInput out;
        ASSERT_TRUE(q.getInput(f, &out));
        // Frame f holds the input given for frame f - 1 (delay 1); frame 0 is a cleared filler.
        uint16_t expected = f == 0 ? 0 : static_cast<uint16_t>(f - 1);
        ASSERT_EQ(expected, static_cast<uint16_t>(out.bits[0] | (out.bits[1] << 8))) << f;
        // Discarding up to the frame before the current one keeps the length within the ring;
        // without it, the stored frames would outgrow the slots.
        if (f > 3) q.discardConfirmedFrames(f - 1);
        ASSERT_LE(q.getLength(), INPUT_QUEUE_LENGTH);
    }
}

TEST(InputQueueDeathTest, OutOfOrderInputsAreAFailedCheck) {
    InputQueue q;
    q.init(0, 1);
    addRange(q, 0, 2, 1);
    // Frame 5 after frame 2 skips 3 and 4; addInput checks that frames come one after another and
    // ends the process otherwise.
    GameInput skip = makeInput(5, 1);
    EXPECT_RBN_ASSERT(q.addInput(skip),
                      "Assertion: _last_user_added_frame == GameInput::NullFrame \\|\\| input.frame == "
                      "_last_user_added_frame \\+ 1 @ input_queue\\.cpp");
}

TEST(InputQueue, AcceptsOnlyInputsThatKeepTheQueueConsistent) {
    InputQueue q;
    q.init(0, 1);
    // accepts checks an input without storing it. Frame 100 fits because the fillers fit in the
    // ring, while 400 needs more fillers than it holds. A negative frame, a size other than the
    // one set by init, a gap and a repeat are all refused.
    EXPECT_TRUE(q.accepts(makeInput(0, 1)));
    EXPECT_TRUE(q.accepts(makeInput(100, 1)));      // fillers fit
    EXPECT_FALSE(q.accepts(makeInput(400, 1)));     // more fillers than the ring holds
    EXPECT_FALSE(q.accepts(makeInput(-3, 1)));
    EXPECT_FALSE(q.accepts(makeInput(0, 1, 2)));    // wrong size
    addRange(q, 0, 4, 1);
    EXPECT_TRUE(q.accepts(makeInput(5, 1)));
    EXPECT_FALSE(q.accepts(makeInput(7, 1)));       // gap
    EXPECT_FALSE(q.accepts(makeInput(4, 1)));       // repeat
}

}  // namespace
