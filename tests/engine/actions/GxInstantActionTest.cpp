// The instant actions: one step performs the effect whatever its delta; visibility, placement,
// removal, flips, and the call-function family's arguments, references and type identifier.
#include <typeinfo>

#include "tests/engine/actions/ActionTestFixture.h"
#include "tests/engine/actions/InstantRecorders.h"

#include "engine/actions/GxCallFunc.h"
#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxCallFuncND.h"
#include "engine/actions/GxCallFuncO.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFlipX.h"
#include "engine/actions/GxFlipY.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxPlace.h"
#include "engine/actions/GxRemoveSelf.h"
#include "engine/actions/GxRepeat.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"
#include "engine/actions/GxToggleVisibility.h"
#include "engine/base/GxScriptSupport.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/GxScheduler.h"

namespace {

using namespace actiontest;

class InstantActionTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        callee = new Callee(&log);
    }
    void TearDown() override
    {
        // The base teardown runs before the count check, so whatever it releases has let go of the
        // callee before the callee is expected back at its single reference.
        ActionTest::TearDown();
        // The callee must hold only the reference taken in SetUp; any action that still retains it
        // makes this count higher.
        EXPECT_EQ(callee->retainCount(), 1u);
        callee->release();
    }
    // The callee is shared by every test: call-function actions are bound to it, and it writes its
    // calls into the fixture's log.
    Callee* callee = nullptr;
};

TEST_F(InstantActionTest, ShowAndHideReverseIntoEachOtherAndToggleTwiceRestores)
{
    g2d::GxShow* show = g2d::GxShow::create();
    g2d::GxHide* hide = g2d::GxHide::create();
    // Each visibility action reverses into the other, checked by the concrete type that reverse()
    // returns.
    EXPECT_NE(dynamic_cast<g2d::GxHide*>(show->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<g2d::GxShow*>(hide->reverse()), nullptr);
    EXPECT_FLOAT_EQ(show->getDuration(), 0.0f);
    // Both actions report done before any step, in line with their zero duration.
    EXPECT_TRUE(show->isDone());
    EXPECT_TRUE(hide->isDone());

    RecordingNode* n = node("n");
    n->runAction(hide);
    frame(0.1f);
    EXPECT_FALSE(n->isVisible());
    // One frame is enough: the instant action acts and is removed, so nothing is left running.
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->runAction(show);
    frame(0.1f);
    EXPECT_TRUE(n->isVisible());

    n->runAction(g2d::GxToggleVisibility::create());
    frame(0.1f);
    EXPECT_FALSE(n->isVisible());
    // The reverse of a toggle still toggles, so this second flip brings the node back to visible.
    n->runAction(g2d::GxToggleVisibility::create()->reverse());
    frame(0.1f);
    EXPECT_TRUE(n->isVisible());
}

// Each action is driven by hand through startWithTarget and step, not by the action manager, and
// is stepped with a zero, a negative and a positive delta.
TEST_F(InstantActionTest, AStepActsWhateverItsDelta)
{
    struct Case {
        const char* name;
        std::function<g2d::GxFiniteTimeAction*()> make;
        std::function<bool(RecordingNode*)> acted;
    };
    const Case cases[] = {
        {"show", [] { return g2d::GxShow::create(); }, [](RecordingNode* n) { return n->isVisible(); }},
        {"hide", [] { return g2d::GxHide::create(); }, [](RecordingNode* n) { return !n->isVisible(); }},
        {"toggle", [] { return g2d::GxToggleVisibility::create(); }, [](RecordingNode* n) { return n->isVisible(); }},
        {"place", [] { return g2d::GxPlace::create(g2d::GxPoint(8, 9)); },
         [](RecordingNode* n) { return n->getPositionX() == 8 && n->getPositionY() == 9; }},
        {"call", [this] { return g2d::GxCallFunc::create(callee, callfunc_selector(Callee::called)); },
         [this](RecordingNode*) { return log.count("callee.called") == 1; }},
    };
    for (const Case& c : cases) {
        for (float dt : {0.0f, -1.0f, 0.5f}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(dt));
            log.clear();
            RecordingNode* n = node("n");
            // The starting visibility is chosen so the effect can be seen: show and toggle start
            // hidden and must end visible, and hide, place and call start visible.
            n->setVisible(c.name == std::string("show") ? false : c.name != std::string("toggle"));
            g2d::GxFiniteTimeAction* a = c.make();
            a->startWithTarget(n);
            a->step(dt);
            EXPECT_TRUE(c.acted(n));
            EXPECT_TRUE(a->isDone());
            // No action manager owns this run, so the test ends it itself.
            a->stop();
        }
    }
}

