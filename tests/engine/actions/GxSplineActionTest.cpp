// Point arrays and spline actions: the index clamp, edits and reversal of arrays, the spline
// segment's end points and tension, the four spline actions run with fixed deltas (segments, the
// first segment's outer point, relative paths and their reverse, displacements by other actions),
// copies that share the array, and arrays too short to run.
#include <cmath>
#include <functional>
#include <typeinfo>

#include <gmock/gmock.h>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxCardinalSplineBy.h"
#include "engine/actions/GxCardinalSplineTo.h"
#include "engine/actions/GxCatmullRomBy.h"
#include "engine/actions/GxCatmullRomTo.h"
#include "engine/actions/GxMoveBy.h"
#include "engine/actions/GxPointArray.h"

namespace g2d {
// Exact comparison, for the places where the spline must land exactly.
bool operator==(const GxPoint& a, const GxPoint& b)
{
    // Compares both coordinates with float ==, so these checks demand bit-exact landing; EXPECT_EQ
    // on points and on vectors of points goes through it.
    return a.x == b.x && a.y == b.y;
}
bool operator!=(const GxPoint& a, const GxPoint& b)
{
    return !(a == b);
}
// Lets gtest print a point as (x, y) in failure messages instead of its raw bytes.
void PrintTo(const GxPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace g2d

namespace {

using namespace actiontest;
using g2d::GxPoint;
using g2d::GxPointArray;
using g2d::gxCardinalSplineAt;

// Appends the points in order onto an array made with create(4); the five-point case further down
// adds more than that initial figure.
GxPointArray* pointsOf(std::initializer_list<GxPoint> points)
{
    GxPointArray* a = GxPointArray::create(4);
    for (const GxPoint& p : points)
        a->addControlPoint(p);
    return a;
}

// Copies the control points out as a vector, so a whole array can be checked in one EXPECT_EQ.
std::vector<GxPoint> contents(const GxPointArray* a)
{
    return a->getControlPoints();
}

// Checks each coordinate on its own against the tolerance, so the accepted region is a square:
// (5.00001, 9.99999) passes against (5, 10) with 1e-5.
MATCHER_P2(NearPoint, expected, tolerance, "")
{
    return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance;
}

class SplineTest : public ActionTest {
protected:
    // Runs the action on the node with a fixed delta; the node's position after each frame.
    std::vector<GxPoint> run(g2d::GxNode* n, g2d::GxAction* a, float dt, int frames)
    {
        // Collects the node's position after every frame, so out[i] is the state after frame i.
        std::vector<GxPoint> out;
        n->runAction(a);
        for (int i = 0; i < frames; ++i) {
            frame(dt);
            out.push_back(n->getPosition());
        }
        // Every action run here must have finished by the last frame; a frame count too small for
        // the duration fails at this check.
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        return out;
    }
};

TEST_F(SplineTest, PointArrayClampsLookupsAndEditsInPlace)
{
    GxPointArray* a = pointsOf({{1, 2}, {3, 4}, {5, 6}});
    struct Case {
        int index;
        GxPoint expected;
    };
    // Negative indices clamp to the first point and indices at or past the count clamp to the
    // last.
    const Case lookups[] = {{-1, {1, 2}}, {-100, {1, 2}}, {0, {1, 2}}, {1, {3, 4}}, {2, {5, 6}}, {3, {5, 6}}, {1000, {5, 6}}};
    for (const Case& c : lookups) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(a->getControlPointAtIndex(c.index), c.expected);
    }
    // Trace: [(1,2),(3,4),(5,6)] becomes [(0,0),(1,2),(3,4),(5,6)], then (9,9) goes at index 4,
    // (3,4) at index 2 becomes (7,8), and removing index 1 drops (1,2).
    a->insertControlPoint(GxPoint(0, 0), 0);
    a->insertControlPoint(GxPoint(9, 9), a->count());  // the count appends
    a->replaceControlPoint(GxPoint(7, 8), 2);
    a->removeControlPointAtIndex(1);
    EXPECT_EQ(contents(a), (std::vector<GxPoint>{{0, 0}, {7, 8}, {5, 6}, {9, 9}}));
    // Indices beyond the contract change nothing.
    a->insertControlPoint(GxPoint(1, 1), 10);
    a->replaceControlPoint(GxPoint(1, 1), 4);
    a->removeControlPointAtIndex(4);
    EXPECT_EQ(a->count(), 4u);
    // An empty array has nothing to clamp to and yields the zero point.
    EXPECT_EQ(GxPointArray::create(0)->getControlPointAtIndex(0), GxPoint(0, 0));
    drain();
}

TEST_F(SplineTest, ReversalInPlaceAndIntoANewArray)
{
    struct Case {
        std::vector<GxPoint> points, reversed;
    };
    // Odd, even, single and empty lengths cover the middle element left in place and the cases
    // with nothing to swap.
    const Case cases[] = {
        {{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        {{{1, 1}}, {{1, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        GxPointArray* a = GxPointArray::create(0);
        a->setControlPoints(c.points);
        GxPointArray* r = a->reverse();
        // Even for the empty and single-point cases, reverse hands back a distinct array.
        EXPECT_NE(r, a);
        EXPECT_EQ(contents(r), c.reversed);
        EXPECT_EQ(contents(a), c.points);  // unchanged
        a->reverseInline();
        EXPECT_EQ(contents(a), c.reversed);
    }
    // A copy is a new array whatever the zone carries.
    GxPointArray* a = pointsOf({{1, 2}, {3, 4}});
    GxPointArray* other = GxPointArray::create(0);
    // The zone names other as the copy target, yet the checks below expect a fresh array and other
    // left empty.
    g2d::GxZone zone(other);
    GxPointArray* copy = static_cast<GxPointArray*>(a->copyWithZone(&zone));
    EXPECT_NE(copy, other);
    EXPECT_EQ(contents(copy), contents(a));
    EXPECT_EQ(other->count(), 0u);
    // The copy is the test's to release.
    copy->release();
    drain();
}

TEST_F(SplineTest, SegmentIsExactAtItsEndsAndTensionOneIgnoresTheOuterPoints)
{
    const GxPoint p0(-3.7f, 12.1f), p1(1.3f, 2.9f), p2(17.9f, -6.1f), p3(40.3f, 33.3f);
    // Negative and above-one tensions are included: the ends still land exactly on p1 and p2.
    for (float tension : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(tension);
        EXPECT_EQ(gxCardinalSplineAt(p0, p1, p2, p3, tension, 0.0f), p1);
        EXPECT_EQ(gxCardinalSplineAt(p0, p1, p2, p3, tension, 1.0f), p2);
    }
    const GxPoint far0(-500, 900), far3(700, -800);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(t);
        // At tension 1 the outer points have no effect, so swapping in far-away ones changes
        // nothing, bit for bit.
        EXPECT_EQ(gxCardinalSplineAt(p0, p1, p2, p3, 1.0f, t), gxCardinalSplineAt(far0, p1, p2, far3, 1.0f, t));
        // At tension 0.5 the same swap must move the curve.
        EXPECT_NE(gxCardinalSplineAt(p0, p1, p2, p3, 0.5f, t), gxCardinalSplineAt(far0, p1, p2, far3, 0.5f, t));
    }
    // Tension 1 is the cubic Hermite curve with zero tangents: the midpoint is the chord's.
    EXPECT_THAT(gxCardinalSplineAt(p0, GxPoint(0, 0), GxPoint(10, 20), p3, 1.0f, 0.5f), NearPoint(GxPoint(5, 10), 1e-5f));
}

TEST_F(SplineTest, SplineToWalksItsSegmentsAndEndsOnTheLastPoint)
{
    const GxPoint P[4] = {{0, 0}, {30, 0}, {30, 30}, {60, 30}};
    g2d::GxNode* n = node("n");
    n->setPosition(0, 0);
    // 3 s at 0.5 s a frame: t = 0, 1/6, 1/3, 1/2, 2/3, 5/6, 1 (the first frame counts no time).
    const float tension = 0.2f;
    // Four points make three segments, each covering a third of t.
    const std::vector<GxPoint> got =
        run(n, g2d::GxCardinalSplineTo::create(3.0f, pointsOf({P[0], P[1], P[2], P[3]}), tension), 0.5f, 7);
    ASSERT_EQ(got.size(), 7u);
    struct Case {
        int frame;
        GxPoint q0, q1, q2, q3;  // the segment's four points
        float lt;
    };
    // Frame i has t = i/6, and the segment is found by t scaled by 3: frame 1 gives 0.5 (segment
    // 0, local 0.5), frame 3 gives 1.5 (segment 1), frame 5 gives 2.5 (segment 2).
    const Case cases[] = {
        {0, P[0], P[0], P[1], P[2], 0.0f},
        {1, P[0], P[0], P[1], P[2], 0.5f},  // the first segment: the point before the first is the first
        {3, P[0], P[1], P[2], P[3], 0.5f},  // t 0.5: segment 1, halfway
        {5, P[1], P[2], P[3], P[3], 0.5f},  // the last segment: beyond the last is the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_THAT(got[c.frame], NearPoint(gxCardinalSplineAt(c.q0, c.q1, c.q2, c.q3, tension, c.lt), 1e-4f));
    }
    // The last frame must be the final control point with no float drift.
    EXPECT_EQ(got[6], P[3]);  // exactly
    drain();
}

TEST_F(SplineTest, SplineByEndsRelativeToItsStartAndItsReverseComesBack)
{
    g2d::GxNode* n = node("n");
    n->setPosition(100, 100);
    // The points are offsets from wherever the node stands when the action starts.
    g2d::GxCardinalSplineBy* by = g2d::GxCardinalSplineBy::create(1.0f, pointsOf({{0, 0}, {10, 0}, {10, 10}}), 0.0f);
    g2d::GxCardinalSplineBy* back = static_cast<g2d::GxCardinalSplineBy*>(by->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(g2d::GxCardinalSplineBy));
    // Reversed, the points are (10,10), (10,0), (0,0); subtracting the new first point (10,10)
    // from each gives this list.
    EXPECT_EQ(contents(back->getPoints()), (std::vector<GxPoint>{{0, 0}, {0, -10}, {-10, -10}}));
    // The test keeps its own reference to back across the first run and gives it up at the end.
    back->retain();

    // One second at 0.25 s a frame: t = 0, 0.25, 0.5, 0.75, 1, so got[2] is the halfway point.
    std::vector<GxPoint> got = run(n, by, 0.25f, 5);
    EXPECT_EQ(got.front(), GxPoint(100, 100));
    EXPECT_EQ(got.back(), GxPoint(110, 110));
    const GxPoint midway = got[2];
    // The reverse starts from (110, 110), where the first run left the node.
    got = run(n, back, 0.25f, 5);
    EXPECT_EQ(got.back(), GxPoint(100, 100));
    // The same path backwards: it passes the same midpoint.
    EXPECT_THAT(got[2], NearPoint(midway, 1e-4f));
    back->release();
    drain();
}

TEST_F(SplineTest, DisplacementByAnotherActionPersists)
{
    const GxPoint P[3] = {{0, 0}, {20, 10}, {40, 0}};
    g2d::GxNode* plain = node("plain");
    g2d::GxNode* shifted = node("shifted");
    // Two seconds at 0.25 s a frame takes nine frames to reach t = 1.
    std::vector<GxPoint> alone = run(plain, g2d::GxCardinalSplineTo::create(2.0f, pointsOf({P[0], P[1], P[2]}), 0.5f), 0.25f, 9);
    // A move by (5, 0) over the first half second runs beside the spline.
    shifted->runAction(g2d::GxMoveBy::create(0.5f, GxPoint(5, 0)));
    std::vector<GxPoint> moved = run(shifted, g2d::GxCardinalSplineTo::create(2.0f, pointsOf({P[0], P[1], P[2]}), 0.5f), 0.25f, 9);
    // From the fourth frame on, the move has finished, and the spline must carry its 5-unit offset
    // instead of snapping back to the plain path.
    for (size_t i = 3; i < moved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT(moved[i], NearPoint(GxPoint(alone[i].x + 5, alone[i].y), 1e-4f));
    }
    // The end is P[2] shifted by the move: (40 + 5, 0).
    EXPECT_EQ(moved.back(), GxPoint(45, 0));
    drain();
}

TEST_F(SplineTest, CatmullRomIsTheCardinalSplineWithTensionOneHalf)
{
    struct Case {
        const char* what;
        // Both makers return the cardinal-to base, so the Catmull-Rom actions are driven through
        // that interface.
        std::function<g2d::GxCardinalSplineTo*(GxPointArray*)> catmull, cardinal;
        const std::type_info& reverseType;
    };
    const Case cases[] = {
        {"to", [](GxPointArray* p) { return g2d::GxCatmullRomTo::create(1.0f, p); },
         [](GxPointArray* p) { return g2d::GxCardinalSplineTo::create(1.0f, p, 0.5f); }, typeid(g2d::GxCardinalSplineTo)},
        {"by", [](GxPointArray* p) { return g2d::GxCatmullRomBy::create(1.0f, p); },
         [](GxPointArray* p) { return g2d::GxCardinalSplineBy::create(1.0f, p, 0.5f); }, typeid(g2d::GxCardinalSplineBy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxPointArray* pts = pointsOf({{0, 0}, {10, 40}, {50, 10}, {60, 60}, {90, 0}});
        g2d::GxNode* a = node("a");
        g2d::GxNode* b = node("b");
        a->setPosition(7, 7);
        b->setPosition(7, 7);
        g2d::GxCardinalSplineTo* catmull = c.catmull(pts);
        g2d::GxFiniteTimeAction* r = catmull->reverse();
        // Reversing a Catmull-Rom action yields the plain cardinal class of the same kind, not a
        // Catmull-Rom one.
        EXPECT_EQ(typeid(*r), c.reverseType);
        // Both actions share pts and start from (7, 7); their eleven positions must match exactly,
        // frame for frame.
        EXPECT_EQ(run(a, catmull, 0.1f, 11), run(b, c.cardinal(pts), 0.1f, 11));
    }
    drain();
}

TEST_F(SplineTest, CopiesShareTheArrayAndKeepTheirClass)
{
    GxPointArray* pts = pointsOf({{0, 0}, {10, 0}, {10, 10}});
    // All four makers share one array.
    const std::function<g2d::GxCardinalSplineTo*()> makers[] = {
        [&] { return g2d::GxCardinalSplineTo::create(1.0f, pts, 0.1f); },
        [&] { return g2d::GxCardinalSplineBy::create(1.0f, pts, 0.1f); },
        [&] { return g2d::GxCatmullRomTo::create(1.0f, pts); },
        [&] { return g2d::GxCatmullRomBy::create(1.0f, pts); },
    };
    for (const auto& make : makers) {
        g2d::GxCardinalSplineTo* original = make();
        original->setTag(3);
        g2d::GxCardinalSplineTo* copy = static_cast<g2d::GxCardinalSplineTo*>(original->copy());
        SCOPED_TRACE(typeid(*original).name());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        // The copy points at the same array object; the points are not duplicated.
        EXPECT_EQ(copy->getPoints(), pts);
        EXPECT_EQ(copy->getTag(), 3);
        EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
        g2d::GxNode* a = node("a");
        g2d::GxNode* b = node("b");
        a->setPosition(2, 3);
        b->setPosition(2, 3);
        // The original and its copy must trace identical positions from the same start.
        EXPECT_EQ(run(a, original, 0.25f, 5), run(b, copy, 0.25f, 5));
        copy->release();
    }
    drain();
}

TEST_F(SplineTest, ArraysOfFewerThanTwoPointsAreRefused)
{
    // Only the two-point array may be accepted; zero and one points make every create return null.
    for (unsigned int count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        GxPointArray* pts = GxPointArray::create(0);
        for (unsigned int i = 0; i < count; ++i)
            pts->addControlPoint(GxPoint(float(i), 1));
        const bool accepted = count >= 2;
        EXPECT_EQ(g2d::GxCardinalSplineTo::create(1, pts, 0) != nullptr, accepted);
        EXPECT_EQ(g2d::GxCardinalSplineBy::create(1, pts, 0) != nullptr, accepted);
        EXPECT_EQ(g2d::GxCatmullRomTo::create(1, pts) != nullptr, accepted);
        EXPECT_EQ(g2d::GxCatmullRomBy::create(1, pts) != nullptr, accepted);
    }
    EXPECT_EQ(g2d::GxCardinalSplineTo::create(1, nullptr, 0), nullptr);
    // A shared array emptied after the action was made: the lookups stay inside it.
    GxPointArray* pts = pointsOf({{0, 0}, {10, 0}});
    g2d::GxCardinalSplineBy* by = g2d::GxCardinalSplineBy::create(1.0f, pts, 0);
    // Emptied after creation, while the action still refers to the same array.
    pts->setControlPoints({});
    g2d::GxNode* n = node("n");
    n->setPosition(4, 5);
    // With no points left the node does not move from (4, 5).
    EXPECT_EQ(run(n, by, 0.5f, 3).back(), GxPoint(4, 5));
    // Once the shared array is empty, reverse yields null as well.
    EXPECT_EQ(by->reverse(), nullptr);
    drain();
}

}  // namespace
