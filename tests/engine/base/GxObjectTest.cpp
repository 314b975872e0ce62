/*
 * Tests the object base: ids assigned from one in construction order, retain and release counts,
 * identity equality and the base copy. It also covers the autorelease pool manager and its stack
 * of pools. Objects are autoreleased into the current pool, and the PoolTest fixture's endFrame
 * drains it, releasing entries in reverse order of the autorelease calls; Probe tags in a Log show
 * when each object dies. Push and pop add and drain pools above a bottom pool that draining keeps,
 * while purgePoolManager drains every pool and leaves a fresh manager with none.
 */
#include <memory>

#include "engine/base/GxArray.h"
#include "engine/base/GxAutoreleasePool.h"
#include "engine/base/GxInteger.h"
#include "engine/base/GxSet.h"
#include "tests/engine/base/ObjectTestSupport.h"

using namespace g2d;
using objtest::PoolTest;
using objtest::Probe;

namespace {

// Constructed during static initialisation, before any test: the first object of the process.
const uint32_t kFirstObjectId = [] {
    // Runs during static initialisation, before any test makes an object, so the id it reads is
    // the process's first.
    GxObject* o = new GxObject();
    uint32_t id = o->getObjectId();
    o->release();
    return id;
}();

using Log = std::vector<std::string>;

TEST(GxObject, IdsCountFromOneInConstructionOrderAcrossClasses)
{
    EXPECT_EQ(kFirstObjectId, 1u);
    GxObject* a = new GxObject();
    GxArray* b = new GxArray();  // the array's own construction makes no further object
    GxInteger* c = new GxInteger(5);
    // c is the newest object and s_objectCount equals its id, so a, made two constructions
    // earlier, is two below. This holds only because constructing the GxArray made no extra
    // object.
    EXPECT_EQ(a->getObjectId(), s_objectCount - 2);
    EXPECT_EQ(b->getObjectId(), a->getObjectId() + 1);
    EXPECT_EQ(c->getObjectId(), b->getObjectId() + 1);
    c->release();
    b->release();
    a->release();
}

TEST(GxObject, BirthStateRetainReleaseAndIdentity)
{
    Log log;
    Probe* p = new Probe(&log, "p");
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(p->getAutoreleaseCount(), 0u);
    EXPECT_EQ(p->getScriptObjectId(), 0);
    EXPECT_TRUE(p->isSingleReference());
    // A retain followed by a release returns the count to one without destroying the object.
    p->retain();
    EXPECT_EQ(p->retainCount(), 2u);
    EXPECT_FALSE(p->isSingleReference());
    p->release();
    EXPECT_TRUE(log.empty());

    // A Probe without a log records nothing when it dies, so only p appears at the end.
    Probe* q = new Probe(nullptr, "q");
    EXPECT_TRUE(p->isEqual(p));
    EXPECT_FALSE(p->isEqual(q));
    EXPECT_FALSE(p->isEqual(nullptr));
    // Classes without a copy operation.
    EXPECT_EQ(p->copy(), nullptr);
    GxSet* set = new GxSet();
    GxInteger* integer = new GxInteger(1);
    // Through a GxObject pointer the base copy runs and returns null, although GxSet's own copy,
    // called directly, returns a set.
    EXPECT_EQ(static_cast<GxObject*>(set)->copy(), nullptr);
    EXPECT_EQ(integer->copy(), nullptr);
    integer->release();
    set->release();
    q->release();
    p->release();
    EXPECT_EQ(log, Log({"p"}));
}

TEST_F(PoolTest, DrainReleasesInReverseOrderOfAutoreleaseCalls)
{
    Log log;
    Probe* a = new Probe(&log, "a");
    Probe* b = new Probe(&log, "b");
    Probe* c = new Probe(&log, "c");
    b->autorelease();
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_EQ(b->getAutoreleaseCount(), 1u);
    // autorelease leaves the retain count unchanged, raises the autorelease count and returns the
    // object itself.
    EXPECT_EQ(c->autorelease(), c);
    a->autorelease();
    // The calls went b, c, a, so the drain releases a, c, b.
    endFrame();
    EXPECT_EQ(log, Log({"a", "c", "b"}));
}

TEST_F(PoolTest, ObjectAutoreleasedTwiceDiesOnItsSecondRelease)
{
    Log log;
    Probe* a = new Probe(&log, "a");
    Probe* b = new Probe(&log, "b");
    a->retain();  // one reference per autorelease call
    a->autorelease();
    b->autorelease();
    // The pool now holds a, b, a. Draining from the end drops a from 2 to 1, kills b, then kills
    // a.
    a->autorelease();
    EXPECT_EQ(a->getAutoreleaseCount(), 2u);
    EXPECT_EQ(a->retainCount(), 2u);
    GxAutoreleasePool* pool = GxPoolManager::sharedPoolManager()->getCurrentPool();
    EXPECT_EQ(pool->getManagedObjects()->count(), 3u);
    endFrame();
    // a's last entry is released first without killing it; b goes next, then a.
    EXPECT_EQ(log, Log({"b", "a"}));
    EXPECT_EQ(pool->getManagedObjects()->count(), 0u);
}

TEST_F(PoolTest, ObjectHeldByAnArraySurvivesTheDrain)
{
    Log log;
    GxArray* holder = new GxArray();
    Probe* p = new Probe(&log, "p");
    p->autorelease();
    // The array's retain keeps p alive past the drain, which leaves it with one reference and no
    // pool entries.
    holder->addObject(p);
    endFrame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(p->getAutoreleaseCount(), 0u);
    holder->release();
    EXPECT_EQ(log, Log({"p"}));
}

TEST_F(PoolTest, NestedPoolReleasesOnlyItsOwnObjects)
{
    Log log;
    GxPoolManager* manager = GxPoolManager::sharedPoolManager();
    GxAutoreleasePool* bottom = manager->getCurrentPool();
    (new Probe(&log, "outer"))->autorelease();

    manager->push();
    EXPECT_NE(manager->getCurrentPool(), bottom);
    EXPECT_EQ(manager->getPoolStack()->count(), 2u);
    // A pushed pool is referenced only by the stack.
    EXPECT_EQ(manager->getCurrentPool()->retainCount(), 1u);  // the stack's reference only
    (new Probe(&log, "inner1"))->autorelease();
    (new Probe(&log, "inner2"))->autorelease();
    // pop drains the top pool alone, in reverse, and leaves outer in the bottom pool.
    manager->pop();
    EXPECT_EQ(log, Log({"inner2", "inner1"}));
    EXPECT_EQ(manager->getCurrentPool(), bottom);
    EXPECT_EQ(manager->getPoolStack()->count(), 1u);

    // Draining at the frame end empties the bottom pool but keeps it on the stack.
    endFrame();
    EXPECT_EQ(log, Log({"inner2", "inner1", "outer"}));
    EXPECT_EQ(manager->getPoolStack()->count(), 1u);  // the bottom pool stays
    EXPECT_EQ(manager->getCurrentPool(), bottom);
}

// A destructor that autoreleases a fresh object while the drain is running.
static void autoreleaseAnotherProbe(Probe* dying)
{
    // context carries the Log, so the new Probe records into the same list.
    auto* log = static_cast<Log*>(dying->context);
    (new Probe(log, "made-by-" + dying->tag()))->autorelease();
}

TEST_F(PoolTest, ObjectAutoreleasedDuringTheDrainIsReleasedBySameDrain)
{
    Log log;
    Probe* a = new Probe(&log, "a");
    a->onDestroy = autoreleaseAnotherProbe;
    a->context = &log;
    a->autorelease();
    (new Probe(&log, "b"))->autorelease();
    // b is released first. a's destructor then autoreleases made-by-a, which the running drain
    // also releases, leaving the pool empty.
    endFrame();
    EXPECT_EQ(log, Log({"b", "a", "made-by-a"}));
    EXPECT_EQ(GxPoolManager::sharedPoolManager()->getCurrentPool()->getManagedObjects()->count(), 0u);
}

TEST(GxPoolManager, AutoreleaseWithoutPoolCreatesTheBottomPool)
{
    Log log;
    GxPoolManager::purgePoolManager();
    GxPoolManager* manager = GxPoolManager::sharedPoolManager();
    // After a purge the fresh manager has no pools, and pop on an empty stack is ignored.
    EXPECT_EQ(manager->getPoolStack()->count(), 0u);
    manager->pop();  // no current pool: nothing happens
    (new Probe(&log, "p"))->autorelease();
    EXPECT_EQ(manager->getPoolStack()->count(), 1u);
    GxAutoreleasePool* bottom = manager->getCurrentPool();
    // Popping the bottom pool drains it but keeps it as the current pool.
    manager->pop();
    EXPECT_EQ(log, Log({"p"}));
    EXPECT_EQ(manager->getPoolStack()->count(), 1u);
    EXPECT_EQ(manager->getCurrentPool(), bottom);
    GxPoolManager::purgePoolManager();
}

TEST(GxPoolManager, PurgeDrainsEveryPoolFromTheBottomUp)
{
    Log log;
    GxPoolManager::purgePoolManager();
    GxPoolManager* manager = GxPoolManager::sharedPoolManager();
    manager->push();
    (new Probe(&log, "bottom1"))->autorelease();
    (new Probe(&log, "bottom2"))->autorelease();
    manager->push();
    (new Probe(&log, "top"))->autorelease();
    // Purging drains the first-pushed pool before the top one, each in reverse.
    GxPoolManager::purgePoolManager();
    EXPECT_EQ(log, Log({"bottom2", "bottom1", "top"}));
    EXPECT_NE(GxPoolManager::sharedPoolManager(), nullptr);  // a fresh, empty manager
    EXPECT_EQ(GxPoolManager::sharedPoolManager()->getPoolStack()->count(), 0u);
    GxPoolManager::purgePoolManager();
}

TEST_F(PoolTest, OverReleasedObjectLeavesItsPoolBeforeItDies)
{
    Log log;
    Probe* p = new Probe(&log, "p");
    p->retain();
    p->autorelease();
    p->autorelease();
    (new Probe(&log, "q"))->autorelease();
    // Its owner releases twice although the pool holds both references.
    p->release();
    // The second release kills p while the pool still lists it twice. Both entries leave the pool,
    // so only q remains for the drain.
    p->release();
    EXPECT_EQ(log, Log({"p"}));
    EXPECT_EQ(GxPoolManager::sharedPoolManager()->getCurrentPool()->getManagedObjects()->count(), 1u);
    endFrame();
    EXPECT_EQ(log, Log({"p", "q"}));
}

}  // namespace
