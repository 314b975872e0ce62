// The control base: which actions a send calls and in which order, how removal matches pairs,
// what the state setters do, where a touch counts as inside, how far opacity-modifies-RGB
// reaches, and sends whose actions change the pairs, drop a target or drop the control itself.
#include <string>

#include "engine/base/GxArray.h"
#include "engine/scene/GxNodeRGBA.h"
#include "extensions/GxControl.h"
#include "tests/engine/scene/SceneTestFixture.h"
#include "tests/extensions/ControlTestSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using namespace g2d::extension;

// Each test gets a fresh control, retained once more here so that it survives the autorelease
// drain between steps; TearDown gives that reference back unless a test has set the pointer to
// null after releasing the control itself.
class ControlTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        control = GxControl::create();
        ASSERT_NE(control, nullptr);
        control->retain();
    }
    void TearDown() override
    {
        if (control)
            control->release();
        SceneTest::TearDown();
    }
    // The log is cleared before each send, so an expectation sees only the actions called by this
    // one send.
    void send(GxControlEvent events)
    {
        events_.clear();
        control->sendActionsForControlEvents(events);
    }

    Log events_;
    // Both recorders write into the same log, so the order of the entries shows the order in which
    // the send called the targets.
    Recorder a{&events_, "a"};
    Recorder b{&events_, "b"};
    GxControl* control = nullptr;
};

TEST_F(ControlTest, SetsWithoutAKnownEventCallNothing)
{
    a.listen(control, 0x1ff);
    // Zero has no bit set, 1 << 9 is the first bit above the nine that 0x1ff covers, and
    // 0xfffffe00 is every bit above them; none of these sets reaches a's actions.
    for (GxControlEvent events : {0u, 1u << 9, 0xfffffe00u}) {
        SCOPED_TRACE(events);
        send(events);
        EXPECT_EQ(events_, Log{});
    }
    // Bits above 8 are ignored in registration too: nothing is registered for them.
    b.listen(control, 1u << 9 | GxControlEventValueChanged);
    // b registered for bit 9 and ValueChanged, so the log shows that only its ValueChanged pair
    // was added.
    send(GxControlEventValueChanged);
    EXPECT_EQ(events_, (Log{"a:ValueChanged", "b:ValueChanged"}));
}

TEST_F(ControlTest, APairForTwoEventsRunsOncePerEventLowestFirst)
{
    a.listen(control, GxControlEventTouchUpInside | GxControlEventTouchDown);
    // Both events go out in one set. TouchDown is logged before UpInside, the lower bit first,
    // even though the registration listed UpInside first.
    send(GxControlEventTouchDown | GxControlEventTouchUpInside);
    EXPECT_EQ(events_, (Log{"a:TouchDown", "a:UpInside"}));
    EXPECT_EQ(a.lastSender, control);
    // Registered twice, the action runs twice.
    a.listen(control, GxControlEventTouchDown);
    send(GxControlEventTouchDown);
    EXPECT_EQ(events_, (Log{"a:TouchDown", "a:TouchDown"}));
}

