// The touch dispatcher: who receives each phase (claims, swallowing, targeted before standard,
// priority order), and registration changes asked for during a dispatch.
#include "engine/base/GxArray.h"
#include "engine/input/GxStandardTouchHandler.h"
#include "engine/input/GxTargetedTouchHandler.h"
#include "engine/input/GxTouchDispatcher.h"
#include "tests/engine/input/TouchTestSupport.h"

using namespace g2d;
using touchtest::Pad;
using touchtest::Touches;
using Log = std::vector<std::string>;

namespace {

// The values are the kGxTouch constants, so a Phase can be passed straight to dispatcher_->touches
// as its phase argument and printed in failure messages.
enum Phase { Began = kGxTouchBegan, Moved = kGxTouchMoved, Ended = kGxTouchEnded, Cancelled = kGxTouchCancelled };

class TouchDispatcherTest : public objtest::PoolTest {
protected:
    void SetUp() override {
        objtest::PoolTest::SetUp();
        dispatcher_ = new GxTouchDispatcher();
        ASSERT_TRUE(dispatcher_->init());
    }
    // The dispatcher goes first so its handlers let go of the pads before each pad drops its
    // creation reference.
    void TearDown() override {
        dispatcher_->release();
        for (Pad* p : pads_) p->release();
        objtest::PoolTest::TearDown();
    }
    Pad* pad(const char* name) {
        pads_.push_back(new Pad(&log_, name));
        return pads_.back();
    }
    // The event argument is always null here. The set from touches_ is released right after the
    // dispatch, so any claim made during it must hold its touches by other means.
    void send(Phase phase, const std::vector<int>& ids) {
        GxSet* set = touches_.set(ids);
        switch (phase) {
            case Began: dispatcher_->touchesBegan(set, nullptr); break;
            case Moved: dispatcher_->touchesMoved(set, nullptr); break;
            case Ended: dispatcher_->touchesEnded(set, nullptr); break;
            case Cancelled: dispatcher_->touchesCancelled(set, nullptr); break;
        }
        set->release();
    }
    // The unchecked cast is valid only for a pad registered as a targeted delegate. It returns the
    // touches that handler currently claims.
    GxSet* claimedBy(Pad* p) {
        return static_cast<GxTargetedTouchHandler*>(dispatcher_->findHandler(p))->getClaimedTouches();
    }
    // Counts the handlers in the given array whose delegate is p; each comparison adds 0 or 1.
    int handlersOf(Pad* p, GxArray* array) {
        int n = 0;
        for (uint32_t i = 0; i < array->count(); ++i)
            n += static_cast<GxTouchHandler*>(array->objectAtIndex(i))->getDelegate() == p;
        return n;
    }

