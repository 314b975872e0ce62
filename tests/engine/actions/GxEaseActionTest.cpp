// Ease actions: the progress each curve hands its inner action at the spot values, the reverses
// and what they carry (rate, period), the elastic in-out period that a first update fixes, the
// order of stops, and copies (a copy of the inner action; the tag only on the plain ease).
#include <cmath>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxActionEase.h"
#include "engine/actions/GxEaseBackIn.h"
#include "engine/actions/GxEaseBackInOut.h"
#include "engine/actions/GxEaseBackOut.h"
#include "engine/actions/GxEaseBounce.h"
#include "engine/actions/GxEaseBounceIn.h"
#include "engine/actions/GxEaseBounceInOut.h"
#include "engine/actions/GxEaseBounceOut.h"
#include "engine/actions/GxEaseElastic.h"
#include "engine/actions/GxEaseElasticIn.h"
#include "engine/actions/GxEaseElasticInOut.h"
#include "engine/actions/GxEaseElasticOut.h"
#include "engine/actions/GxEaseExponentialIn.h"
#include "engine/actions/GxEaseExponentialInOut.h"
#include "engine/actions/GxEaseExponentialOut.h"
#include "engine/actions/GxEaseIn.h"
#include "engine/actions/GxEaseInOut.h"
#include "engine/actions/GxEaseOut.h"
#include "engine/actions/GxEaseRateAction.h"
#include "engine/actions/GxEaseSineIn.h"
#include "engine/actions/GxEaseSineInOut.h"
#include "engine/actions/GxEaseSineOut.h"

namespace g2d {
// Reads the stored rate or period by casting to the class that holds the field. The cast is
// unchecked, so callers pass only eases of that kind.
struct GxEaseTestAccess {
    static float rate(GxActionEase* a) { return static_cast<GxEaseRateAction*>(a)->m_fRate; }
    static float period(GxActionEase* a) { return static_cast<GxEaseElastic*>(a)->m_fPeriod; }
};
}  // namespace g2d

