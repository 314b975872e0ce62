// The notification centre: one observer per target and name, which observers a posting reaches
// (by name and by object), changes made by a called selector, and purging.
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxNotificationCenter.h"
#include "engine/base/GxScriptSupport.h"
#include "tests/engine/base/ObjectTestSupport.h"

using namespace g2d;

namespace {

struct Delivery {
    std::string who;
    GxObject* object;
    bool operator==(const Delivery& o) const { return who == o.who && object == o.object; }
};

std::ostream& operator<<(std::ostream& out, const Delivery& d) { return out << d.who << "@" << d.object; }

// An observer's target that records what reaches it; its hook runs inside the selector.
class Listener : public GxObject {
public:
    Listener(std::vector<Delivery>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onNote(GxObject* object) {
        log_->push_back({name_, object});
        if (hook) hook(this);
    }
    void (*hook)(Listener*) = nullptr;

private:
    std::vector<Delivery>* log_;
    std::string name_;
};

NotificationSelector noteSelector() { return static_cast<NotificationSelector>(&Listener::onNote); }

const char* const kForeground = "event_come_to_foreground";

class NotificationCenterTest : public objtest::PoolTest {
protected:
    void TearDown() override {
        GxNotificationCenter::purgeNotificationCenter();
        for (Listener* l : listeners_) l->release();
        objtest::PoolTest::TearDown();
    }
    Listener* listener(const char* name) {
        listeners_.push_back(new Listener(&log_, name));
        return listeners_.back();
    }
    static GxNotificationCenter* center() { return GxNotificationCenter::sharedNotificationCenter(); }
    static uint32_t observerCount() { return center()->getObservers()->count(); }