    GxTouchDispatcher* dispatcher_ = nullptr;
    Touches touches_{3};
    Log log_;
    std::vector<Pad*> pads_;
};

TEST_F(TouchDispatcherTest, ASwallowingMenuHidesItsTouchesFromALayerInEveryPhase) {
    struct Case {
        const char* what;
        std::set<int> menuClaims;
        std::vector<int> ids;
        Phase last;
        Log expected;
    };
    // The menu is targeted, swallowing, at -128, and so runs before the layer at 0. Targeted pads
    // log each touch lowercase, and the standard layer logs the whole set capitalised. In "one of
    // two claimed", the menu sees touches 1 and 2 at began but claims and swallows only 1. The
    // layer gets Began with 2 alone, and every later phase splits the same way.
    const Case cases[] = {
        {"claimed, ended", {1}, {1}, Ended, {"menu:began 1", "menu:moved 1", "menu:ended 1"}},
        {"claimed, cancelled", {1}, {1}, Cancelled, {"menu:began 1", "menu:moved 1", "menu:cancelled 1"}},
        {"declined, ended", {}, {1}, Ended, {"menu:began 1", "layer:Began 1", "layer:Moved 1", "layer:Ended 1"}},
        {"declined, cancelled",
         {},
         {1},
         Cancelled,
         {"menu:began 1", "layer:Began 1", "layer:Moved 1", "layer:Cancelled 1"}},
        {"one of two claimed",
         {1},
         {1, 2},
         Ended,
         {"menu:began 1", "menu:began 2", "layer:Began 2", "menu:moved 1", "layer:Moved 2", "menu:ended 1",
          "layer:Ended 2"}},
        {"both claimed", {1, 2}, {1, 2}, Cancelled,
         {"menu:began 1", "menu:began 2", "menu:moved 1", "menu:moved 2", "menu:cancelled 1", "menu:cancelled 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dispatcher per case keeps the earlier cases' pads unregistered. The pads
        // themselves stay with the fixture.
        GxTouchDispatcher* fresh = new GxTouchDispatcher();
        fresh->init();
        dispatcher_->release();
        dispatcher_ = fresh;
        Pad* layer = pad("layer");
        Pad* menu = pad("menu");
        menu->claims = c.menuClaims;
        dispatcher_->addStandardDelegate(layer, 0);
        dispatcher_->addTargetedDelegate(menu, -128, true);
        log_.clear();
        send(Began, c.ids);
        // Right after began, the menu's claims equal the ids it chose to claim. After the end or
        // cancel, none are left.
        EXPECT_EQ(claimedBy(menu)->count(), static_cast<int>(c.menuClaims.size()));
        send(Moved, c.ids);
        send(c.last, c.ids);
        EXPECT_EQ(log_, c.expected);
        EXPECT_EQ(claimedBy(menu)->count(), 0) << "an end or cancel lets the claim go";
    }
}

// Late registers after began, at -1, before early, and would claim everything, yet it gets no move
// or end for touch 1 because only a began can create a claim. Early claimed nothing, so it too
// gets nothing after began.
TEST_F(TouchDispatcherTest, AHandlerThatDidNotClaimATouchGetsNothingMoreOfIt) {
    for (Phase last : {Ended, Cancelled}) {
        Pad* early = pad("early");
        Pad* late = pad("late");
        late->claims = {1, 2, 3};
        dispatcher_->addTargetedDelegate(early, 0, false);
        log_.clear();
        send(Began, {1});
        // Registered between began and the end: it never saw the began, so it has no claim.
        dispatcher_->addTargetedDelegate(late, -1, true);
        send(Moved, {1});
        send(last, {1});
        EXPECT_EQ(log_, (Log{"early:began 1"}));
        dispatcher_->removeAllDelegates();
    }
}

// Both pads are targeted. When the first swallows its claim, the second never sees the began, so
// it never claims and hears nothing later.
TEST_F(TouchDispatcherTest, WithOnlyTargetedHandlersASwallowingClaimEndsTheWalk) {
    struct Case {
        bool firstSwallows;
        Log expected;
    };
    const Case cases[] = {
        {true, {"first:began 1", "first:moved 1", "first:ended 1"}},
        // Without swallowing the next handler sees the touch too, and both claim it.
        {false,
         {"first:began 1", "second:began 1", "first:moved 1", "second:moved 1", "first:ended 1", "second:ended 1"}},
    };
    for (const Case& c : cases) {
        Pad* first = pad("first");
        Pad* second = pad("second");
        first->claims = second->claims = {1};
        dispatcher_->addTargetedDelegate(first, 0, c.firstSwallows);
        dispatcher_->addTargetedDelegate(second, 1, true);
        log_.clear();
        GxSet* set = touches_.set({1});
        // Calls touches() directly with one set object across all three phases, rather than a new
        // set per phase as send makes.
        for (Phase phase : {Began, Moved, Ended}) dispatcher_->touches(set, nullptr, phase);
        EXPECT_EQ(set->count(), 1) << "no copy is made, so the delivered set is untouched";
        set->release();
        EXPECT_EQ(log_, c.expected) << "first swallows: " << c.firstSwallows;
        dispatcher_->removeAllDelegates();
    }
}

// After the menu claims touch 1, sets that are empty, or any set while dispatch is off, reach
// nobody and leave the claim alone, even for Ended and Cancelled.
TEST_F(TouchDispatcherTest, AnEmptySetOrDispatchSwitchedOffCallsNobody) {
    Pad* layer = pad("layer");
    Pad* menu = pad("menu");
    menu->claims = {1};
    dispatcher_->addStandardDelegate(layer, 0);
    dispatcher_->addTargetedDelegate(menu, -128, true);
    send(Began, {1});
    log_.clear();
    for (Phase phase : {Began, Moved, Ended, Cancelled}) {
        send(phase, {});
        EXPECT_TRUE(log_.empty()) << "empty set, phase " << phase;
        EXPECT_TRUE(claimedBy(menu)->containsObject(touches_[1]));
    }
    dispatcher_->setDispatchEvents(false);
    for (Phase phase : {Began, Moved, Ended, Cancelled}) {
        send(phase, {1, 2});
        EXPECT_TRUE(log_.empty()) << "switched off, phase " << phase;
        EXPECT_EQ(claimedBy(menu)->count(), 1);
        EXPECT_TRUE(claimedBy(menu)->containsObject(touches_[1]));
    }
    // Switched on again, the claim made before is still there.
    dispatcher_->setDispatchEvents(true);
    send(Ended, {1});
    EXPECT_EQ(log_, (Log{"menu:ended 1"}));
    EXPECT_EQ(claimedBy(menu)->count(), 0);
}

// Targeted handlers run before standard ones. Within each kind, a lower priority value comes
// first, and at equal priority the later added comes first. That gives tb, ta, then c, b, a.
TEST_F(TouchDispatcherTest, OrderOfHandlers) {
    Pad* a = pad("a");
    Pad* b = pad("b");
    Pad* c = pad("c");
    Pad* ta = pad("ta");
    Pad* tb = pad("tb");
    dispatcher_->addStandardDelegate(a, 0);
    dispatcher_->addStandardDelegate(b, 0);   // same priority, later: first
    dispatcher_->addStandardDelegate(c, -1);  // lower value: before both
    dispatcher_->addTargetedDelegate(ta, 0, false);
    dispatcher_->addTargetedDelegate(tb, 0, false);
    send(Began, {1});
    EXPECT_EQ(log_, (Log{"tb:began 1", "ta:began 1", "c:Began 1", "b:Began 1", "a:Began 1"}));

    // A new priority re-sorts at once; an unknown delegate or the same priority changes nothing.
    dispatcher_->setPriority(-2, a);
    dispatcher_->setPriority(7, pad("unregistered"));
    dispatcher_->setPriority(-1, c);
    log_.clear();
    send(Moved, {1});
    EXPECT_EQ(log_, (Log{"a:Moved 1", "c:Moved 1", "b:Moved 1"}));
    EXPECT_EQ(dispatcher_->findHandler(a)->getPriority(), -2);
}

// During touch 1, a's hook moves it from 0 to 5 right away, after b has had touch 1. For touch 2,
// b at 1 is walked before a.
TEST_F(TouchDispatcherTest, APriorityChangeDuringADispatchIsNotDeferred) {
    Pad* a = pad("a");
    Pad* b = pad("b");
    a->hook = [this, a](const std::string&, int id) {
        if (id == 1) dispatcher_->setPriority(5, a);
    };
    dispatcher_->addTargetedDelegate(a, 0, false);
    dispatcher_->addTargetedDelegate(b, 1, false);
    send(Began, {1, 2});
    // The walk for the second touch already sees the new order.
    EXPECT_EQ(log_, (Log{"a:began 1", "b:began 1", "b:began 2", "a:began 2"}));
    EXPECT_EQ(dispatcher_->findHandler(a)->getPriority(), 5);
}

// The quitter's handler leaves the lists at once, so findHandler gives null. Yet it still gets
// touch 2 from the same began set, and, not swallowing, it leaves both touches to other. After
// endFrame the handler's hold on the quitter is gone, one reference fewer.
TEST_F(TouchDispatcherTest, ADelegateRemovingItselfInBeganGetsTheRestOfThatSetOnly) {
    Pad* quitter = pad("quitter");
    Pad* other = pad("other");
    quitter->claims = {1, 2};
    quitter->hook = [this, quitter](const std::string&, int) { dispatcher_->removeDelegate(quitter); };
    dispatcher_->addTargetedDelegate(quitter, 0, false);
    dispatcher_->addStandardDelegate(other, 0);
    const uint32_t held = quitter->retainCount();
    send(Began, {1, 2});
    EXPECT_EQ(log_, (Log{"quitter:began 1", "quitter:began 2", "other:Began 1,2"}));
    EXPECT_EQ(dispatcher_->findHandler(quitter), nullptr);
    endFrame();
    EXPECT_EQ(quitter->retainCount(), held - 1) << "the handler let its delegate go";
    log_.clear();
    send(Moved, {1, 2});
    send(Ended, {1, 2});
    EXPECT_EQ(log_, (Log{"other:Moved 1,2", "other:Ended 1,2"}));
}

// The removal and re-add queued during the dispatch leave the original handler in place. It keeps
// priority 5 and swallowing, and the re-add's -7 and non-swallowing are discarded; the menu still
// has a single targeted handler.
TEST_F(TouchDispatcherTest, RemoveThenAddInOneDispatchKeepsTheOldHandler) {
    Pad* menu = pad("menu");
    Pad* trigger = pad("trigger");
    dispatcher_->addTargetedDelegate(menu, 5, true);
    GxTouchHandler* before = dispatcher_->findHandler(menu);
    trigger->hook = [this, menu](const std::string&, int) {
        dispatcher_->removeDelegate(menu);
        dispatcher_->addTargetedDelegate(menu, -7, false);
    };
    dispatcher_->addStandardDelegate(trigger, 0);
    send(Began, {1});
    GxTouchHandler* after = dispatcher_->findHandler(menu);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->getPriority(), 5);
    EXPECT_TRUE(static_cast<GxTargetedTouchHandler*>(after)->isSwallowsTouches());
    EXPECT_EQ(handlersOf(menu, dispatcher_->getTargetedHandlers()), 1);
}

// Adding and then removing an unregistered delegate within one dispatch registers nothing. After
// endFrame the newcomer is back to its creation reference alone.
TEST_F(TouchDispatcherTest, AddThenRemoveInOneDispatchRegistersNothing) {
    Pad* newcomer = pad("newcomer");
    Pad* trigger = pad("trigger");
    trigger->hook = [this, newcomer](const std::string&, int) {
        dispatcher_->addStandardDelegate(newcomer, 0);
        dispatcher_->removeDelegate(newcomer);
    };
    dispatcher_->addStandardDelegate(trigger, 0);
    send(Began, {1});
    EXPECT_EQ(dispatcher_->findHandler(newcomer), nullptr);
    endFrame();
    EXPECT_EQ(newcomer->retainCount(), 1u);
}

TEST_F(TouchDispatcherTest, ADoubleAddEndsWithOneHandler) {
    Pad* twice = pad("twice");
    Pad* trigger = pad("trigger");
    // Both adds are queued during began. Only one standard handler results, with the first add's
    // priority of 3. Twice gets nothing of the dispatch in which it was added.
    trigger->hook = [this, twice](const std::string& phase, int) {
        if (phase != "Began") return;
        dispatcher_->addStandardDelegate(twice, 3);
        dispatcher_->addStandardDelegate(twice, 1);
    };
    dispatcher_->addStandardDelegate(trigger, 0);
    send(Began, {1});
    EXPECT_EQ(log_, (Log{"trigger:Began 1"})) << "added during the dispatch: nothing of it";
    EXPECT_EQ(handlersOf(twice, dispatcher_->getStandardHandlers()), 1);
    EXPECT_EQ(dispatcher_->findHandler(twice)->getPriority(), 3) << "the second insertion found the first";
    // Outside a dispatch too; a targeted handler of the same delegate is a different kind.
    dispatcher_->addStandardDelegate(twice, 0);
    dispatcher_->addTargetedDelegate(twice, 0, false);
    EXPECT_EQ(handlersOf(twice, dispatcher_->getStandardHandlers()), 1);
    EXPECT_EQ(handlersOf(twice, dispatcher_->getTargetedHandlers()), 1);
    log_.clear();
    send(Moved, {1});
    EXPECT_EQ(log_, (Log{"trigger:Moved 1", "twice:Moved 1"}));
}

TEST_F(TouchDispatcherTest, RemoveAllDuringADispatchLeavesNothing) {
    Pad* a = pad("a");
    Pad* b = pad("b");
    Pad* added = pad("added");
    a->claims = {1};
    // removeAllDelegates also drops the additions queued after it in the same dispatch. The
    // current dispatch still runs to its end, so b gets its Began, and afterwards every pad is
    // back to one reference.
    a->hook = [this, added](const std::string&, int) {
        dispatcher_->removeAllDelegates();
        dispatcher_->addTargetedDelegate(added, 0, true);
        dispatcher_->addStandardDelegate(added, 0);
    };
    dispatcher_->addTargetedDelegate(a, 0, false);
    dispatcher_->addStandardDelegate(b, 0);
    send(Began, {1, 2});
    // The rest of the dispatch still runs.
    EXPECT_EQ(log_, (Log{"a:began 1", "a:began 2", "b:Began 1,2"}));
    EXPECT_EQ(dispatcher_->getTargetedHandlers()->count(), 0u);
    EXPECT_EQ(dispatcher_->getStandardHandlers()->count(), 0u);
    endFrame();
    for (Pad* p : {a, b, added}) EXPECT_EQ(p->retainCount(), 1u);
}

// Registering holds the pad: after the creator's release and endFrame it lives on, and
// removeDelegate drops the last hold, destroying it at once.
TEST_F(TouchDispatcherTest, RegisteredDelegatesLiveUntilRemoved) {
    int destroyed = 0;
    Pad* owned = new Pad(&log_, "owned", &destroyed);
    owned->claims = {1};
    dispatcher_->addTargetedDelegate(owned, 0, true);
    owned->release();
    endFrame();
    EXPECT_EQ(destroyed, 0);
    send(Began, {1});
    EXPECT_EQ(log_, (Log{"owned:began 1"}));
    dispatcher_->removeDelegate(owned);
    EXPECT_EQ(destroyed, 1);
    // Nulls and delegates that are not objects are refused.
    struct Bare : GxTouchDelegate {} bare;
    dispatcher_->addStandardDelegate(nullptr, 0);
    dispatcher_->addTargetedDelegate(&bare, 0, true);
    dispatcher_->removeDelegate(nullptr);
    EXPECT_EQ(dispatcher_->getStandardHandlers()->count() + dispatcher_->getTargetedHandlers()->count(), 0u);
}

}  // namespace