namespace {

using namespace actiontest;
using g2d::GxActionEase;
using g2d::GxActionInterval;
using g2d::GxEaseTestAccess;
using vytest::EventLog;

// A recording action whose reverse is another recording action named "<name>~".
class ReversibleAction : public vytest::RecordingAction {
public:
    // The log pointer is kept here as well, because reverse and copy must build new recording
    // actions on the same log.
    ReversibleAction(EventLog* log, const std::string& name, float duration)
        : RecordingAction(log, name, duration), events_(log)
    {
    }
    static ReversibleAction* create(EventLog* log, const std::string& name, float duration)
    {
        ReversibleAction* a = new ReversibleAction(log, name, duration);
        a->autorelease();
        return a;
    }
    // The reverse logs as "<name>~" and keeps the duration. The reverse tests check both.
    g2d::GxFiniteTimeAction* reverse() override { return create(events_, name() + "~", getDuration()); }
    // Builds the subclass first and hands it to the base copy through a zone, so the base fills in
    // this object. The result logs as "<name>'".
    g2d::GxObject* copyWithZone(g2d::GxZone* zone) override
    {
        ReversibleAction* copy = new ReversibleAction(events_, name() + "'", m_fDuration);
        g2d::GxZone z(copy);
        RecordingAction::copyWithZone(&z);
        return copy;
    }

private:
    EventLog* events_;
};

using Make = std::function<GxActionEase*(GxActionInterval*)>;

class EaseTest : public ActionTest {
protected:
    // Every case gets a fresh 2 s inner action, so reported durations can be checked against 2.
    ReversibleAction* inner(const char* name = "a", float duration = 2.0f)
    {
        return ReversibleAction::create(&log, name, duration);
    }
    // The progress the ease hands its inner action for t (the ease already started).
    float passed(GxActionEase* ease, float t)
    {
        log.clear();
        ease->update(t);
        const auto ev = log.find(innerName(ease) + ".update");
        EXPECT_EQ(ev.size(), 1u);
        return ev.empty() ? NAN : ev[0].value;
    }
    static std::string innerName(GxActionEase* ease)
    {
        // All inner actions in these tests are recording actions, which the cast relies on.
        return static_cast<vytest::RecordingAction*>(ease->getInnerAction())->name();
    }
};

TEST_F(EaseTest, CurvesHandTheirInnerActionTheShapedProgress)
{
    // A tolerance of 0 means exact float equality. Any other value is an absolute bound.
    struct Case {
        const char* what;
        Make make;
        float t;
        float expected;
        float tolerance;  // 0: exactly
    };
    // The float nearest 1/3 gives sine-out a value of sin(pi/6) = 0.5 within 1e-6.
    const float nearestThird = 1.0f / 3.0f;
    // The squared rows: in rate 2 at 0.5 gives 0.5² = 0.25, and out rate 2 at 0.25 gives √0.25 =
    // 0.5. In-out rate 2 at 0.25 gives 0.5 x (2 x 0.25)² = 0.125.
    const Case cases[] = {
        {"plain", [](GxActionInterval* a) { return GxActionEase::create(a); }, 0.3f, 0.3f, 0},
        {"rate", [](GxActionInterval* a) { return g2d::GxEaseRateAction::create(a, 3); }, 0.3f, 0.3f, 0},
        {"in rate 2", [](GxActionInterval* a) { return g2d::GxEaseIn::create(a, 2); }, 0.5f, 0.25f, 0},
        {"out rate 2", [](GxActionInterval* a) { return g2d::GxEaseOut::create(a, 2); }, 0.25f, 0.5f, 0},
        {"in-out rate 2 at 0.5", [](GxActionInterval* a) { return g2d::GxEaseInOut::create(a, 2); }, 0.5f, 0.5f, 0},
        {"in-out rate 3 at 0.5", [](GxActionInterval* a) { return g2d::GxEaseInOut::create(a, 3); }, 0.5f, 0.5f, 0},
        {"in-out rate 2 at 0.25", [](GxActionInterval* a) { return g2d::GxEaseInOut::create(a, 2); }, 0.25f, 0.125f, 0},
        {"exponential in at 0", [](GxActionInterval* a) { return g2d::GxEaseExponentialIn::create(a); }, 0, 0, 0},
        {"exponential in at 1", [](GxActionInterval* a) { return g2d::GxEaseExponentialIn::create(a); }, 1, 0.999f, 0},
        {"exponential out at 0", [](GxActionInterval* a) { return g2d::GxEaseExponentialOut::create(a); }, 0, 0, 0},
        {"exponential out at 1", [](GxActionInterval* a) { return g2d::GxEaseExponentialOut::create(a); }, 1, 1, 0},
        {"exponential in-out at 0", [](GxActionInterval* a) { return g2d::GxEaseExponentialInOut::create(a); }, 0,
         0.00048828125f, 0},
        {"exponential in-out at 1", [](GxActionInterval* a) { return g2d::GxEaseExponentialInOut::create(a); }, 1,
         0.99951171875f, 0},
        {"sine in at 1", [](GxActionInterval* a) { return g2d::GxEaseSineIn::create(a); }, 1, 1, 1e-6f},
        {"sine out at 1", [](GxActionInterval* a) { return g2d::GxEaseSineOut::create(a); }, 1, 1, 1e-6f},
        {"sine out at 1/3", [](GxActionInterval* a) { return g2d::GxEaseSineOut::create(a); }, nearestThird, 0.5f, 1e-6f},
        {"sine in-out at 0.5", [](GxActionInterval* a) { return g2d::GxEaseSineInOut::create(a); }, 0.5f, 0.5f, 1e-6f},
        {"elastic passes t", [](GxActionInterval* a) { return g2d::GxEaseElastic::create(a); }, 0.3f, 0.3f, 0},
        {"elastic in at 0", [](GxActionInterval* a) { return g2d::GxEaseElasticIn::create(a); }, 0, 0, 0},
        {"elastic in at 1", [](GxActionInterval* a) { return g2d::GxEaseElasticIn::create(a); }, 1, 1, 0},
        {"elastic out at 0", [](GxActionInterval* a) { return g2d::GxEaseElasticOut::create(a); }, 0, 0, 0},
        {"elastic out at 1", [](GxActionInterval* a) { return g2d::GxEaseElasticOut::create(a); }, 1, 1, 0},
        {"elastic in-out at 0", [](GxActionInterval* a) { return g2d::GxEaseElasticInOut::create(a); }, 0, 0, 0},
        {"elastic in-out at 1", [](GxActionInterval* a) { return g2d::GxEaseElasticInOut::create(a); }, 1, 1, 0},
        // At 0.5 the in-out spring is at v = 0: 2^0 x sin(-s x 2 pi / period) x 0.5 + 1 = 0.5.
        {"elastic in-out at 0.5", [](GxActionInterval* a) { return g2d::GxEaseElasticInOut::create(a); }, 0.5f, 0.5f,
         1e-6f},
        {"bounce passes t", [](GxActionInterval* a) { return g2d::GxEaseBounce::create(a); }, 0.3f, 0.3f, 0},
        {"bounce in at 0", [](GxActionInterval* a) { return g2d::GxEaseBounceIn::create(a); }, 0, 0, 0},
        {"bounce in at 1", [](GxActionInterval* a) { return g2d::GxEaseBounceIn::create(a); }, 1, 1, 0},
        {"bounce out at 0", [](GxActionInterval* a) { return g2d::GxEaseBounceOut::create(a); }, 0, 0, 0},
        {"bounce out at 1", [](GxActionInterval* a) { return g2d::GxEaseBounceOut::create(a); }, 1, 1, 0},
        {"bounce in-out at 0", [](GxActionInterval* a) { return g2d::GxEaseBounceInOut::create(a); }, 0, 0, 0},
        {"bounce in-out at 0.5", [](GxActionInterval* a) { return g2d::GxEaseBounceInOut::create(a); }, 0.5f, 0.5f, 0},
        {"bounce in-out at 1", [](GxActionInterval* a) { return g2d::GxEaseBounceInOut::create(a); }, 1, 1, 0},
        {"back in at 0", [](GxActionInterval* a) { return g2d::GxEaseBackIn::create(a); }, 0, 0, 0},
        {"back in at 1", [](GxActionInterval* a) { return g2d::GxEaseBackIn::create(a); }, 1, 1, 1e-6f},
        // Back in pulls back: its lowest point, about -0.1, lies near t = 0.42.
        {"back in at 0.42", [](GxActionInterval* a) { return g2d::GxEaseBackIn::create(a); }, 0.42f, -0.0997f, 1e-3f},
        {"back out at 0", [](GxActionInterval* a) { return g2d::GxEaseBackOut::create(a); }, 0, 0, 1e-6f},
        {"back out at 1", [](GxActionInterval* a) { return g2d::GxEaseBackOut::create(a); }, 1, 1, 0},
        {"back in-out at 0", [](GxActionInterval* a) { return g2d::GxEaseBackInOut::create(a); }, 0, 0, 0},
        {"back in-out at 0.5", [](GxActionInterval* a) { return g2d::GxEaseBackInOut::create(a); }, 0.5f, 0.5f, 1e-6f},
        {"back in-out at 1", [](GxActionInterval* a) { return g2d::GxEaseBackInOut::create(a); }, 1, 1, 1e-6f},
    };
    g2d::GxNode* n = node("n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case wraps a new inner action, so no state carries between cases.
        GxActionEase* ease = c.make(inner());
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);  // the inner action's
        // The ease is started by hand, not through the manager, so only the update that passed
        // makes is logged.
        ease->startWithTarget(n);
        const float got = passed(ease, c.t);
        if (c.tolerance == 0)
            EXPECT_EQ(got, c.expected);
        else
            EXPECT_NEAR(got, c.expected, c.tolerance);
        // Stopping before the next case leaves every inner action unstarted when the pool is
        // drained.
        ease->stop();
    }
    drain();
}

