// The input layer: how its touch mode, priority and script entry choose the registration with
// the real touch dispatcher, when it registers and unregisters (running or not), the order in
// which parents and children are served, the keypad and accelerometer flags, and what init resets.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxAutoreleasePool.h"
#include "engine/director/GxDispatchers.h"
#include "engine/input/GxTargetedTouchHandler.h"
#include "engine/scene/GxLayer.h"
#include "engine/scene/GxScene.h"
#include "tests/engine/input/TouchTestSupport.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using g2d::GxLayer;
using Log = std::vector<std::string>;

// Logs what reaches it; declines single touches so that every layer in a row sees them.
class LoggedLayer : public GxLayer {
public:
    // The constructor runs init itself, so each LoggedLayer starts with the flags init resets, and
    // the test owns the single reference from new.
    LoggedLayer(Log* log, std::string name) : log_(log), name_(std::move(name)) { init(); }

    bool gxTouchBegan(g2d::GxTouch*, g2d::GxEvent*) override
    {
        log_->push_back(name_ + ":began");
        // Returning false declines the touch in one-by-one mode, so the dispatcher offers it to
        // the next targeted handler. That is how both the child and the parent log ":began".
        return false;
    }
    // Logged with a capital B, so the log tells a whole-set delivery in mode 0 from a one-by-one
    // delivery.
    void gxTouchesBegan(g2d::GxSet*, g2d::GxEvent*) override { log_->push_back(name_ + ":Began"); }
    void keyBackClicked() override { log_->push_back(name_ + ":back"); }
    void didAccelerate(g2d::GxAcceleration*) override { log_->push_back(name_ + ":accelerate"); }

private:
    Log* log_;
    std::string name_;
};

// Fresh dispatchers on the director for each test, so registrations never leak between tests.
class LayerTest : public scenetest::SceneTest {
protected:
    // The test's own references are released right after the handoff, so each dispatcher lives on
    // the director's reference. touch and keypad are only borrowed pointers.
    void SetUp() override
    {
        SceneTest::SetUp();
        g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
        touch = new g2d::GxTouchDispatcher();
        touch->init();
        director->setTouchDispatcher(touch);
        touch->release();
        keypad = new g2d::GxKeypadDispatcher();
        director->setKeypadDispatcher(keypad);
        keypad->release();
    }

    // What the dispatcher holds for a delegate.
    struct Registration {
        int standard = 0;
        int targeted = 0;
        int priority = 0;
        bool swallows = false;
        bool operator==(const Registration& o) const
        {
            return standard == o.standard && targeted == o.targeted && priority == o.priority &&
                   swallows == o.swallows;
        }
    };
    Registration registrationOf(g2d::GxTouchDelegate* delegate)
    {
        Registration r;
        // Pass 0 scans the standard handlers and pass 1 the targeted ones. Only targeted handlers
        // carry a swallow flag, so the cast happens on pass 1 only.
        for (int pass = 0; pass < 2; ++pass) {
            g2d::GxArray* handlers = pass ? touch->getTargetedHandlers() : touch->getStandardHandlers();
            for (uint32_t i = 0; i < handlers->count(); ++i) {
                auto* h = static_cast<g2d::GxTouchHandler*>(handlers->objectAtIndex(i));
                if (h->getDelegate() != delegate)
                    continue;
                (pass ? r.targeted : r.standard)++;
                r.priority = h->getPriority();
                if (pass)
                    r.swallows = static_cast<g2d::GxTargetedTouchHandler*>(h)->isSwallowsTouches();
            }
        }
        return r;
    }
    void beginTouch()
    {
        // Touch id 1 begins and then ends. Each set is released after its dispatch because the
        // test owns the set that touches.set returns.
        g2d::GxSet* set = touches.set({1});
        touch->touchesBegan(set, nullptr);
        set->release();
        set = touches.set({1});
        touch->touchesEnded(set, nullptr);
        set->release();
    }
    // Emptying the pool lets autoreleased handlers drop their hold on the layer, so the retain
    // counts compared afterwards are exact.
    static void clearPool() { g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear(); }
    int keypadDelegates() { return static_cast<int>(keypad->getDelegates()->count()); }

    g2d::GxTouchDispatcher* touch = nullptr;
    g2d::GxKeypadDispatcher* keypad = nullptr;
    touchtest::Touches touches{1};
};