TEST_F(ControlTest, RemovalMatchesNullTargetsAndActionsAsWildcards)
{
    using g2d::GxObject;
    // A second handler on the same target lets the cases tell removal by target alone apart from
    // removal by target and action.
    const SEL_GxControlHandler onEvent = gxcontrol_selector(Recorder::onEvent);
    const SEL_GxControlHandler other = gxcontrol_selector(Recorder::other);
    Recorder stranger{&events_, "stranger"};
    struct Case {
        const char* what;
        GxObject* target;
        SEL_GxControlHandler action;
        GxControlEvent events;
        Log left;
    };
    const Case cases[] = {
        {"null target", nullptr, onEvent, GxControlEventTouchDown, {"a:other TouchDown"}},
        {"null action", &a, nullptr, GxControlEventTouchDown, {"b:TouchDown"}},
        {"both null", nullptr, nullptr, GxControlEventTouchDown, {}},
        {"one pair, both copies", &a, onEvent, GxControlEventTouchDown, {"a:other TouchDown", "b:TouchDown"}},
        {"never registered",
         &stranger,
         onEvent,
         GxControlEventTouchDown,
         {"a:TouchDown", "a:TouchDown", "a:other TouchDown", "b:TouchDown"}},
        {"another event",
         nullptr,
         nullptr,
         GxControlEventTouchUpInside,
         {"a:TouchDown", "a:TouchDown", "a:other TouchDown", "b:TouchDown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same four pairs for TouchDown: a with onEvent twice, a with
        // other, and b with onEvent. The removal with both arguments null clears whatever the
        // previous case left.
        control->removeTargetWithActionForControlEvents(nullptr, nullptr, GxControlEventTouchDown);
        a.listen(control, GxControlEventTouchDown);
        a.listen(control, GxControlEventTouchDown);
        control->addTargetWithActionForControlEvents(&a, other, GxControlEventTouchDown);
        b.listen(control, GxControlEventTouchDown);
        // A null target removes every pair with that action. A null action removes every pair of
        // that target. Both null empties the event. Removal for another event leaves the TouchDown
        // pairs alone.
        control->removeTargetWithActionForControlEvents(c.target, c.action, c.events);
        send(GxControlEventTouchDown);
        EXPECT_EQ(events_, c.left);
    }
}

TEST_F(ControlTest, EnablingSetsTheStateAndTheOtherFlagsLeaveIt)
{
    EXPECT_EQ(control->getState(), GxControlStateNormal);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    // Repeated values check that setting the flag it already holds keeps the state as well.
    const bool sequence[] = {false, false, true, true, false, true};
    for (bool enabled : sequence) {
        control->setEnabled(enabled);
        EXPECT_EQ(control->getState(), enabled ? GxControlStateNormal : GxControlStateDisabled);
        control->setSelected(!enabled);
        // Selected and highlighted change only their own flags; the state follows enabled alone.
        control->setHighlighted(true);
        EXPECT_EQ(control->getState(), enabled ? GxControlStateNormal : GxControlStateDisabled);
        EXPECT_EQ(control->isSelected(), !enabled);
    }
}

TEST_F(ControlTest, TouchesOnTheBoundingBoxEdgeAreInside)
{
    controltest::Stage stage;
    stage.holder->setPosition(g2d::GxPoint(10, 20));
    stage.holder->addChild(control);
    control->setContentSize(g2d::GxSize(100, 40));
    control->setPosition(g2d::GxPoint(50, 60));
    // In the window the box spans x 60..160 and y 80..120.
    struct Case {
        float x, y;
        bool inside;
    };
    // All four corners count as inside, so the edges are inclusive; 0.01 past the right edge or
    // below the bottom edge is outside.
    const Case cases[] = {{60, 80, true},     {160, 120, true},    {60, 120, true},  {160, 80, true},
                          {110, 100, true},   {160.01f, 100, false}, {110, 79.99f, false}};
    g2d::GxTouch* touch = stage.touches[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        touch->setTouchInfo(1, c.x, c.y);
        EXPECT_EQ(control->isTouchInside(touch), c.inside);
    }
    touch->setTouchInfo(1, 60, 80);
    // The box's lower-left corner in the window maps to (0, 0) in the control's own space.
    EXPECT_EQ(control->getTouchLocation(touch).x, 0.0f);
    EXPECT_EQ(control->getTouchLocation(touch).y, 0.0f);
    // The control is taken off the holder before the local stage goes away, since the fixture
    // still holds it.
    control->removeFromParentAndCleanup(true);
}

// A colour node that keeps the flag it is given.
class FlagNode : public g2d::GxNodeRGBA {
public:
    // Autoreleasing in the constructor balances a node made with new the way create would.
    FlagNode() { autorelease(); }
    void setOpacityModifyRGB(bool value) override { flag = value; }
    bool isOpacityModifyRGB() override { return flag; }
    bool flag = false;
};

TEST_F(ControlTest, OpacityModifiesRGBReachesDirectChildrenOnly)
{
    FlagNode* child = new FlagNode();
    FlagNode* grandchild = new FlagNode();
    g2d::GxNode* plain = g2d::GxNode::create();
    // The flag node under a plain node shows whether the setter reaches through a child that is
    // not a colour node.
    FlagNode* underPlain = new FlagNode();
    child->addChild(grandchild);
    plain->addChild(underPlain);
    control->addChild(child);
    control->addChild(plain);
    control->setOpacityModifyRGB(true);
    EXPECT_TRUE(control->isOpacityModifyRGB());
    EXPECT_TRUE(child->flag);
    EXPECT_FALSE(grandchild->flag);
    EXPECT_FALSE(underPlain->flag);
    // Clearing the flag reaches the direct child as well.
    control->setOpacityModifyRGB(false);
    EXPECT_FALSE(child->flag);
}

TEST_F(ControlTest, AnInvocationWithoutTargetOrActionDoesNothing)
{
    // First a null target, then a null action: neither invocation calls anything. A complete
    // invocation passes its own event, here Cancel.
    GxInvocation* invocation = GxInvocation::create(nullptr, gxcontrol_selector(Recorder::onEvent),
                                                    GxControlEventTouchDown);
    invocation->invoke(control);
    GxInvocation::create(&a, nullptr, GxControlEventTouchDown)->invoke(control);
    EXPECT_EQ(events_, Log{});
    GxInvocation::create(&a, gxcontrol_selector(Recorder::onEvent), GxControlEventTouchCancel)->invoke(control);
    EXPECT_EQ(events_, Log{"a:Cancel"});
}

// Actions that change what the send walks. Under the address sanitizer a send that reads a
// released invocation, target or control stops the test.
TEST_F(ControlTest, ActionsMayChangeThePairsDuringTheirSend)
{
    // Removing one's own pair and the next ones: those removed are not called.
    a.listen(control, GxControlEventTouchDown);
    b.listen(control, GxControlEventTouchDown);
    // a is called first and removes every TouchDown pair, b's among them, so b is skipped in this
    // send.
    a.hook = [this](g2d::GxObject*, GxControlEvent) {
        control->removeTargetWithActionForControlEvents(nullptr, nullptr, GxControlEventTouchDown);
    };
    send(GxControlEventTouchDown);
    EXPECT_EQ(events_, Log{"a:TouchDown"});
    send(GxControlEventTouchDown);
    EXPECT_EQ(events_, Log{});

    // Adding a pair: it runs from the next send on.
    a.hook = [this](g2d::GxObject*, GxControlEvent) {
        // The log holds only a's entry on the first call, so b is added once and not on every
        // call.
        if (events_.size() == 1)
            b.listen(control, GxControlEventTouchDown);
    };
    a.listen(control, GxControlEventTouchDown);
    send(GxControlEventTouchDown);
    // b, added during the send, is not called in that same send.
    EXPECT_EQ(events_, Log{"a:TouchDown"});
    // Without the hook, the next send adds no further pair for b.
    a.hook = nullptr;
    send(GxControlEventTouchDown);
    EXPECT_EQ(events_, (Log{"a:TouchDown", "b:TouchDown"}));
}

TEST_F(ControlTest, AnActionMayDropAnotherTargetOrTheControl)
{
    int destroyed = 0;
    // Dying counts its own destruction, so the test can see when the released target is freed.
    struct Dying : Recorder {
        Dying(Log* log, int* destroyed) : Recorder(log, "dying"), destroyed(destroyed) {}
        ~Dying() override { ++*destroyed; }
        int* destroyed;
    };
    // The first action unregisters the second target and lets it go.
    Dying* dying = new Dying(&events_, &destroyed);
    a.listen(control, GxControlEventTouchDown | GxControlEventValueChanged);
    dying->listen(control, GxControlEventTouchDown | GxControlEventValueChanged);
    a.hook = [&](g2d::GxObject*, GxControlEvent event) {
        if (event != GxControlEventTouchDown)
            return;
        // 0x1ff removes dying's pairs for every event, so its ValueChanged pair is gone before
        // that event is sent.
        control->removeTargetWithActionForControlEvents(dying, nullptr, 0x1ff);
        dying->release();
    };
    send(GxControlEventTouchDown | GxControlEventValueChanged);
    EXPECT_EQ(events_, (Log{"a:TouchDown", "a:ValueChanged"}));
    // The release in the hook dropped the last reference, since the destructor ran once.
    EXPECT_EQ(destroyed, 1);

    // The first action drops the last reference to the control that sends; the send ends.
    drain();
    // After the drain, only the fixture's retain is left, so the release in the hook frees the
    // control.
    ASSERT_EQ(control->retainCount(), 1u);
    a.hook = [this](g2d::GxObject* sender, GxControlEvent event) {
        if (event != GxControlEventTouchDown)
            return;
        // Cleared so that TearDown does not release the control a second time.
        control = nullptr;
        sender->release();
    };
    // The call goes through a copy of the pointer, since the hook clears control during it.
    GxControl* sender = control;
    events_.clear();
    sender->sendActionsForControlEvents(GxControlEventTouchDown | GxControlEventValueChanged);
    // Both of a's actions are logged; ValueChanged comes after the control's last reference was
    // dropped in the TouchDown action.
    EXPECT_EQ(events_, (Log{"a:TouchDown", "a:ValueChanged"}));
}

}  // namespace