TEST_F(EaseTest, BounceCurveSegmentsMeetAndEndExactly)
{
    g2d::GxEaseBounce* b = g2d::GxEaseBounce::create(inner());
    const float nearest = 1.0f / 2.75f;  // lies above the double constant: the second arc
    // Guards the premise of the nearest case: if the float fell below the double constant,
    // bounceTime would pick the first arc instead.
    ASSERT_FALSE(static_cast<double>(nearest) < 1.0 / 2.75);
    struct Case {
        float t, expected;
    };
    // Values at 0, 1 and the float nearest 1/2.75 must be exact. The other points are checked
    // within 1e-5.
    const Case cases[] = {{0, 0}, {1, 1}, {nearest, 1}, {2.0f / 2.75f, 1}, {0.5f, 0.765625f}, {0.9f, 0.988125f}, {0.95f, 0.9845313f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        if (c.t == 0 || c.t == 1 || c.t == nearest)
            EXPECT_EQ(b->bounceTime(c.t), c.expected);
        else
            EXPECT_NEAR(b->bounceTime(c.t), c.expected, 1e-5f);
    }
    drain();
}

TEST_F(EaseTest, ReversesWrapTheInnerReverseWithTheirRateOrPeriod)
{
    struct Case {
        const char* what;
        Make make;
        const char* reverseClass;  // the reverse's dynamic class, checked by the cast
        std::function<bool(g2d::GxFiniteTimeAction*)> isClass;
        float rateOrPeriod;  // NAN: neither
        bool period;
    };
    // Builds a predicate that compares the exact dynamic type, so a subclass of the expected
    // reverse class would fail.
    auto is = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](g2d::GxFiniteTimeAction* a) { return typeid(*a) == typeid(T); };
    };
    const Case cases[] = {
        {"in 2", [](GxActionInterval* a) { return g2d::GxEaseIn::create(a, 2); }, "in", is((g2d::GxEaseIn*)0), 0.5f, false},
        {"out 4", [](GxActionInterval* a) { return g2d::GxEaseOut::create(a, 4); }, "out", is((g2d::GxEaseOut*)0), 0.25f, false},
        {"in-out 2", [](GxActionInterval* a) { return g2d::GxEaseInOut::create(a, 2); }, "in-out", is((g2d::GxEaseInOut*)0), 2, false},
        {"rate 2", [](GxActionInterval* a) { return g2d::GxEaseRateAction::create(a, 2); }, "rate", is((g2d::GxEaseRateAction*)0), 0.5f, false},
        {"plain", [](GxActionInterval* a) { return GxActionEase::create(a); }, "plain", is((GxActionEase*)0), NAN, false},
        {"exp in", [](GxActionInterval* a) { return g2d::GxEaseExponentialIn::create(a); }, "exp out", is((g2d::GxEaseExponentialOut*)0), NAN, false},
        {"exp out", [](GxActionInterval* a) { return g2d::GxEaseExponentialOut::create(a); }, "exp in", is((g2d::GxEaseExponentialIn*)0), NAN, false},
        {"exp in-out", [](GxActionInterval* a) { return g2d::GxEaseExponentialInOut::create(a); }, "exp in-out", is((g2d::GxEaseExponentialInOut*)0), NAN, false},
        {"sine in", [](GxActionInterval* a) { return g2d::GxEaseSineIn::create(a); }, "sine out", is((g2d::GxEaseSineOut*)0), NAN, false},
        {"sine out", [](GxActionInterval* a) { return g2d::GxEaseSineOut::create(a); }, "sine in", is((g2d::GxEaseSineIn*)0), NAN, false},
        {"sine in-out", [](GxActionInterval* a) { return g2d::GxEaseSineInOut::create(a); }, "sine in-out", is((g2d::GxEaseSineInOut*)0), NAN, false},
        {"elastic in", [](GxActionInterval* a) { return g2d::GxEaseElasticIn::create(a, 0.3f); }, "elastic out", is((g2d::GxEaseElasticOut*)0), 0.3f, true},
        {"elastic out", [](GxActionInterval* a) { return g2d::GxEaseElasticOut::create(a, 0.7f); }, "elastic in", is((g2d::GxEaseElasticIn*)0), 0.7f, true},
        {"elastic in-out", [](GxActionInterval* a) { return g2d::GxEaseElasticInOut::create(a, 0.6f); }, "elastic in-out", is((g2d::GxEaseElasticInOut*)0), 0.6f, true},
        {"bounce", [](GxActionInterval* a) { return g2d::GxEaseBounce::create(a); }, "bounce", is((g2d::GxEaseBounce*)0), NAN, false},
        {"bounce in", [](GxActionInterval* a) { return g2d::GxEaseBounceIn::create(a); }, "bounce out", is((g2d::GxEaseBounceOut*)0), NAN, false},
        {"bounce out", [](GxActionInterval* a) { return g2d::GxEaseBounceOut::create(a); }, "bounce in", is((g2d::GxEaseBounceIn*)0), NAN, false},
        {"bounce in-out", [](GxActionInterval* a) { return g2d::GxEaseBounceInOut::create(a); }, "bounce in-out", is((g2d::GxEaseBounceInOut*)0), NAN, false},
        {"back in", [](GxActionInterval* a) { return g2d::GxEaseBackIn::create(a); }, "back out", is((g2d::GxEaseBackOut*)0), NAN, false},
        {"back out", [](GxActionInterval* a) { return g2d::GxEaseBackOut::create(a); }, "back in", is((g2d::GxEaseBackIn*)0), NAN, false},
        {"back in-out", [](GxActionInterval* a) { return g2d::GxEaseBackInOut::create(a); }, "back in-out", is((g2d::GxEaseBackInOut*)0), NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 3 s inner action, so the reverse's duration shows it came from the inner reverse.
        GxActionEase* ease = c.make(inner("a", 3.0f));
        g2d::GxFiniteTimeAction* r = ease->reverse();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(c.isClass(r)) << "expected " << c.reverseClass;
        GxActionEase* re = static_cast<GxActionEase*>(r);
        // Every reverse wraps the inner action's own reverse ("a~"), not a copy of it.
        EXPECT_EQ(innerName(re), "a~");
        EXPECT_FLOAT_EQ(re->getDuration(), 3.0f);
        // NaN marks rows with no rate or period to check.
        if (!std::isnan(c.rateOrPeriod)) {
            const float got = c.period ? GxEaseTestAccess::period(re) : GxEaseTestAccess::rate(re);
            EXPECT_FLOAT_EQ(got, c.rateOrPeriod);
        }
    }
    // A plain elastic ease has no reverse.
    EXPECT_EQ(g2d::GxEaseElastic::create(inner())->reverse(), nullptr);
    drain();
}