TEST_F(InstantActionTest, FlipsReverseToTheOppositeFlagAndCopiesKeepIt)
{
    g2d::GxFlipX* flip = g2d::GxFlipX::create(true);
    g2d::GxFlipX* back = dynamic_cast<g2d::GxFlipX*>(flip->reverse());
    ASSERT_NE(back, nullptr);
    // The reverse of FlipX(true) carries false; the copy below keeps true.
    EXPECT_FALSE(back->getFlipX());
    g2d::GxFlipX* copy = static_cast<g2d::GxFlipX*>(flip->copy());
    EXPECT_TRUE(copy->getFlipX());
    copy->release();

    g2d::GxFlipY* flipY = g2d::GxFlipY::create(false);
    g2d::GxFlipY* backY = dynamic_cast<g2d::GxFlipY*>(flipY->reverse());
    ASSERT_NE(backY, nullptr);
    EXPECT_TRUE(backY->getFlipY());
    g2d::GxFlipY* copyY = static_cast<g2d::GxFlipY*>(flipY->copy());
    EXPECT_FALSE(copyY->getFlipY());
    copyY->release();

    // A node that is not a sprite is left as it is.
    RecordingNode* n = node("n");
    // The flip still finishes in one frame and is removed.
    n->runAction(g2d::GxFlipX::create(true));
    frame(0.1f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(InstantActionTest, PlaceCopiesAndReversesToTheSamePoint)
{
    g2d::GxPlace* place = g2d::GxPlace::create(g2d::GxPoint(30, -4));
    // The tag is set before copying, to check that copy() carries it over.
    place->setTag(2);
    g2d::GxPlace* copy = static_cast<g2d::GxPlace*>(place->copy());
    EXPECT_EQ(copy->getTag(), 2);
    RecordingNode* a = node("a");
    RecordingNode* b = node("b");
    RecordingNode* c = node("c");
    // The reverse, the copy and the original all place at the same point, so the three nodes end
    // at (30, -4).
    a->runAction(place->reverse());
    b->runAction(copy);
    c->runAction(place);
    // copy() hands back a reference the test owns, unlike create(), so it is dropped once the node
    // runs the action.
    copy->release();
    frame(0.1f);
    for (RecordingNode* n : {a, b, c}) {
        EXPECT_FLOAT_EQ(n->getPositionX(), 30);
        EXPECT_FLOAT_EQ(n->getPositionY(), -4);
    }
}

TEST_F(InstantActionTest, RemoveSelfDetachesAndCleansUpOnlyWhenAsked)
{
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        RecordingNode* parent = node("parent");
        RecordingNode* child = node("child", false);
        parent->addChild(child);
        EXPECT_TRUE(child->isRunning());
        // A ten-second action is still running when the removal fires, so the test can see whether
        // cleanup stops it.
        child->runAction(action("long", 10.0f));
        child->scheduleUpdate();
        // The scheduler is fetched while the child is still attached, so its paused state can be
        // queried after the removal.
        g2d::GxScheduler* scheduler = child->getScheduler();
        g2d::GxRemoveSelf* remove = g2d::GxRemoveSelf::create(cleanup);
        g2d::GxRemoveSelf* copy = static_cast<g2d::GxRemoveSelf*>(remove->copy());
        g2d::GxRemoveSelf* reversed = static_cast<g2d::GxRemoveSelf*>(remove->reverse());
        // The cleanup pass runs the reversed action and the other pass runs the copy, so both are
        // shown to keep the cleanup flag.
        child->runAction(cleanup ? reversed : copy);
        // The copy is the test's to release even in the pass that leaves it unused.
        copy->release();
        frame(0.1f);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_FALSE(child->isRunning());
        // With cleanup its other actions are gone; without, they are kept (paused).
        EXPECT_EQ(child->numberOfRunningActions(), cleanup ? 0u : 1u);
        // Its per-frame update is unscheduled, or kept paused.
        EXPECT_EQ(scheduler->isTargetPaused(child), !cleanup);
        // This clears what the no-cleanup pass left paused before the next iteration and the
        // teardown.
        child->cleanup();
    }
}

TEST_F(InstantActionTest, CallFuncNPassesTheRunningNodeNotTheSelectorTarget)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxSequence::create(g2d::GxDelayTime::create(0.5f),
                                         g2d::GxCallFuncN::create(callee, callfuncN_selector(Callee::calledWithNode)),
                                         nullptr));
    // The first frame only starts the sequence at zero elapsed time; the second completes the 0.5
    // delay and fires the call.
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ(log.count("callee.node"), 1);
    // The node passed to the callback is the node running the action, even though the selector is
    // bound to the callee.
    EXPECT_EQ(callee->lastNode, n);
}

