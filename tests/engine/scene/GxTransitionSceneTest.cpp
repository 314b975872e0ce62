// The transition base with the director: who is entered and exited when, touch and key dispatch
// while a transition runs, the hand-over one frame after finish, the reset of both scenes, the
// cleanup of the out-scene after a replace but not after a push, and another scene asked for
// before the hand-over.
#include <gtest/gtest.h>

#include "engine/actions/GxCallFunc.h"
#include "engine/base/GxArray.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxSequence.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxKeypadDispatcher.h"
#include "engine/input/GxTouchDispatcher.h"
#include "engine/scene/GxLayer.h"
#include "engine/scene/GxTransitionCrossFade.h"
#include "tests/engine/input/TouchTestSupport.h"
#include "tests/engine/scene/TransitionTestSupport.h"

namespace {

using transitiontest::RecordingScene;
using transitiontest::Texts;
using transitiontest::kStep;
using transitiontest::TransitionTest;

// A transition that logs its own life cycle and drawing ("T.onEnter", ...), moves its in-scene
// out of place, and after `wait` seconds calls finish `finishes` times in one frame.
class LoggedTransition : public g2d::GxTransitionScene {
public:
    LoggedTransition(vytest::EventLog* log, float wait, int finishes, std::string name = "T")
        : log_(log), wait_(wait), finishes_(finishes), name_(std::move(name))
    {
    }
    ~LoggedTransition() override { log_->add(name_ + ".destroyed"); }

    void onEnter() override
    {
        log_->add(name_ + ".onEnter");
        GxTransitionScene::onEnter();
        m_pInScene->setPosition(g2d::GxPoint(30, 40));
        m_pInScene->setScale(2.0f);
        m_pInScene->setRotation(10.0f);
        m_pInScene->getCamera()->setEyeXYZ(1, 2, 3);
        m_pOutScene->setPosition(g2d::GxPoint(-5, 0));
        g2d::GxArray* steps = g2d::GxArray::create();
        steps->addObject(g2d::GxDelayTime::create(wait_));
        for (int i = 0; i < finishes_; ++i)
            steps->addObject(g2d::GxCallFunc::create(this, callfunc_selector(LoggedTransition::loggedFinish)));
        m_pInScene->runAction(g2d::GxSequence::create(steps));
    }
    void onExit() override
    {
        log_->add(name_ + ".onExit");
        GxTransitionScene::onExit();
    }
    void cleanup() override
    {
        log_->add(name_ + ".cleanup");
        GxTransitionScene::cleanup();
    }
    void draw() override
    {
        log_->add(name_ + ".draw");
        GxTransitionScene::draw();
    }
    void loggedFinish()
    {
        log_->add(name_ + ".finish");
        finish();
    }

private:
    vytest::EventLog* log_;
    float wait_;
    int finishes_;
    std::string name_;
};

class TransitionProtocolTest : public TransitionTest {
protected:
    LoggedTransition* make(float wait, int finishes)
    {
        auto* t = new LoggedTransition(&log, wait, finishes);
        EXPECT_TRUE(t->initWithDuration(wait, b));
        t->autorelease();
        return t;
    }
    // One touch began, delivered between frames as the platform does.
    std::vector<std::string> touch()
    {
        touchLog.clear();
        g2d::GxSet* set = touches.set({1});
        director->getTouchDispatcher()->touchesBegan(set, nullptr);
        set->release();
        return touchLog;
    }