TEST_F(EaseTest, ElasticPeriodDefaultsAndTheInOutZeroPeriodFix)
{
    // Every elastic variant created without a period stores 0.3.
    EXPECT_FLOAT_EQ(GxEaseTestAccess::period(g2d::GxEaseElastic::create(inner())), 0.3f);
    EXPECT_FLOAT_EQ(GxEaseTestAccess::period(g2d::GxEaseElasticIn::create(inner())), 0.3f);
    EXPECT_FLOAT_EQ(GxEaseTestAccess::period(g2d::GxEaseElasticOut::create(inner())), 0.3f);
    EXPECT_FLOAT_EQ(GxEaseTestAccess::period(g2d::GxEaseElasticInOut::create(inner())), 0.3f);

    g2d::GxNode* n = node("n");
    // A period of 0 is accepted at creation and only replaced on the first update strictly between
    // 0 and 1.
    g2d::GxEaseElasticInOut* ease = g2d::GxEaseElasticInOut::create(inner(), 0.0f);
    ease->startWithTarget(n);
    // Updates at exactly 0 and 1 pass t and leave the period alone.
    EXPECT_EQ(passed(ease, 0.0f), 0.0f);
    EXPECT_EQ(passed(ease, 1.0f), 1.0f);
    EXPECT_EQ(GxEaseTestAccess::period(ease), 0.0f);
    // The first update inside (0, 1) fixes it at 0.3 x 1.5 in single precision.
    const float fixed = 0.45000002f;
    // Shows that the fixed value is not the float written as 0.45, so the check below pins the
    // single-precision product.
    ASSERT_NE(fixed, 0.45f);
    passed(ease, 0.5f);
    EXPECT_EQ(GxEaseTestAccess::period(ease), fixed);
    ease->stop();
    // A copy and a reverse made after the fix both carry the fixed period, not 0.
    GxActionEase* copy = static_cast<GxActionEase*>(ease->copy()->autorelease());
    EXPECT_EQ(GxEaseTestAccess::period(copy), fixed);
    EXPECT_EQ(GxEaseTestAccess::period(static_cast<GxActionEase*>(ease->reverse())), fixed);
    drain();
}

