// The director's data model: the services it creates, in order, the setters of the services it
// owns, its class identifier, and the order of one scheduler update with its action manager.
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxAccelerometer.h"
#include "engine/director/GxDispatchers.h"
#include "engine/director/GxDisplayLinkDirector.h"
#include "engine/scene/GxScheduler.h"
#include "tests/support/EngineRecorders.h"

namespace g2d {
struct GxDirectorTestAccess {
    static GxArray* scenesStack(GxDirector* d) { return d->m_pobScenesStack; }
};
}  // namespace g2d

namespace {

using g2d::GxDirector;
using Texts = std::vector<std::string>;

// Each test starts from a new shared director.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { GxDirector::sharedDirector()->release(); }
    void TearDown() override { GxDirector::sharedDirector()->release(); }
};

TEST_F(DirectorTest, TheSharedDirectorCreatesItsServicesInOrder)
{
    const uint32_t before = g2d::s_objectCount;
    GxDirector* d = GxDirector::sharedDirector();
    EXPECT_EQ(GxDirector::sharedDirector(), d);
    EXPECT_NE(dynamic_cast<g2d::GxDisplayLinkDirector*>(d), nullptr);
    // Object ids count constructions: the director, its scene stack, then the services.
    EXPECT_EQ(d->getObjectId(), before + 1);
    EXPECT_EQ(g2d::GxDirectorTestAccess::scenesStack(d)->getObjectId(), before + 2);
    EXPECT_EQ(g2d::GxDirectorTestAccess::scenesStack(d)->count(), 0u);
    EXPECT_EQ(d->getScheduler()->getObjectId(), before + 3);
    EXPECT_EQ(d->getActionManager()->getObjectId(), before + 4);
    // The touch dispatcher's init makes its three handler arrays, each key dispatcher its array.
    EXPECT_EQ(d->getTouchDispatcher()->getObjectId(), before + 5);
    EXPECT_EQ(d->getKeypadDispatcher()->getObjectId(), before + 9);
    EXPECT_EQ(d->getKeyboardDispatcher()->getObjectId(), before + 11);
    EXPECT_NE(d->getAccelerometer(), nullptr);
    // The scheduler holds the action manager for its per-frame update.
    EXPECT_EQ(d->getActionManager()->retainCount(), 2u);
    EXPECT_FALSE(d->getScheduler()->isTargetPaused(d->getActionManager()));
    // Init pushed an autorelease pool.
    EXPECT_EQ(g2d::GxPoolManager::sharedPoolManager()->getPoolStack()->count(), 1u);
    EXPECT_EQ(d->getDeltaTime(), 0.0f);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(d->getProjection(), g2d::kGxDirectorProjection3D);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getOpenGLView(), nullptr);
}

TEST_F(DirectorTest, ClassIdentifierIsTheFoldOfTheTypeName)
{
    EXPECT_STREQ(typeid(GxDirector).name(), "N3g2d10GxDirectorE");
    GxDirector* d = GxDirector::sharedDirector();
    EXPECT_EQ(d->getClassTypeInfo(), 2188313225u);
    g2d::TypeInfo* info = d;
    EXPECT_EQ(info->getClassTypeInfo(), 2188313225u);
    EXPECT_EQ(g2d::gxTypeNameHash("N3g2d11GxFileUtilsE"), 3530140095u);
}

