// The board contract's slot order and the shared frame pacing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>

#include "Emulator/runtime/EmulatorBase.h"
#include "tests/Emulator/runtime/FakeBoard.h"

namespace {

// The vtable slot of a virtual member function (Itanium C++ ABI: the pointer holds the slot's
// byte offset plus one).
template <typename F>
long slotOf(F f) {
    static_assert(sizeof(F) == 2 * sizeof(long), "virtual member pointer");
    long raw[2];
    std::memcpy(raw, &f, sizeof raw);
    EXPECT_EQ(raw[0] & 1, 1) << "not a virtual function";
    return (raw[0] - 1) / long(sizeof(void*));
}

TEST(BoardContractTest, OperationsSitInTheirSlotsAfterTheDestructor) {
    // Slots 0 and 1 hold the virtual destructor; the 41 operations follow in this order.
    const long slots[] = {
        slotOf(&EmulatorBase::getBytesPerPixel), slotOf(&EmulatorBase::getHeight),
        slotOf(&EmulatorBase::getWidth),         slotOf(&EmulatorBase::getPixelFormat),
        slotOf(&EmulatorBase::getPixelType),     slotOf(&EmulatorBase::getFrameRate),
        slotOf(&EmulatorBase::onResume),         slotOf(&EmulatorBase::onPause),
        slotOf(&EmulatorBase::onThreadEnd),      slotOf(&EmulatorBase::pauseAudio),
        slotOf(&EmulatorBase::resetAudio),       slotOf(&EmulatorBase::playAudio),
        slotOf(&EmulatorBase::onStop),           slotOf(&EmulatorBase::init),
        slotOf(&EmulatorBase::shutdown),         slotOf(&EmulatorBase::remapRoms),
        slotOf(&EmulatorBase::getPointerRange),  slotOf(&EmulatorBase::getPointerRangeX),
        slotOf(&EmulatorBase::getPointerRangeY), slotOf(&EmulatorBase::reservedHook),
        slotOf(&EmulatorBase::setPlayerInput),   slotOf(&EmulatorBase::pointerDown),
        slotOf(&EmulatorBase::pointerMove),      slotOf(&EmulatorBase::sendCommand),
        slotOf(&EmulatorBase::runFrame),         slotOf(&EmulatorBase::drawOverlay),
        slotOf(&EmulatorBase::isReady),          slotOf(&EmulatorBase::render),
        slotOf(&EmulatorBase::waitFrame),        slotOf(&EmulatorBase::startIntro),
        slotOf(&EmulatorBase::startHowToPlay),   slotOf(&EmulatorBase::startGameOver),
        slotOf(&EmulatorBase::startLevel),       slotOf(&EmulatorBase::playerLeft),
        slotOf(&EmulatorBase::getStateSize),     slotOf(&EmulatorBase::loadState),
        slotOf(&EmulatorBase::saveState),        slotOf(&EmulatorBase::loadMPState),
        slotOf(&EmulatorBase::saveMPState),      slotOf(&EmulatorBase::extraQueryA),
        slotOf(&EmulatorBase::extraQueryB),
    };
    ASSERT_EQ(sizeof slots / sizeof slots[0], 41u);
    for (size_t i = 0; i < 41; ++i) EXPECT_EQ(slots[i], long(i) + 2) << "operation " << i;
}

TEST(BoardContractTest, PointerRangesFollowTheOverriddenRange) {
    FakeBoard b;
    EXPECT_EQ(b.getPointerRangeX(), 255);
    EXPECT_EQ(b.getPointerRangeY(), 255);
}

// Times this thread blocked of its own accord (a sleep); being preempted by a busy machine is
// counted apart, as an involuntary switch.
long voluntarySwitches() {
    struct rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

TEST(BoardContractTest, PaceFrameSleepsUntilTheDeadlineAndNeverForAnOverrun) {
    struct Case {
        const char* name;
        double startOffset;  // start time relative to now, seconds
        double minSleep;
        double maxSleep;  // 0: the call must not sleep at all
    };
    const Case cases[] = {
        // Upper bounds leave room for a busy machine's wake-up latency; a wrong sleep is far
        // longer (a whole extra period, or an unsigned wrap-around of a negative one).
        {"just started: one period", 0.0, 0.0160, 0.0400},
        {"half a period in: the rest", -0.0083, 0.0080, 0.0300},
        {"more than a period ago: no sleep", -0.050, 0.0, 0.0},
        {"long ago (a negative sleep of old)", -1000.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A loaded machine only ever wakes late or preempts: the shortest of three tries is the
        // one compared with the upper bound, while every try must sleep at least the lower one.
        // A call that must not sleep may be preempted by the load, but does not block (in one
        // try at least, so a stray page-in cannot fail it).
        double shortest = 1e9;
        long fewestBlocks = 1000;
        for (int attempt = 0; attempt < 3; attempt++) {
            double now = EmulatorBase::monotonicSeconds();
            long blocks = voluntarySwitches();
            EmulatorBase::paceFrame(60.0f, now + c.startOffset);
            blocks = voluntarySwitches() - blocks;
            double slept = EmulatorBase::monotonicSeconds() - now;
            EXPECT_GE(slept, c.minSleep) << c.name;
            shortest = std::min(shortest, slept);
            fewestBlocks = std::min(fewestBlocks, blocks);
        }
        if (c.maxSleep > 0.0)
            EXPECT_LE(shortest, c.maxSleep) << c.name;
        else
            EXPECT_EQ(fewestBlocks, 0) << c.name;
    }
}

TEST(BoardContractTest, TheDefaultWaitFrameEndsAtStartPlusThePeriod) {
    FakeBoard b(54.0f);
    double shortest = 1e9;
    for (int attempt = 0; attempt < 3; attempt++) {  // the shortest try, as above
        double start = EmulatorBase::monotonicSeconds();
        b.waitFrame(54, 1, start);
        double end = EmulatorBase::monotonicSeconds();
        EXPECT_GE(end - start, double(1.0f / 54.0f));
        shortest = std::min(shortest, end - start);
    }
    EXPECT_LT(shortest, double(1.0f / 54.0f) + 0.025);
}

}  // namespace