TEST_F(EaseTest, RunsItsInnerActionThroughTheManager)
{
    g2d::GxNode* n = node("n");
    ReversibleAction* a = inner();
    GxActionEase* ease = g2d::GxEaseIn::create(a, 2);
    // Running the ease starts its inner action at once with the node as target. Nothing is updated
    // yet.
    n->runAction(ease);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"a.start"}));
    EXPECT_EQ(a->getTarget(), n);
    log.clear();
    // 2 s at 0.5 s a frame, the first frame counting no time; the inner action is never stepped.
    for (int i = 0; i < 5; ++i)
        frame(0.5f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    const std::vector<std::string> expected = {"a.update", "a.update", "a.update", "a.update", "a.update", "a.stop"};
    // Five updates, one per frame, then a single stop in the last frame.
    EXPECT_EQ(log.texts("a."), expected);
    const auto updates = log.find("a.update");
    // Elapsed 0, 0.5, 1, 1.5 and 2 of 2 s give t 0, 0.25, 0.5, 0.75 and 1. Rate 2 squares these.
    const float squares[] = {0, 0.0625f, 0.25f, 0.5625f, 1};
    for (size_t i = 0; i < updates.size(); ++i)
        EXPECT_FLOAT_EQ(updates[i].value, squares[i]);
    drain();
}

