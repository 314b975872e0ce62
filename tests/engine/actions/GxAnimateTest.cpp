// The frame animation on a sprite that records the frames it is shown: split times from the
// frames' delay units, the frames each update shows (several in one step, back to the first on a
// new loop, the rest of the loop at the end), the restore flag, the reverse and copies.
#include <cfloat>
#include <vector>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxAnimate.h"
#include "engine/base/GxArray.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"

namespace g2d {
struct GxAnimateTestAccess {
    static const std::vector<float>& splits(GxAnimate* a) { return a->m_splitTimes; }
};
}  // namespace g2d

namespace {

using namespace actiontest;
using g2d::GxAnimate;
using g2d::GxAnimation;
using Access = g2d::GxAnimateTestAccess;

// Frame i is a texture-less frame whose rectangle starts at x = i, so that copies tell the same.
g2d::GxSpriteFrame* frameAt(int i)
{
    return g2d::GxSpriteFrame::createWithTexture(nullptr, g2d::GxRect(float(i), 0, 1, 1), false, g2d::GxPoint(),
                                                 g2d::GxSize(1, 1));
}

// A sprite that only records: the frames shown, by number; its own frame at start is 99.
class RecordingSprite : public g2d::GxSprite {
public:
    void setDisplayFrame(g2d::GxSpriteFrame* frame) override
    {
        current = static_cast<int>(frame->getRect().origin.x);
        shown.push_back(current);
    }
    g2d::GxSpriteFrame* displayFrame() override { return frameAt(current); }