TEST_F(LayerTest, TouchModeAndPriorityChooseTheRegistration)
{
    struct Case {
        const char* what;
        std::function<void(GxLayer*)> before;  // on the stopped layer
        std::function<void(GxLayer*)> after;   // once it runs
        Registration want;
    };
    // Mode 0 gives a standard handler at priority 0, whatever priority was set. Any other mode
    // gives a swallowing targeted handler at the layer's priority. A script entry overrides both:
    // multi-touch means standard at 0, and single-touch means targeted, taking its third and
    // fourth arguments as priority and swallowing.
    const Case cases[] = {
        {"mode 0 ignores its priority",
         [](GxLayer* l) { l->setTouchPriority(-5), l->setTouchEnabled(true); }, nullptr, {1, 0, 0, false}},
        {"mode 1 is targeted and swallows at its priority",
         [](GxLayer* l) { l->setTouchPriority(-5), l->setTouchMode(1), l->setTouchEnabled(true); }, nullptr,
         {0, 1, -5, true}},
        {"any non-zero mode is one by one",
         [](GxLayer* l) { l->setTouchMode(7), l->setTouchEnabled(true); }, nullptr, {0, 1, 0, true}},
        {"switching to mode 1 while running re-registers",
         [](GxLayer* l) { l->setTouchPriority(-5), l->setTouchEnabled(true); },
         [](GxLayer* l) { l->setTouchMode(1); }, {0, 1, -5, true}},
        {"a new priority while running re-registers",
         [](GxLayer* l) { l->setTouchMode(1), l->setTouchEnabled(true); },
         [](GxLayer* l) { l->setTouchPriority(12); }, {0, 1, 12, true}},
        {"enabling while running registers once",
         nullptr, [](GxLayer* l) { l->setTouchEnabled(true), l->setTouchEnabled(true); }, {1, 0, 0, false}},
        {"disabling while running unregisters",
         [](GxLayer* l) { l->setTouchEnabled(true); }, [](GxLayer* l) { l->setTouchEnabled(false); },
         {0, 0, 0, false}},
        {"input off: nothing registers", nullptr, nullptr, {0, 0, 0, false}},
        {"a multi-touch script entry takes whole sets at 0",
         [](GxLayer* l) {
             // The comma operator chains the calls. Here the multi-touch script entry wins over
             // mode 1, and the 4 passed as priority is dropped.
             l->setTouchMode(1), l->registerScriptTouchHandler(9, true, 4, false), l->setTouchEnabled(true);
         },
         nullptr, {1, 0, 0, false}},
        {"a single-touch script entry sets priority and swallowing",
         [](GxLayer* l) { l->registerScriptTouchHandler(9, false, 4, false), l->setTouchEnabled(true); },
         nullptr, {0, 1, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* layer = new GxLayer();
        ASSERT_TRUE(layer->init());
        // The baseline before any registration. Each live handler adds one, so a targeted
        // registration reads references + 1 until onExit and clearPool.
        const unsigned int references = layer->retainCount();
        if (c.before)
            c.before(layer);
        // Setters on a stopped layer only record the settings; registration waits for onEnter.
        EXPECT_EQ(registrationOf(layer), Registration()) << "nothing while stopped";
        layer->onEnter();
        if (c.after)
            c.after(layer);
        const Registration got = registrationOf(layer);
        clearPool();  // the handlers are autoreleased as they are made
        EXPECT_EQ(got, c.want) << "standard " << got.standard << " targeted " << got.targeted << " priority "
                               << got.priority << " swallows " << got.swallows;
        // The dispatcher keeps a registered layer alive, and lets it go when it leaves.
        EXPECT_EQ(layer->retainCount(), references + got.standard + got.targeted);
        layer->onExit();
        EXPECT_EQ(registrationOf(layer), Registration()) << "onExit unregisters";
        clearPool();
        EXPECT_EQ(layer->retainCount(), references);
        layer->release();
    }
}

TEST_F(LayerTest, AOneByOneLayerClaimsAndSwallowsEveryTouch)
{
    struct Case {
        int mode;
        Log want;
    };
    // In mode 1 the layer's targeted handler takes touch 1 and swallows it, so the standard
    // delegate behind logs nothing. In mode 0 both are standard, and behind logs both the begin
    // and the end.
    const Case cases[] = {
        {1, {}},
        {0, {"behind:Began 1", "behind:Ended 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Log log;
        auto* behind = new touchtest::Pad(&log, "behind");
        touch->addStandardDelegate(behind, 100);
        GxLayer* layer = GxLayer::create();
        layer->setTouchMode(c.mode);
        layer->setTouchEnabled(true);
        layer->onEnter();
        beginTouch();
        EXPECT_EQ(log, c.want);
        layer->onExit();
        // The delegate is removed and released so the next case starts with no leftover
        // registration.
        touch->removeDelegate(behind);
        behind->release();
    }
}

TEST_F(LayerTest, TouchesReachChildrenFirstAndTheKeypadToo)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Log log;
        g2d::GxScene* scene = g2d::GxScene::create();
        auto* parent = new LoggedLayer(&log, "parent");
        auto* child = new LoggedLayer(&log, "child");
        for (GxLayer* l : {static_cast<GxLayer*>(parent), static_cast<GxLayer*>(child)}) {
            l->setTouchMode(mode);
            l->setTouchEnabled(true);
            l->setKeypadEnabled(true);
        }
        // The child goes under the parent before the scene enters, so a single onEnter on the
        // scene registers both layers.
        parent->addChild(child);
        scene->addChild(parent);
        scene->onEnter();

        beginTouch();
        keypad->dispatchKeypadMessage(g2d::kGxTypeBackClicked);
        const char* began = mode ? ":began" : ":Began";
        // The child is served before its parent for both the touch and the back key, in both
        // modes. Because LoggedLayer declines single touches, the parent still sees the touch in
        // mode 1.
        EXPECT_EQ(log, (Log{std::string("child") + began, std::string("parent") + began, "child:back",
                            "parent:back"}));
        scene->onExit();
        // Leaving the scene unregisters every layer from both dispatchers.
        EXPECT_EQ(registrationOf(parent), Registration());
        EXPECT_EQ(keypadDelegates(), 0);
        child->release();
        parent->release();
    }
}

TEST_F(LayerTest, KeypadEnabledWhileStoppedWaitsForOnEnter)
{
    GxLayer* layer = GxLayer::create();
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    EXPECT_EQ(keypadDelegates(), 0);
    // The flag set while stopped takes effect only now, adding one delegate.
    layer->onEnter();
    EXPECT_EQ(keypadDelegates(), 1);
    layer->setKeypadEnabled(true);  // unchanged: no second delegate
    EXPECT_EQ(keypadDelegates(), 1);
    // Disabling while running removes the delegate at once, and enabling again adds it back.
    layer->setKeypadEnabled(false);
    EXPECT_EQ(keypadDelegates(), 0);
    layer->setKeypadEnabled(true);
    EXPECT_EQ(keypadDelegates(), 1);
    layer->onExit();
    EXPECT_EQ(keypadDelegates(), 0);
    EXPECT_TRUE(layer->isKeypadEnabled()) << "the flag outlives the registration";
}

TEST_F(LayerTest, InitResetsTouchAndAccelerometerButNotKeypad)
{
    auto* layer = new GxLayer();
    // Before init the layer already ignores the anchor point for position and has anchor (0.5,
    // 0.5).
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(layer->getAnchorPoint().y, 0.5f);
    layer->setTouchEnabled(true);
    layer->setAccelerometerEnabled(true);
    layer->setKeypadEnabled(true);
    // init clears the touch and accelerometer flags set just above but keeps the keypad flag, and
    // sizes the layer to the director's window.
    ASSERT_TRUE(layer->init());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    const g2d::GxSize win = g2d::GxDirector::sharedDirector()->getWinSize();
    EXPECT_EQ(layer->getContentSize().width, win.width);
    EXPECT_EQ(layer->getContentSize().height, win.height);
    layer->release();
}

TEST_F(LayerTest, TheAccelerometerNeverCalls)
{
    Log log;
    auto* layer = new LoggedLayer(&log, "layer");
    // Whether enabled, toggled or given a new interval, and across every life-cycle step, the
    // layer is never called with didAccelerate.
    layer->setAccelerometerEnabled(true);
    layer->onEnter();
    layer->setAccelerometerInterval(0.5f);
    layer->onEnterTransitionDidFinish();
    layer->setAccelerometerEnabled(false);
    layer->setAccelerometerEnabled(true);
    layer->onExit();
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    EXPECT_EQ(log, Log{});
    layer->release();
}

}  // namespace