TEST_F(EaseTest, StopStopsTheInnerActionFirst)
{
    g2d::GxNode* n = node("n");
    g2d::GxNode* easeTargetAtInnerStop = nullptr;
    // The inner action reads the ease's target when it is stopped.
    struct Watch : vytest::RecordingAction {
        Watch(EventLog* l, GxActionEase** e, g2d::GxNode** seen) : RecordingAction(l, "w", 1), ease(e), seen(seen) {}
        void stop() override
        {
            *seen = (*ease)->getTarget();
            RecordingAction::stop();
        }
        GxActionEase** ease;
        g2d::GxNode** seen;
    };
    GxActionEase* outer = nullptr;
    // Outer is still null here. Watch holds its address, which is filled by the next line before
    // any stop.
    Watch* w = new Watch(&log, &outer, &easeTargetAtInnerStop);
    outer = GxActionEase::create(w);
    // Drops the creation reference, leaving the ease as the holder of the inner action.
    w->release();
    outer->startWithTarget(n);
    outer->stop();
    // The ease still had its target when the inner action stopped, so the inner stop runs before
    // the ease clears its own target.
    EXPECT_EQ(easeTargetAtInnerStop, n);
    EXPECT_EQ(outer->getTarget(), nullptr);
    EXPECT_EQ(w->getTarget(), nullptr);
    drain();
}

TEST_F(EaseTest, CopiesWrapACopyOfTheInnerActionAndOnlyThePlainEaseKeepsTheTag)
{
    struct Case {
        const char* what;
        Make make;
        bool keepsTag;
    };
    const Case cases[] = {
        {"plain", [](GxActionInterval* a) { return GxActionEase::create(a); }, true},
        {"rate", [](GxActionInterval* a) { return g2d::GxEaseRateAction::create(a, 2); }, false},
        {"in", [](GxActionInterval* a) { return g2d::GxEaseIn::create(a, 2); }, false},
        {"elastic", [](GxActionInterval* a) { return g2d::GxEaseElastic::create(a); }, false},
        {"elastic out", [](GxActionInterval* a) { return g2d::GxEaseElasticOut::create(a, 0.4f); }, false},
        {"bounce", [](GxActionInterval* a) { return g2d::GxEaseBounce::create(a); }, false},
        {"bounce in", [](GxActionInterval* a) { return g2d::GxEaseBounceIn::create(a); }, false},
        {"back in-out", [](GxActionInterval* a) { return g2d::GxEaseBackInOut::create(a); }, false},
        {"sine out", [](GxActionInterval* a) { return g2d::GxEaseSineOut::create(a); }, false},
        {"exponential in", [](GxActionInterval* a) { return g2d::GxEaseExponentialIn::create(a); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReversibleAction* a = inner("a", 1.5f);
        GxActionEase* ease = c.make(a);
        ease->setTag(7);
        // copy() returns a new object owned by the caller, released at the end of each case.
        GxActionEase* copy = static_cast<GxActionEase*>(ease->copy());
        EXPECT_EQ(typeid(*copy), typeid(*ease));
        EXPECT_EQ(copy->retainCount(), 1u);
        EXPECT_NE(copy->getInnerAction(), a);
        EXPECT_EQ(innerName(copy), "a'");
        // Draining releases the originals, so the next check shows that the copy alone holds its
        // inner action.
        drain();
        EXPECT_EQ(copy->getInnerAction()->retainCount(), 1u);  // the copy's only
        EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
        // Only the plain ease carries the tag across. Every derived ease's copy has the invalid
        // tag.
        EXPECT_EQ(copy->getTag(), c.keepsTag ? 7 : g2d::kGxActionTagInvalid);
        copy->release();
    }
    drain();
}

TEST_F(EaseTest, NullActionIsRefused)
{
    // The plain, rate and elastic families each return null when given no inner action.
    EXPECT_EQ(GxActionEase::create(nullptr), nullptr);
    EXPECT_EQ(g2d::GxEaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(g2d::GxEaseElasticIn::create(nullptr), nullptr);
    // An inner action without a reverse gives an ease without one.
    vytest::RecordingAction* plain = vytest::RecordingAction::create(&log, "p", 1);
    // The inner recording action has no reverse, so the sine ease cannot build one either.
    EXPECT_EQ(g2d::GxEaseSineIn::create(plain)->reverse(), nullptr);
    drain();
}

}  // namespace