TEST_F(InstantActionTest, CallFunctionsRetainTheirTargetAndObjectOncePerCopy)
{
    g2d::GxObject* object = new g2d::GxObject();
    {
        g2d::GxCallFunc* call = g2d::GxCallFunc::create(callee, callfunc_selector(Callee::called));
        // One reference is the fixture's and one is held by the new action: 1 + 1 = 2.
        EXPECT_EQ(callee->retainCount(), 2u);
        g2d::GxCallFunc* copy = static_cast<g2d::GxCallFunc*>(call->copy());
        // The copy retains the callee once more, giving 3.
        EXPECT_EQ(callee->retainCount(), 3u);
        // The copy has exactly the base type, not a subclass.
        EXPECT_EQ(typeid(*copy), typeid(g2d::GxCallFunc));
        RecordingNode* n = node("n");
        n->runAction(copy);
        copy->release();
        frame(0.1f);
        EXPECT_EQ(log.count("callee.called"), 1);
        drain();
        // After the drain neither the created action nor the finished copy holds the callee.
        EXPECT_EQ(callee->retainCount(), 1u);
    }
    {
        g2d::GxCallFuncO* call = g2d::GxCallFuncO::create(callee, callfuncO_selector(Callee::calledWithObject), object);
        // The object gains one reference for the action: the test's own plus this one.
        EXPECT_EQ(object->retainCount(), 2u);
        g2d::GxCallFuncO* copy = static_cast<g2d::GxCallFuncO*>(call->copy());
        EXPECT_EQ(object->retainCount(), 3u);
        // The callee count is 3: the fixture, the call and its copy.
        EXPECT_EQ(callee->retainCount(), 3u);
        EXPECT_EQ(copy->getObject(), object);
        RecordingNode* n = node("m");
        n->runAction(copy);
        copy->release();
        frame(0.1f);
        EXPECT_EQ(callee->lastObject, object);
        drain();
        EXPECT_EQ(object->retainCount(), 1u);
        EXPECT_EQ(callee->retainCount(), 1u);
    }
    // This releases the test's own reference, the only one left after the drain.
    object->release();
}