TEST_F(DirectorTest, ServiceSettersRetainTheNewAndReleaseTheOld)
{
    GxDirector* d = GxDirector::sharedDirector();
    g2d::GxScheduler* sched = d->getScheduler();
    d->setScheduler(sched);
    EXPECT_EQ(sched->retainCount(), 1u);
    g2d::GxScheduler* other = new g2d::GxScheduler();
    sched->retain();
    d->setScheduler(other);
    EXPECT_EQ(sched->retainCount(), 1u);
    EXPECT_EQ(other->retainCount(), 2u);
    other->release();
    sched->release();

    // The keypad and keyboard setters do not test for the same object; it must survive.
    g2d::GxKeypadDispatcher* keypad = d->getKeypadDispatcher();
    d->setKeypadDispatcher(keypad);
    EXPECT_EQ(d->getKeypadDispatcher(), keypad);
    EXPECT_EQ(keypad->retainCount(), 1u);
    g2d::GxKeyboardDispatcher* keyboard = d->getKeyboardDispatcher();
    d->setKeyboardDispatcher(keyboard);
    EXPECT_EQ(keyboard->retainCount(), 1u);
    g2d::GxTouchDispatcher* touch = new g2d::GxTouchDispatcher();
    d->setTouchDispatcher(touch);
    touch->release();
    EXPECT_EQ(d->getTouchDispatcher(), touch);

    // The accelerometer is owned outright: a new one deletes the old one.
    d->setAccelerometer(d->getAccelerometer());
    g2d::GxAccelerometer* accel = new g2d::GxAccelerometer();
    d->setAccelerometer(accel);
    EXPECT_EQ(d->getAccelerometer(), accel);

    g2d::GxNode* node = new g2d::GxNode();
    d->setNotificationNode(node);
    node->release();
    d->setNotificationNode(node);  // the same node stays alive
    EXPECT_EQ(node->retainCount(), 1u);
    EXPECT_EQ(d->getNotificationNode(), node);
    d->setNotificationNode(nullptr);
}

TEST_F(DirectorTest, TheActionManagerUpdatesFirstThenTargetsByPriority)
{
    vytest::EventLog log;
    GxDirector* d = GxDirector::sharedDirector();
    g2d::GxScheduler* sched = d->getScheduler();
    auto* n = new vytest::RecordingNode(&log, "node");
    n->onEnter();
    n->runAction(vytest::RecordingAction::create(&log, "action", 10.0f));
    std::vector<vytest::Recording<g2d::GxObject>*> targets;
    auto reg = [&](const char* name, int priority) {
        auto* t = new vytest::Recording<g2d::GxObject>(&log, name);
        sched->scheduleUpdateForTarget(t, priority, false);
        targets.push_back(t);
    };
    reg("T1", 0);
    reg("P1", 1);
    reg("N5a", -5);
    reg("N1", -1);
    reg("T2", 0);
    reg("N5b", -5);
    reg("T3", 0);
    reg("min", INT_MIN);  // equal to the manager's priority, registered later
    log.clear();
    sched->update(0.1f);
    EXPECT_EQ(log.texts(), Texts({"action.update", "min.update", "N5a.update", "N5b.update", "N1.update",
                                  "T1.update", "T2.update", "T3.update", "P1.update"}));
    n->cleanup();
    n->release();
    for (auto* t : targets) {
        sched->unscheduleUpdateForTarget(t);
        t->release();
    }
    g2d::GxPoolManager::sharedPoolManager()->pop();  // the action goes while the log lives
}

TEST_F(DirectorTest, AnimationIntervalRestartsOnlyWhileRunning)
{
    auto* d = static_cast<g2d::GxDisplayLinkDirector*>(GxDirector::sharedDirector());
    EXPECT_FALSE(d->isInvalid());
    d->setAnimationInterval(0.25);
    EXPECT_FALSE(d->isInvalid());
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 0.25);
    d->stopAnimation();
    d->setAnimationInterval(0.5);
    EXPECT_TRUE(d->isInvalid());
    d->startAnimation();
    EXPECT_FALSE(d->isInvalid());
}

TEST_F(DirectorTest, DestroyingTheSharedDirectorLetsANewOneBeBuilt)
{
    GxDirector* first = GxDirector::sharedDirector();
    const uint32_t firstId = first->getObjectId();
    first->release();
    GxDirector* second = GxDirector::sharedDirector();
    EXPECT_NE(second->getObjectId(), firstId);
    EXPECT_EQ(GxDirector::sharedDirector(), second);
}

}  // namespace