    std::vector<std::string> touchLog;
    touchtest::Touches touches{1};
};

TEST_F(TransitionProtocolTest, ATransitionEntersTheInSceneAndHandsOverTheFrameAfterFinish)
{
    touchtest::Pad* pad = new touchtest::Pad(&touchLog, "pad");
    director->getTouchDispatcher()->addStandardDelegate(pad, 0);
    pad->release();
    ASSERT_EQ(touch(), std::vector<std::string>({"pad:Began 1"}));

    // Finish twice in one frame: the hand-over still happens once.
    LoggedTransition* t = make(0.25f, 2);
    std::vector<std::vector<std::string>> touchesWhileRunning;
    const int handOver = run(t, [&](const Frame& f) {
        if (f.running)
            touchesWhileRunning.push_back(touch());
    });
    ASSERT_GT(handOver, 0);

    // Enter: the out-scene only starts its exit; the in-scene enters; both are drawn, in on top.
    EXPECT_EQ(frameTexts(enterFrame), Texts({"T.onEnter", "A.onExitTransitionDidStart", "B.onEnter", "T.draw",
                                              "A.draw", "B.draw", "glview.swapBuffers"}));
    // Touches reach nobody while the transition runs.
    for (const std::vector<std::string>& delivered : touchesWhileRunning)
        EXPECT_TRUE(delivered.empty());
    EXPECT_FALSE(touchesWhileRunning.empty());

    // The finish frame still draws the transition: the in-scene reset, the out-scene hidden.
    const int finishFrame = handOver - 1;
    EXPECT_EQ(frameTexts(finishFrame), Texts({"T.finish", "T.finish", "T.draw", "B.draw", "glview.swapBuffers"}));
    // The hand-over: the director exits and cleans up the transition, which exits the out-scene
    // and finishes the in-scene's entry; the out-scene, replaced, is cleaned up and goes with the
    // transition's reference.
    EXPECT_EQ(frameTexts(handOver), Texts({"T.onExit", "A.onExit", "B.onEnterTransitionDidFinish", "T.cleanup",
                                           "A.cleanup", "T.destroyed", "A.destroyed", "B.draw",
                                           "glview.swapBuffers"}));
    EXPECT_EQ(log.count("B.onEnter"), 1);
    EXPECT_EQ(log.count("B.onExit"), 0);
    EXPECT_EQ(log.count("A.onExit"), 1);
    // Dispatch is back from the hand-over frame on.
    EXPECT_EQ(touch(), std::vector<std::string>({"pad:Began 1"}));

    tick(kStep);
    EXPECT_EQ(frameTexts(handOver + 1), Texts({"B.draw", "glview.swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), b);
    // Whatever the transition did to the in-scene is undone.
    EXPECT_EQ(b->getPosition().x, 0.0f);
    EXPECT_EQ(b->getPosition().y, 0.0f);
    EXPECT_EQ(b->getScale(), 1.0f);
    EXPECT_EQ(b->getRotation(), 0.0f);
    EXPECT_FALSE(b->getCamera()->isDirty());
    EXPECT_EQ(eye(b, 0), 0.0f);
    EXPECT_EQ(eye(b, 1), 0.0f);
    EXPECT_EQ(eye(b, 2), g2d::GxCamera::getZEye());
    EXPECT_TRUE(b->isVisible());
    director->getTouchDispatcher()->removeAllDelegates();
}

TEST_F(TransitionProtocolTest, ReplacedOrPushedTheOutSceneIsCleanedUpOnlyAfterAReplace)
{
    struct Case {
        bool push;
        int cleanups;  // of the out-scene at the hand-over
        unsigned actionsAfter;
    };
    for (const Case& c : {Case{false, 1, 0u}, Case{true, 0, 1u}}) {
        SCOPED_TRACE(c.push ? "pushed" : "replaced");
        // Each case from a new director with A running.
        TearDown();
        SetUp();
        log.clear();
        a->retain();  // kept past a replace, to look at it
        a->runAction(g2d::GxDelayTime::create(100.0f));
        ASSERT_GT(run(make(0.25f, 1), {}, c.push), 0);
        EXPECT_EQ(log.count("A.cleanup"), c.cleanups);
        EXPECT_EQ(a->numberOfRunningActions(), c.actionsAfter);
        // Hidden at finish, shown again at the hand-over.
        EXPECT_TRUE(a->isVisible());
        if (c.push) {
            director->popScene();
            tick(kStep);
            EXPECT_EQ(director->getRunningScene(), a);
            EXPECT_EQ(frameTexts(log.frame, "A."), Texts({"A.onEnter", "A.onEnterTransitionDidFinish", "A.draw"}));
        }
        a->stopAllActions();
        a->release();
    }
}

// A scene's layer that takes keys as the front end's layers do: the keyboard delegate added in
// its own enter and removed in its exit, the keypad through the layer's switch. Logs
// "<name>:down <code>" and "<name>:back".
class KeyLayer : public g2d::GxLayer, public g2d::GxKeyboardDelegate {
public:
    KeyLayer(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name))
    {
        init();
        setKeypadEnabled(true);
    }
    void onEnter() override
    {
        g2d::GxLayer::onEnter();
        g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->addDelegate(this);
    }
    void onExit() override
    {
        g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->removeDelegate(this);
        g2d::GxLayer::onExit();
    }
    void keyDown(int32_t code) override { log_->push_back(name_ + ":down " + std::to_string(code)); }
    void keyBackClicked() override { log_->push_back(name_ + ":back"); }

    // Gives the scene such a layer.
    static void addTo(g2d::GxScene* scene, std::vector<std::string>* log, const std::string& name)
    {
        KeyLayer* layer = new KeyLayer(log, name);
        scene->addChild(layer);
        layer->release();
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class TransitionKeysTest : public TransitionProtocolTest {
protected:
    // Return pressed and the back key clicked, through the director's dispatchers, between
    // frames as the platform delivers them.
    std::vector<std::string> press()
    {
        keyLog.clear();
        director->getKeyboardDispatcher()->dispatchKeyboardEvent(36, true);
        director->getKeypadDispatcher()->dispatchKeypadMessage(g2d::kGxTypeBackClicked);
        return keyLog;
    }
    std::vector<std::string> keyLog;
};

TEST_F(TransitionKeysTest, AKeyDuringATransitionReachesNeitherScene)
{
    KeyLayer::addTo(a, &keyLog, "a");
    KeyLayer::addTo(b, &keyLog, "b");
    ASSERT_EQ(press(), std::vector<std::string>({"a:down 36", "a:back"}));
    std::vector<std::vector<std::string>> pressedWhileRunning;
    const int handOver = run(make(0.25f, 1), [&](const Frame& f) {
        if (f.running)
            pressedWhileRunning.push_back(press());
    });
    ASSERT_GT(handOver, 0);
    EXPECT_FALSE(pressedWhileRunning.empty());
    for (const std::vector<std::string>& reached : pressedWhileRunning)
        EXPECT_TRUE(reached.empty());
    // Back from the hand-over on, for the in-scene only.
    EXPECT_EQ(press(), std::vector<std::string>({"b:down 36", "b:back"}));
}

TEST_F(TransitionKeysTest, AnotherSceneAskedForDuringATransitionEntersOnceAndBothScenesLeave)
{
    struct Case {
        const char* how;
        bool throughTransition;  // C comes in through a second transition, which shows the first
    };
    for (const Case& c : {Case{"replaced", false}, Case{"through a second transition", true}}) {
        SCOPED_TRACE(c.how);
        // Each case from a new director with A running.
        TearDown();
        SetUp();
        log.clear();
        KeyLayer::addTo(a, &keyLog, "a");
        KeyLayer::addTo(b, &keyLog, "b");
        RecordingScene* cScene = scene("C");
        KeyLayer::addTo(cScene, &keyLog, "c");

        director->replaceScene(make(0.25f, 1));
        tick(transitiontest::kStep);  // T runs: A starts its exit, B has entered
        ASSERT_EQ(log.count("B.onEnter"), 1);
        if (c.throughTransition) {
            auto* second = new LoggedTransition(&log, 0.5f, 1, "T2");
            ASSERT_TRUE(second->initWithDuration(0.5f, cScene));
            director->replaceScene(second);
            second->release();
        } else {
            director->replaceScene(cScene);
        }
        cScene->release();
        for (int i = 0; i < 40; ++i)
            tick(transitiontest::kStep);

        ASSERT_EQ(director->getRunningScene(), cScene);
        EXPECT_TRUE(cScene->isRunning());
        EXPECT_EQ(log.count("C.onEnter"), 1);
        EXPECT_EQ(log.count("C.onEnterTransitionDidFinish"), 1);
        EXPECT_EQ(log.count("C.onExit"), 0);
        // The transition's scenes are exited once and cleaned up: the in-scene never took over.
        EXPECT_EQ(log.texts("A.on"), Texts({"A.onExitTransitionDidStart", "A.onExit"}));
        EXPECT_EQ(log.texts("B.on"), Texts({"B.onEnter", "B.onExitTransitionDidStart", "B.onExit"}));
        EXPECT_FALSE(b->isRunning());
        EXPECT_EQ(b->numberOfRunningActions(), 0u);
        EXPECT_EQ(log.count("A.cleanup"), 1);
        EXPECT_EQ(log.count("B.cleanup"), 1);
        EXPECT_EQ(log.count("T.destroyed"), 1);
        EXPECT_EQ(log.count("A.destroyed"), 1);
        EXPECT_EQ(log.count("T2.destroyed"), c.throughTransition ? 1 : 0);
        // Input is back on, and only the running scene listens.
        EXPECT_EQ(press(), std::vector<std::string>({"c:down 36", "c:back"}));
    }
}

// A director with no running scene.
class FirstSceneTest : public directortest::DirectorTest {};

TEST_F(FirstSceneTest, AsTheFirstSceneATransitionTakesAnEmptyOutScene)
{
    RecordingScene* b = scene("B");
    auto* t = new LoggedTransition(&log, 0.25f, 1);
    ASSERT_TRUE(t->initWithDuration(0.25f, b));
    b->release();
    g2d::GxScene* out = t->getOutScene();
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, static_cast<g2d::GxScene*>(b));
    EXPECT_EQ(out->getChildrenCount(), 0u);
    EXPECT_EQ(out->getContentSize().width, director->getWinSize().width);
    EXPECT_EQ(out->getContentSize().height, director->getWinSize().height);
    director->runWithScene(t);
    t->release();
    bool done = false;
    for (int i = 0; i < 40 && !done; ++i) {
        tick(transitiontest::kStep);
        done = director->getRunningScene() == b;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(log.count("B.onEnterTransitionDidFinish"), 1);
    EXPECT_EQ(log.count("T.destroyed"), 1);
}

TEST_F(TransitionProtocolTest, TheBaseDrawsTheInSceneOnTop)
{
    g2d::GxTransitionScene* t = g2d::GxTransitionScene::create(1.0f, b);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isInSceneOnTop());
    EXPECT_EQ(t->getInScene(), b);
    EXPECT_EQ(t->getOutScene(), a);
    EXPECT_EQ(t->getDuration(), 1.0f);
}

// Without a GL context no render texture can be made.
TEST_F(TransitionProtocolTest, ACrossFadeWithoutItsSnapshotsHandsOverAtOnce)
{
    touchtest::Pad* pad = new touchtest::Pad(&touchLog, "pad");
    director->getTouchDispatcher()->addStandardDelegate(pad, 0);
    pad->release();
    Texts drawnWhileRunning;
    const int handOver = run(g2d::GxTransitionCrossFade::create(10.0f, b), [&](const Frame& f) {
        if (f.running)
            for (const std::string& s : frameTexts(f.frame, ""))
                if (s == "A.draw" || s == "B.draw")
                    drawnWhileRunning.push_back(s);
    });
    // finish from onEnter, after the scheduler update: the hand-over two frames later, not
    // after the ten seconds (nor never).
    EXPECT_EQ(handOver, enterFrame + 2);
    EXPECT_EQ(director->getRunningScene(), b);
    // Meanwhile the in-scene is shown, not a blank window.
    EXPECT_EQ(drawnWhileRunning, Texts({"B.draw", "B.draw"}));
    EXPECT_EQ(touch(), std::vector<std::string>({"pad:Began 1"}));
    director->getTouchDispatcher()->removeAllDelegates();
}

}  // namespace

namespace {

TEST(TransitionTileGrid, TwelveRowsAndTheColumnsOfTheAspectRatioTruncated)
{
    struct Case {
        float w, h, columns;
    };
    for (const Case& c : {Case{1024, 768, 16}, Case{1280, 800, 19}, Case{1920, 1080, 21}, Case{480, 320, 18}}) {
        const g2d::GxSize grid = g2d::GxTransitionScene::tileGridSize(g2d::GxSize(c.w, c.h));
        EXPECT_EQ(grid.width, c.columns) << c.w << " x " << c.h;
        EXPECT_EQ(grid.height, 12.0f);
    }
}

}  // namespace