    std::vector<Delivery> log_;
    std::vector<Listener*> listeners_;
    GxObject objectA_, objectB_;
};

TEST_F(NotificationCenterTest, ASecondObserverOfTheSameTargetAndNameIsIgnored) {
    Listener* t = listener("t");
    center()->addObserver(t, noteSelector(), kForeground, &objectA_);
    center()->addObserver(t, noteSelector(), kForeground, &objectB_);
    std::string sameText = kForeground;  // compared as text, not by address
    center()->addObserver(t, noteSelector(), sameText.c_str(), nullptr);
    EXPECT_EQ(observerCount(), 1u);
    // Only the first registration counts: the observer still listens to A alone.
    center()->postNotification(kForeground, &objectB_);
    EXPECT_TRUE(log_.empty());
    center()->postNotification(kForeground, &objectA_);
    EXPECT_EQ(log_, (std::vector<Delivery>{{"t", &objectA_}}));
    // Another name is another observer.
    center()->addObserver(t, noteSelector(), "other", nullptr);
    EXPECT_EQ(observerCount(), 2u);
}

TEST_F(NotificationCenterTest, APostingReachesObserversByNameAndObject) {
    Listener* all = listener("all");
    Listener* onA = listener("onA");
    Listener* onB = listener("onB");
    Listener* elsewhere = listener("elsewhere");
    center()->addObserver(all, noteSelector(), kForeground, nullptr);
    center()->addObserver(onA, noteSelector(), kForeground, &objectA_);
    center()->addObserver(onB, noteSelector(), kForeground, &objectB_);
    center()->addObserver(elsewhere, noteSelector(), "event_come_to_background", nullptr);

    struct Case {
        const char* what;
        const char* name;
        GxObject* object;
        std::vector<Delivery> expected;
    };
    // With no posted object each observer gets the object it listens to.
    const Case cases[] = {
        {"no object reaches every observer of the name", kForeground, nullptr,
         {{"all", nullptr}, {"onA", &objectA_}, {"onB", &objectB_}}},
        {"object A skips the observer of B", kForeground, &objectA_, {{"all", &objectA_}, {"onA", &objectA_}}},
        {"object B skips the observer of A", kForeground, &objectB_, {{"all", &objectB_}, {"onB", &objectB_}}},
        {"a name nobody observes reaches nobody", "event_nobody", nullptr, {}},
    };
    for (const Case& c : cases) {
        log_.clear();
        center()->postNotification(c.name, c.object);
        EXPECT_EQ(log_, c.expected) << c.what;
    }
}

TEST_F(NotificationCenterTest, ChangesMadeByASelectorWaitForTheNextPosting) {
    Listener* quitter = listener("quitter");
    Listener* after = listener("after");
    Listener* newcomer = listener("newcomer");
    // The quitter removes its own observer (the posting's copy still holds it) and registers the
    // newcomer; the rest of this posting goes on as it started.
    static Listener* s_newcomer;
    s_newcomer = newcomer;
    quitter->hook = [](Listener* self) {
        GxNotificationCenter::sharedNotificationCenter()->removeObserver(self, kForeground);
        GxNotificationCenter::sharedNotificationCenter()->addObserver(s_newcomer, noteSelector(), kForeground,
                                                                       nullptr);
    };
    center()->addObserver(quitter, noteSelector(), kForeground, nullptr);
    center()->addObserver(after, noteSelector(), kForeground, nullptr);
    center()->postNotification(kForeground);
    EXPECT_EQ(log_, (std::vector<Delivery>{{"quitter", nullptr}, {"after", nullptr}}));
    endFrame();  // the copy goes with the pool; the removed observer with it
    log_.clear();
    center()->postNotification(kForeground);
    EXPECT_EQ(log_, (std::vector<Delivery>{{"after", nullptr}, {"newcomer", nullptr}}));
}

TEST_F(NotificationCenterTest, PurgingFromASelectorWaitsForThePostingToEnd) {
    Listener* purger = listener("purger");
    Listener* after = listener("after");
    purger->hook = [](Listener*) { GxNotificationCenter::purgeNotificationCenter(); };
    center()->addObserver(purger, noteSelector(), kForeground, nullptr);
    center()->addObserver(after, noteSelector(), kForeground, nullptr);
    center()->postNotification(kForeground);
    EXPECT_EQ(log_, (std::vector<Delivery>{{"purger", nullptr}, {"after", nullptr}}));
    endFrame();
    // A new, empty centre.
    EXPECT_EQ(observerCount(), 0u);
}

TEST_F(NotificationCenterTest, RemovingObservers) {
    Listener* t = listener("t");
    Listener* u = listener("u");
    EXPECT_EQ(center()->removeAllObservers(t), 0);
    center()->removeObserver(t, kForeground);  // absent: nothing
    center()->addObserver(t, noteSelector(), kForeground, nullptr);
    center()->addObserver(u, noteSelector(), kForeground, nullptr);
    center()->addObserver(t, noteSelector(), "other", nullptr);
    center()->removeObserver(t, "other");
    EXPECT_EQ(observerCount(), 2u);
    center()->addObserver(t, noteSelector(), "other", nullptr);
    EXPECT_EQ(center()->removeAllObservers(t), 2);
    EXPECT_EQ(observerCount(), 1u);
    center()->postNotification(kForeground);
    EXPECT_EQ(log_, (std::vector<Delivery>{{"u", nullptr}}));
    // Null names match nothing and are never read.
    center()->addObserver(t, noteSelector(), nullptr, nullptr);
    center()->removeObserver(u, nullptr);
    center()->postNotification(nullptr);
    EXPECT_EQ(observerCount(), 1u);
}

TEST_F(NotificationCenterTest, ObserversWithoutTargetOrSelectorCallNothing) {
    center()->addObserver(nullptr, noteSelector(), kForeground, nullptr);
    Listener* t = listener("t");
    center()->addObserver(t, nullptr, kForeground, nullptr);
    center()->postNotification(kForeground);
    EXPECT_TRUE(log_.empty());
}

// A script engine hears every posting while a script handler is stored.
struct ScriptLog {
    std::vector<std::string> notifications;
    std::vector<int> removed;
};
class ScriptEngine : public GxScriptEngineProtocol {
public:
    explicit ScriptEngine(ScriptLog* log) : log_(log) {}
    int runNotification(GxNotificationCenter*, const char* name) override {
        log_->notifications.push_back(name);
        return 0;
    }
    void removeScriptHandler(int handler) override { log_->removed.push_back(handler); }

private:
    ScriptLog* log_;
};

TEST_F(NotificationCenterTest, ScriptObserver) {
    ScriptLog log;
    GxScriptEngineManager::sharedManager()->setScriptEngine(new ScriptEngine(&log));
    center()->postNotification("before");
    center()->registerScriptObserver(5);
    center()->postNotification("first");
    center()->registerScriptObserver(6);  // the previous handler is unregistered
    GxNotificationCenter::purgeNotificationCenter();  // and the last one when the centre goes
    EXPECT_EQ(log.notifications, (std::vector<std::string>{"first"}));
    EXPECT_EQ(log.removed, (std::vector<int>{5, 6}));
    GxScriptEngineManager::purgeSharedManager();
}

}  // namespace