    int current = 99;
    std::vector<int> shown;
};

class AnimateTest : public ActionTest {
protected:
    void TearDown() override
    {
        ActionTest::TearDown();
        for (RecordingSprite* s : sprites) {
            EXPECT_EQ(s->retainCount(), 1u);
            s->release();
        }
    }
    RecordingSprite* sprite()
    {
        RecordingSprite* s = new RecordingSprite();
        s->onEnter();
        sprites.push_back(s);
        return s;
    }
    // Frames 0 .. n-1 with the given delay units, 0.1 s a unit.
    static GxAnimation* animation(std::vector<float> units, uint32_t loops, bool restore = false)
    {
        g2d::GxArray* frames = g2d::GxArray::create();
        for (size_t i = 0; i < units.size(); ++i) {
            g2d::GxAnimationFrame* f = new g2d::GxAnimationFrame();
            f->initWithSpriteFrame(frameAt(int(i)), units[i], nullptr);
            frames->addObject(f);
            f->release();
        }
        GxAnimation* a = GxAnimation::create(frames, 0.1f, loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    // Runs the action to its end with a fixed delta.
    void runOut(g2d::GxNode* n, g2d::GxAction* a, float dt)
    {
        n->runAction(a);
        for (int i = 0; i < 100 && n->numberOfRunningActions() > 0; ++i)
            frame(dt);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }

    std::vector<RecordingSprite*> sprites;
};

TEST_F(AnimateTest, SplitTimesAndDurationFollowTheDelayUnits)
{
    struct Case {
        std::vector<float> units;
        uint32_t loops;
        float duration;
        std::vector<float> splits;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 1, 0.4f, {0, 0.25f, 0.5f, 0.75f}},
        {{1, 2, 1}, 1, 0.4f, {0, 0.25f, 0.75f}},
        {{1, 1, 1, 1}, 2, 0.8f, {0, 0.25f, 0.5f, 0.75f}},
        {{}, 1, FLT_EPSILON, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units.size());
        GxAnimate* a = GxAnimate::create(animation(c.units, c.loops));
        EXPECT_FLOAT_EQ(a->getDuration(), c.duration);
        ASSERT_EQ(Access::splits(a).size(), c.splits.size());
        for (size_t i = 0; i < c.splits.size(); ++i)
            EXPECT_FLOAT_EQ(Access::splits(a)[i], c.splits[i]);
    }
    EXPECT_EQ(GxAnimate::create(nullptr), nullptr);
    drain();
}

TEST_F(AnimateTest, UpdatesShowTheFramesWhoseSplitTheyReach)
{
    struct Step {
        float t;
        std::vector<int> shows;
    };
    struct Case {
        const char* what;
        std::vector<float> units;
        uint32_t loops;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"frame 2 at the first t from 0.5", {1, 1, 1, 1}, 1, {{0, {0}}, {0.25f, {1}}, {0.4999f, {}}, {0.5f, {2}}, {0.75f, {3}}}},
        {"weights 1, 2, 1", {1, 2, 1}, 1, {{0, {0}}, {0.25f, {1}}, {0.7f, {}}, {0.75f, {2}}}},
        {"two loops start again at 0.5", {1, 1, 1, 1}, 2, {{0, {0}}, {0.25f, {1, 2}}, {0.5f, {0}}, {0.625f, {1}}}},
        {"one step covers three frames", {1, 1, 1, 1}, 1, {{0.1f, {0}}, {0.9f, {1, 2, 3}}}},
        {"the end shows the rest of the loop", {1, 1, 1, 1}, 1, {{0, {0}}, {0.3f, {1}}, {1, {2, 3}}}},
        {"a loop no update reached is not shown", {1, 1, 1, 1}, 3, {{0, {0}}, {1, {1, 2, 3}}}},
        {"the second loop's rest at the end", {1, 1, 1, 1}, 2, {{0, {0}}, {0.6f, {0}}, {1, {1, 2, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSprite* s = sprite();
        GxAnimate* a = GxAnimate::create(animation(c.units, c.loops));
        a->startWithTarget(s);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.t);
            s->shown.clear();
            a->update(step.t);
            EXPECT_EQ(s->shown, step.shows);
        }
        a->stop();
    }
    drain();
}

TEST_F(AnimateTest, RestoreFlagGivesTheFormerFrameBackAtTheEnd)
{
    struct Case {
        bool restore;
        int last;
    };
    for (const Case& c : {Case{true, 99}, Case{false, 3}}) {
        SCOPED_TRACE(c.restore);
        RecordingSprite* s = sprite();
        runOut(s, GxAnimate::create(animation({1, 1, 1, 1}, 1, c.restore)), 0.1f);
        EXPECT_EQ(s->shown.back(), c.last);
        EXPECT_EQ(s->current, c.last);
    }
    drain();
}

TEST_F(AnimateTest, ReverseShowsTheFramesBackwardsWithTheirWeights)
{
    GxAnimate* a = GxAnimate::create(animation({1, 1, 2, 4}, 2, true));
    GxAnimate* r = static_cast<GxAnimate*>(a->reverse());
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->getDuration(), a->getDuration());
    EXPECT_TRUE(r->getAnimation()->getRestoreOriginalFrame());
    EXPECT_EQ(r->getAnimation()->getLoops(), 2u);
    const std::vector<float> splits = Access::splits(r);
    ASSERT_EQ(splits.size(), 4u);
    EXPECT_FLOAT_EQ(splits[1], 0.5f);
    EXPECT_FLOAT_EQ(splits[2], 0.75f);
    EXPECT_FLOAT_EQ(splits[3], 0.875f);

    RecordingSprite* s = sprite();
    GxAnimate* once = static_cast<GxAnimate*>(GxAnimate::create(animation({1, 1, 1, 1}, 1))->reverse());
    runOut(s, once, 0.1f);
    EXPECT_EQ(s->shown, (std::vector<int>{3, 2, 1, 0}));
    drain();
}

TEST_F(AnimateTest, CopyPlaysACopyOfTheAnimation)
{
    GxAnimate* a = GxAnimate::create(animation({1, 2, 1}, 1, true));
    a->setTag(5);
    GxAnimate* copy = static_cast<GxAnimate*>(a->copy());
    EXPECT_NE(copy->getAnimation(), a->getAnimation());
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_FLOAT_EQ(copy->getDuration(), a->getDuration());
    EXPECT_TRUE(copy->getAnimation()->getRestoreOriginalFrame());
    RecordingSprite* s1 = sprite();
    RecordingSprite* s2 = sprite();
    runOut(s1, a, 0.05f);
    runOut(s2, copy, 0.05f);
    EXPECT_EQ(s1->shown, s2->shown);
    EXPECT_EQ(s2->shown, (std::vector<int>{0, 1, 2, 99}));
    copy->release();
    drain();
}

// Fails only under the sanitizers (UBSan's type check sees a plain node used as a sprite) or on a
// crash: a plain node shows no frames; the run checks only that the action ends and lets go.
TEST_F(AnimateTest, TargetThatIsNotASpriteIsLeftAloneUnderASan)
{
    g2d::GxNode* n = node("n");
    runOut(n, GxAnimate::create(animation({1, 1}, 1, true)), 0.1f);
    drain();
}

}  // namespace
