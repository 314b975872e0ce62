// The keypad and keyboard dispatchers: plain registration order, no consuming, additions and
// removals during a dispatch applied after it (removals first), and dispatch switched off.
// Each of these cases runs on both dispatchers, which share their construction.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxKeypadDispatcher.h"
#include "tests/engine/base/ObjectTestSupport.h"

using namespace g2d;
using Log = std::vector<std::string>;

namespace {

// A layer-like delegate of both kinds: logs "name" (and the event) and runs its hook.
class Keys : public GxObject, public GxKeyboardDelegate, public GxKeypadDelegate {
public:
    // The optional counter is bumped by the destructor, letting a test see exactly when the
    // dispatchers' last hold on a delegate goes.
    Keys(Log* log, std::string name, int* destroyed = nullptr) : log_(log), name_(std::move(name)), destroyed_(destroyed) {}
    ~Keys() override {
        if (destroyed_) ++*destroyed_;
    }
    // Each event logs "name:event"; key codes are logged in decimal, so keyDown(40) appears as
    // "down 40".
    void keyDown(int32_t code) override { called("down " + std::to_string(code)); }
    void keyUp(int32_t code) override { called("up " + std::to_string(code)); }
    void keyBackClicked() override { called("back"); }
    void keyMenuClicked() override { called("menu"); }

    // The hook receives the delegate being called, so one lambda can remove or re-add that same
    // delegate from inside a dispatch.
    std::function<void(Keys*)> hook;
    const std::string& name() const { return name_; }

private:
    // The entry is logged before the hook runs, so anything the hook causes appears after the
    // delegate's own entry.
    void called(const std::string& what) {
        log_->push_back(name_ + ":" + what);
        // A copy, so that a hook may clear itself.
        if (std::function<void(Keys*)> h = hook) h(this);
    }
    Log* log_;
    std::string name_;
    int* destroyed_;
};

// One of the two dispatchers behind the same four operations. Its events are logged as
// "down 40" (keyboard) or "back" (keypad).
struct Kind {
    // Used only to name the parameterised instances.
    const char* name;
    // Returns a new dispatcher holding its creation reference, which the fixture releases in
    // TearDown.
    std::function<GxObject*()> make;
    std::function<void(GxObject*, Keys*)> add, remove;
    // The keyboard row sends a key-down of code 40 and the keypad row a back click. The event
    // field below must match what Keys logs for that: "down 40" or "back".
    std::function<bool(GxObject*)> send;
    // Counts entries in the dispatcher's delegate list. Tests read it only after a dispatch has
    // ended, so it reflects what is registered once the queued changes are applied.
    std::function<uint32_t(GxObject*)> handlers;
    const char* event;
    std::function<void(GxObject*, bool)> setDispatch;
};

// Each row casts the GxObject* back to its own dispatcher type. The pointer passed is always the
// one that row's make created, since the fixture takes both from the same GetParam.
const Kind kKinds[] = {
    {"keyboard", [] { return new GxKeyboardDispatcher(); },
     [](GxObject* d, Keys* k) { static_cast<GxKeyboardDispatcher*>(d)->addDelegate(k); },
     [](GxObject* d, Keys* k) { static_cast<GxKeyboardDispatcher*>(d)->removeDelegate(k); },
     [](GxObject* d) { return static_cast<GxKeyboardDispatcher*>(d)->dispatchKeyboardEvent(40, true); },
     [](GxObject* d) { return static_cast<GxKeyboardDispatcher*>(d)->getDelegates()->count(); }, "down 40",
     [](GxObject* d, bool on) { static_cast<GxKeyboardDispatcher*>(d)->setDispatchEvents(on); }},
    {"keypad", [] { return new GxKeypadDispatcher(); },
     [](GxObject* d, Keys* k) { static_cast<GxKeypadDispatcher*>(d)->addDelegate(k); },
     [](GxObject* d, Keys* k) { static_cast<GxKeypadDispatcher*>(d)->removeDelegate(k); },
     [](GxObject* d) { return static_cast<GxKeypadDispatcher*>(d)->dispatchKeypadMessage(kGxTypeBackClicked); },
     [](GxObject* d) { return static_cast<GxKeypadDispatcher*>(d)->getDelegates()->count(); }, "back",
     [](GxObject* d, bool on) { static_cast<GxKeypadDispatcher*>(d)->setDispatchEvents(on); }},
};

// Everything here is created after PoolTest's set-up and released before its tear-down, so objects
// left to the pool during a test go within it.
class KeyDispatchTest : public objtest::PoolTest, public ::testing::WithParamInterface<Kind> {
public:
    void SetUp() override {
        objtest::PoolTest::SetUp();
        dispatcher_ = GetParam().make();
    }
    // The dispatcher is released before the delegates, so its handlers let go of them first. Each
    // Keys then drops its creation reference, the last one unless a test kept it registered.
    void TearDown() override {
        dispatcher_->release();
        for (Keys* k : keys_) k->release();
        objtest::PoolTest::TearDown();
    }
    // Delegates made here are owned by the fixture and released in TearDown, so tests never
    // release them.
    Keys* keys(const char* name) {
        keys_.push_back(new Keys(&log_, name));
        return keys_.back();
    }
    void add(Keys* k) { GetParam().add(dispatcher_, k); }
    void remove(Keys* k) { GetParam().remove(dispatcher_, k); }
    bool send() { return GetParam().send(dispatcher_); }
    uint32_t handlers() { return GetParam().handlers(dispatcher_); }
    // "name:event" for each name, in order.
    Log calls(std::initializer_list<const char*> names) {
        Log out;
        // For example, calls({"A", "B"}) on the keypad instance gives {"A:back", "B:back"}.
        for (const char* n : names) out.push_back(std::string(n) + ":" + GetParam().event);
        return out;
    }

