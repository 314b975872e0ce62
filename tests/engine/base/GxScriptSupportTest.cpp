/*
 * Checks how engine objects reach a script engine registered with GxScriptEngineManager. A
 * RecordingEngine logs every drop, handler removal, failed assertion and its own deletion into an
 * EngineLog. With no engine these calls must have no effect. With one, a dying GxObject asks it to
 * drop the object, scriptAssert forwards failed conditions, and a dying handler entry removes its
 * handler. ScriptHooksTest purges the manager after the pool teardown.
 */
#include "engine/base/GxScriptSupport.h"
#include "engine/base/GxTimer.h"
#include "tests/engine/base/ObjectTestSupport.h"

using namespace g2d;
using objtest::PoolTest;

namespace {

// Records what reaches it.
struct EngineLog {
    std::vector<const GxObject*> dropped;
    std::vector<int> removedHandlers;
    std::vector<std::string> asserts;
    int deleted = 0;
};

class RecordingEngine : public GxScriptEngineProtocol {
public:
    RecordingEngine(EngineLog* log, int type) : log_(log), type_(type) {}
    ~RecordingEngine() override { log_->deleted++; }
    int getScriptType() override { return type_; }
    void dropScriptObject(GxObject* object) override { log_->dropped.push_back(object); }
    void removeScriptHandler(int handler) override { log_->removedHandlers.push_back(handler); }
    // Records the message and reports the assertion as handled.
    bool handleAssert(bool condition, const char* message) override
    {
        log_->asserts.push_back(message);
        return true;
    }

private:
    EngineLog* log_;
    int type_;
};

class ScriptHooksTest : public PoolTest {
protected:
    void TearDown() override
    {
        PoolTest::TearDown();
        GxScriptEngineManager::purgeSharedManager();
    }
    static void registerEngine(EngineLog* log, int type)
    {
        GxScriptEngineManager::sharedManager()->setScriptEngine(new RecordingEngine(log, type));
    }
};

// Passes by running through: a script id, a failed assertion and handler entries dying at endFrame
// all proceed with no engine to receive them.
TEST_F(ScriptHooksTest, NothingReachesAnUnregisteredEngine)
{
    EXPECT_EQ(GxScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    // A script id without an engine must not be dereferenced through a null engine.
    GxObject* o = new GxObject();
    o->setScriptObjectId(7);
    o->release();
    scriptAssert(false, "no engine");
    GxScriptHandlerEntry::create(3);
    GxSchedulerScriptHandlerEntry::create(4, 0.5f, false);
    endFrame();
}

TEST_F(ScriptHooksTest, DestructorDropsScriptObjectOnlyWhenAsked)
{
    struct Case {
        int scriptType;
        int32_t scriptObjectId;
        bool dropped;
    };
    // A drop happens when the engine's script type is 2 or the object has a nonzero script id;
    // types 0 and 1 with id 0 drop nothing.
    const Case cases[] = {
        {0, 0, false}, {1, 0, false}, {2, 0, true}, {0, 5, true}, {2, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.scriptType << " id " << c.scriptObjectId);
        EngineLog log;
        registerEngine(&log, c.scriptType);
        GxObject* o = new GxObject();
        o->setScriptObjectId(c.scriptObjectId);
        const GxObject* address = o;
        o->release();
        if (c.dropped)
            EXPECT_EQ(log.dropped, std::vector<const GxObject*>({address}));
        else
            EXPECT_TRUE(log.dropped.empty());
        // Removing the engine deletes it, so each case starts with no engine.
        GxScriptEngineManager::sharedManager()->removeScriptEngine();
        EXPECT_EQ(log.deleted, 1);
    }
}

TEST_F(ScriptHooksTest, RegisteringAnEngineDeletesThePreviousOne)
{
    EngineLog first, second;
    registerEngine(&first, 0);
    // The manager holds one engine and deletes the one it replaces.
    registerEngine(&second, 0);
    EXPECT_EQ(first.deleted, 1);
    EXPECT_EQ(second.deleted, 0);
    // Only the failing assertion reaches the engine.
    scriptAssert(true, "holds");
    scriptAssert(false, "fails");
    EXPECT_EQ(second.asserts, std::vector<std::string>({"fails"}));
    GxScriptEngineManager::purgeSharedManager();
    EXPECT_EQ(second.deleted, 1);
}

TEST_F(ScriptHooksTest, HandlerEntries)
{
    GxScriptHandlerEntry* a = GxScriptHandlerEntry::create(11);
    GxTouchScriptHandlerEntry* b = GxTouchScriptHandlerEntry::create(12, true, -3, true);
    // Entry ids run consecutively across the entry classes, in creation order.
    EXPECT_EQ(b->getEntryId(), a->getEntryId() + 1);
    EXPECT_EQ(a->getHandler(), 11);
    EXPECT_TRUE(b->isMultiTouches());
    EXPECT_EQ(b->getPriority(), -3);
    EXPECT_TRUE(b->getSwallowsTouches());

    GxSchedulerScriptHandlerEntry* s = GxSchedulerScriptHandlerEntry::create(13, 0.25f, true);
    // The extra retain keeps the scheduler entry alive through the drain below.
    s->retain();
    EXPECT_EQ(s->getEntryId(), b->getEntryId() + 1);
    EXPECT_TRUE(s->isPaused());
    EXPECT_FALSE(s->isMarkedForDeletion());
    s->markedForDeletion();
    EXPECT_TRUE(s->isMarkedForDeletion());
    GxTimer* timer = s->getTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getScriptHandler(), 13);
    EXPECT_FLOAT_EQ(timer->getInterval(), 0.25f);
    // A new timer starts with an elapsed time of -1.
    EXPECT_FLOAT_EQ(timer->getElapsed(), -1.0f);
    endFrame();
    // After the drain, the timer is held once, by its entry.
    EXPECT_EQ(timer->retainCount(), 1u);

    // With an engine registered, a dying entry has its handler removed.
    EngineLog log;
    registerEngine(&log, 0);
    // With an engine registered, the entry's death removes handler 13.
    s->release();
    EXPECT_EQ(log.removedHandlers, std::vector<int>({13}));
}

}  // namespace