TEST_F(InstantActionTest, CallFuncNDPassesTheSamePointerEveryTimeAndNeverFreesIt)
{
    int data[4] = {1, 2, 3, 4};
    RecordingNode* n = node("n");
    g2d::GxCallFuncND* call = g2d::GxCallFuncND::create(callee, callfuncND_selector(Callee::calledWithNodeAndData), data);
    g2d::GxCallFuncND* copy = static_cast<g2d::GxCallFuncND*>(call->copy());
    n->runAction(g2d::GxRepeat::create(call, 3));  // runs it twice
    frame(0.1f);
    frame(0.1f);
    // Two frames give two calls, one for each frame.
    EXPECT_EQ(log.count("callee.nodeData"), 2);
    EXPECT_EQ(callee->lastData, data);
    EXPECT_EQ(callee->lastNode, n);
    // Clearing the pointer means the next check can only pass if the copy delivers the pointer
    // itself.
    callee->lastData = nullptr;
    n->runAction(copy);
    copy->release();
    frame(0.1f);
    EXPECT_EQ(callee->lastData, data);
    drain();
    // The array lives on the stack and is left unchanged by the calls and by the drain.
    EXPECT_EQ(data[3], 4);  // still ours
}

TEST_F(InstantActionTest, TheFamilyHasOneTypeIdentifier)
{
    int data = 0;
    g2d::GxObject* object = new g2d::GxObject();
    g2d::TypeInfo* n = g2d::GxCallFuncN::create(callee, callfuncN_selector(Callee::calledWithNode));
    g2d::TypeInfo* nd = g2d::GxCallFuncND::create(callee, callfuncND_selector(Callee::calledWithNodeAndData), &data);
    g2d::TypeInfo* o = g2d::GxCallFuncO::create(callee, callfuncO_selector(Callee::calledWithObject), object);
    // The identifier is the hash of the base class's type name, and every subclass must report
    // that same value.
    const uint32_t id = g2d::gxTypeNameHash(typeid(g2d::GxCallFunc).name());
    EXPECT_EQ(n->getClassTypeInfo(), id);
    EXPECT_EQ(nd->getClassTypeInfo(), id);
    EXPECT_EQ(o->getClassTypeInfo(), id);
    drain();
    object->release();
}

// A script engine that records the call-function events and handler removals.
class RecordingScriptEngine : public g2d::GxScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(vytest::EventLog* log) : log_(log) {}
    void removeScriptHandler(int handler) override { log_->add("script.remove", float(handler)); }
    int runCallFunc(g2d::GxCallFunc* action, g2d::GxObject* target) override
    {
        // The event name depends on whether a target is passed, and the handler number is logged
        // as its value.
        log_->add(target ? "script.callWithNode" : "script.call", float(action->getScriptHandler()));
        return 0;
    }

private:
    vytest::EventLog* log_;
};

TEST_F(InstantActionTest, ScriptHandlersReachTheEngineAndAreNotCopied)
{
    // The engine is set for this test only and removed at its end, so later tests do not see it.
    g2d::GxScriptEngineManager::sharedManager()->setScriptEngine(new RecordingScriptEngine(&log));
    RecordingNode* n = node("n");
    g2d::GxCallFunc* call = g2d::GxCallFunc::createWithScriptHandler(7);
    g2d::GxCallFuncN* callN = g2d::GxCallFuncN::createWithScriptHandler(8);
    g2d::GxCallFunc* copy = static_cast<g2d::GxCallFunc*>(call->copy());
    // A copy does not carry the script handler; it has 0.
    EXPECT_EQ(copy->getScriptHandler(), 0);
    n->runAction(call);
    n->runAction(callN);
    n->runAction(copy);
    copy->release();
    frame(0.1f);
    drain();
    // The copy, with handler 0, adds no event, and the removals for handlers 7 and 8 come after
    // both calls.
    EXPECT_EQ(log.texts("script."),
              (std::vector<std::string>{"script.call", "script.callWithNode", "script.remove", "script.remove"}));
    g2d::GxScriptEngineManager::sharedManager()->removeScriptEngine();
}

}  // namespace