    GxObject* dispatcher_ = nullptr;
    Log log_;
    std::vector<Keys*> keys_;
};

// Whatever A does from its hook, this dispatch still reaches A and then B exactly once. Removals
// and additions made during it wait until it ends.
TEST_P(KeyDispatchTest, DelegatesAreCalledInTheOrderAddedWhateverTheFirstDoes) {
    struct Case {
        const char* what;
        std::function<void(KeyDispatchTest*, Keys* a, Keys* b)> firstDoes;
    };
    const Case cases[] = {
        {"nothing", [](KeyDispatchTest*, Keys*, Keys*) {}},
        {"removes itself", [](KeyDispatchTest* t, Keys* a, Keys*) { t->remove(a); }},
        {"removes the second", [](KeyDispatchTest* t, Keys*, Keys* b) { t->remove(b); }},
        {"adds the second again", [](KeyDispatchTest* t, Keys*, Keys* b) { t->add(b); }},
    };
    for (const Case& c : cases) {
        Keys* a = keys("A");
        Keys* b = keys("B");
        add(a);
        add(b);
        // The hook clears itself so the action runs only on the first call. Capturing c by
        // reference is fine because the lambda is only called within this iteration.
        a->hook = [this, &c, a, b](Keys*) {
            a->hook = nullptr;
            c.firstDoes(this, a, b);
        };
        log_.clear();
        EXPECT_TRUE(send());
        EXPECT_EQ(log_, calls({"A", "B"})) << c.what;
        // In the "adds the second again" case B ends up registered twice, so two removes are
        // needed to reach zero. In the other cases, the extra removes of a delegate no longer
        // registered must change nothing.
        remove(a);
        remove(b);
        remove(b);
        EXPECT_EQ(handlers(), 0u) << c.what;
    }
}

// Each add makes its own handler and each handler is called, so one remove takes away only one of
// the two.
TEST_P(KeyDispatchTest, ADelegateAddedTwiceIsCalledTwiceUntilOneRemove) {
    Keys* a = keys("A");
    add(a);
    add(a);
    send();
    EXPECT_EQ(log_, calls({"A", "A"}));
    remove(a);
    log_.clear();
    send();
    EXPECT_EQ(log_, calls({"A"}));
}

TEST_P(KeyDispatchTest, ASelfRemovingDelegateGetsNothingMoreAndTheOthersStillGetThisOne) {
    Keys* a = keys("A");
    Keys* quitter = keys("Q");
    Keys* c = keys("C");
    add(a);
    add(quitter);
    add(c);
    // The quitter removes itself on every call. The removal waits until the dispatch ends, so C,
    // after it, still gets this event.
    quitter->hook = [this](Keys* self) { remove(self); };
    send();
    EXPECT_EQ(log_, calls({"A", "Q", "C"}));
    log_.clear();
    send();
    EXPECT_EQ(log_, calls({"A", "C"}));
}

TEST_P(KeyDispatchTest, ADelegateAddedDuringADispatchIsCalledFromTheNextAfterTheOthers) {
    Keys* a = keys("A");
    Keys* b = keys("B");
    Keys* newcomer = keys("N");
    add(a);
    add(b);
    // The newcomer is queued during the first send and appended once it ends, so it comes after A
    // and B on the second send.
    a->hook = [this, newcomer](Keys* self) {
        self->hook = nullptr;
        add(newcomer);
    };
    send();
    EXPECT_EQ(log_, calls({"A", "B"}));
    log_.clear();
    send();
    EXPECT_EQ(log_, calls({"A", "B", "N"}));
}

TEST_P(KeyDispatchTest, PendingAddAndRemoveDoNotCancel) {
    // Removals are applied before additions: remove-then-add moves a delegate to the end, and
    // add-then-remove of an unregistered delegate leaves it registered.
    Keys* a = keys("A");
    Keys* b = keys("B");
    Keys* outsider = keys("O");
    add(a);
    add(b);
    // Queued removals are {A, O} and queued additions {A, O}. Removals go first: A leaves, and O,
    // never registered, is a no-op. Appending A and O then gives B, A, O: three handlers.
    a->hook = [this, outsider](Keys* self) {
        self->hook = nullptr;
        remove(self);
        add(self);
        add(outsider);
        remove(outsider);
    };
    send();
    log_.clear();
    send();
    EXPECT_EQ(log_, calls({"B", "A", "O"}));
    EXPECT_EQ(handlers(), 3u);
}

TEST_P(KeyDispatchTest, HandlersKeepTheirDelegatesAliveUntilRemoved) {
    EXPECT_TRUE(send()) << "no delegate: still true";
    EXPECT_TRUE(log_.empty());
    int destroyed = 0;
    // The pad starts with one reference and each add gives a handler that holds another. After its
    // own release and endFrame, the two handlers keep it alive, and only the second remove
    // destroys it.
    Keys* owned = new Keys(&log_, "owned", &destroyed);
    add(owned);
    add(owned);
    owned->release();
    endFrame();
    EXPECT_EQ(destroyed, 0);
    remove(owned);
    EXPECT_EQ(destroyed, 0) << "one handler is left";
    remove(owned);
    EXPECT_EQ(destroyed, 1);
    // Null and a delegate with no object base are ignored.
    add(nullptr);
    remove(nullptr);
    EXPECT_EQ(handlers(), 0u);
}

// With dispatch off, send returns false and reaches nobody, yet add and remove take effect: after
// adding B and removing A, one handler is left, and switching back on reaches B alone.
TEST_P(KeyDispatchTest, WhileDispatchIsOffEventsReachNobodyAndRegistrationGoesOn) {
    Keys* a = keys("A");
    Keys* b = keys("B");
    add(a);
    GetParam().setDispatch(dispatcher_, false);
    EXPECT_FALSE(send()) << "dropped";
    add(b);
    remove(a);
    EXPECT_FALSE(send());
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(handlers(), 1u);
    GetParam().setDispatch(dispatcher_, true);
    EXPECT_TRUE(send());
    EXPECT_EQ(log_, calls({"B"}));
}

// Runs every KeyDispatchTest case once per row of kKinds, naming the instances "keyboard" and
// "keypad".
INSTANTIATE_TEST_SUITE_P(BothDispatchers, KeyDispatchTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// These tests build their own dispatchers and release them, and their delegate, at the end.
class KeyEventsTest : public objtest::PoolTest {};

TEST_F(KeyEventsTest, KeyboardPassesTheCodeAndDirection) {
    Log log;
    Keys* a = new Keys(&log, "A");
    GxKeyboardDispatcher* d = new GxKeyboardDispatcher();
    d->addDelegate(a);
    // 0x37 is logged as 55, and the all-ones code reaches keyDown's int32_t as -1. Every call
    // returns true.
    EXPECT_TRUE(d->dispatchKeyboardEvent(0x37, true));
    EXPECT_TRUE(d->dispatchKeyboardEvent(0x37, false));
    EXPECT_TRUE(d->dispatchKeyboardEvent(0xFFFFFFFFu, true));
    EXPECT_EQ(log, (Log{"A:down 55", "A:up 55", "A:down -1"}));
    d->release();
    a->release();
}

TEST_F(KeyEventsTest, KeypadCallsOnlyForBackAndMenu) {
    struct Case {
        int type;
        Log expected;
    };
    // Type 1 reaches keyBackClicked and 2 keyMenuClicked; 0, 3 and -1 call nobody, yet the
    // dispatch still returns true.
    const Case cases[] = {{1, {"A:back"}}, {2, {"A:menu"}}, {0, {}}, {3, {}}, {-1, {}}};
    Log log;
    Keys* a = new Keys(&log, "A");
    GxKeypadDispatcher* d = new GxKeypadDispatcher();
    d->addDelegate(a);
    for (const Case& c : cases) {
        log.clear();
        EXPECT_TRUE(d->dispatchKeypadMessage(c.type)) << c.type;
        EXPECT_EQ(log, c.expected) << c.type;
    }
    d->release();
    a->release();
}

}  // namespace
