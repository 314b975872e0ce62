// Text input: attaching and detaching need both delegates' consent, forwarding goes to the
// attached delegate only, and a destroyed delegate leaves no trace.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/GxIMEDelegate.h"
#include "engine/input/GxIMEDispatcher.h"

using namespace g2d;
using Log = std::vector<std::string>;

namespace {

// A delegate whose answers are set by the test; logs every call as "name:call".
class Field : public GxIMEDelegate {
public:
    // The two flags fix this field's canAttachWithIME and canDetachWithIME answers for its whole
    // life. The text pointer is stored as given, not copied, and getContentText hands it back, so
    // it must outlive the field; these tests pass string literals or null.
    Field(Log* log, std::string name, bool canAttach, bool canDetach, const char* text = nullptr)
        : log_(log), name_(std::move(name)), canAttach_(canAttach), canDetach_(canDetach), text_(text) {}

    // The comma operator logs the question first and then yields the fixed answer, so the log
    // records each consent question in the order the dispatcher asks it.
    bool canAttachWithIME() override { return note("canAttach"), canAttach_; }
    void didAttachWithIME() override { note("didAttach"); }
    bool canDetachWithIME() override { return note("canDetach"), canDetach_; }
    void didDetachWithIME() override { note("didDetach"); }
    // Only the first length bytes are logged, so "hey" with length 2 shows as "insert he". A call
    // with a null text would not get this far, since the forwarding test expects no entry for it.
    void insertText(const char* text, int length) override { note("insert " + std::string(text, length)); }
    void deleteBackward() override { note("delete"); }
    const char* getContentText() override { return note("content"), text_; }
    void keyboardWillShow(GxIMEKeyboardNotificationInfo&) override { note("willShow"); }
    void keyboardDidHide(GxIMEKeyboardNotificationInfo&) override { note("didHide"); }

    // A test sets this to act from inside a keyboard notification walk. It runs after the willShow
    // entry is logged, so the entry of the delegate that triggered it always comes first.
    std::function<void()> hook;  // run on willShow

private:
    // Every override ends up here. All fields of a test share one log, so the expected vectors
    // compare the order of calls across delegates, not only within one.
    void note(const std::string& what) {
        log_->push_back(name_ + ":" + what);
        if (what == "willShow" && hook) hook();
    }
    Log* log_;
    std::string name_;
    bool canAttach_, canDetach_;
    const char* text_;
};

// The default answers of the interface.
class Plain : public GxIMEDelegate {};

// One dispatcher is shared by every test, so each test has to end with nothing attached. The
// fields are locals, and the last check of AttachAndDetachNeedConsent shows that destroying them
// leaves no attachment.
GxIMEDispatcher* ime() { return GxIMEDispatcher::sharedDispatcher(); }

// Constructing a delegate registers it, yet the interface's default canAttach answer refuses.
// Nothing gets attached, and detaching a delegate that is not attached fails.
TEST(GxIMEDispatcher, TheDefaultDelegateNeverAttaches) {
    Plain plain;
    EXPECT_TRUE(ime()->hasDelegate(&plain));
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    EXPECT_FALSE(plain.detachWithIME());
}

// Each case starts with A attached and then asks B to attach. The dispatcher asks the attached
// delegate canDetach first and asks the newcomer canAttach only if that passed. The did-callbacks
// run only when both agree, detach before attach.
TEST(GxIMEDispatcher, AttachAndDetachNeedConsent) {
    struct Case {
        const char* what;
        bool aDetaches;      // the attached delegate's canDetach
        bool bAttaches;      // the newcomer's canAttach
        bool attached;       // the newcomer's attach answer
        Log calls;           // after A is attached
    };
    const Case cases[] = {
        {"A refuses to let go: B is not asked", false, true, false, {"A:canDetach"}},
        {"B refuses", true, false, false, {"A:canDetach", "B:canAttach"}},
        {"both agree", true, true, true, {"A:canDetach", "B:canAttach", "A:didDetach", "B:didAttach"}},
    };
    // Both fields are made fresh and destroyed at the end of each iteration while one of them is
    // attached. The next iteration's A must still attach, with no trace of the last one.
    for (const Case& c : cases) {
        Log log;
        Field a(&log, "A", true, c.aDetaches);
        Field b(&log, "B", c.bAttaches, true);
        ASSERT_TRUE(a.attachWithIME());
        EXPECT_EQ(log, (Log{"A:canAttach", "A:didAttach"}));
        log.clear();
        EXPECT_EQ(b.attachWithIME(), c.attached) << c.what;
        EXPECT_EQ(log, c.calls) << c.what;
        // When B is refused, for either reason, A must still be the attached delegate.
        EXPECT_EQ(ime()->getAttachedDelegate(), c.attached ? static_cast<GxIMEDelegate*>(&b) : &a) << c.what;
    }
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr) << "destroyed delegates leave no attachment";
}

// Attaching the delegate that is already attached is not skipped. It runs the full consent
// exchange with itself as both the old and the new delegate.
TEST(GxIMEDispatcher, ReattachingTheAttachedDelegateDetachesThenAttaches) {
    Log log;
    Field a(&log, "A", true, true);
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_EQ(log, (Log{"A:canDetach", "A:canAttach", "A:didDetach", "A:didAttach"}));
    EXPECT_EQ(ime()->getAttachedDelegate(), &a);
}

TEST(GxIMEDispatcher, Detaching) {
    Log log;
    Field stubborn(&log, "S", true, false);
    Field other(&log, "O", true, true);
    // Detaching fails when nothing is attached, and also, on the next check, when a different
    // delegate is attached.
    EXPECT_FALSE(other.detachWithIME()) << "not attached";
    ASSERT_TRUE(stubborn.attachWithIME());
    EXPECT_FALSE(other.detachWithIME()) << "another one is attached";
    EXPECT_FALSE(stubborn.detachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), &stubborn);
    log.clear();
    Field willing(&log, "W", true, true);
    // Removing the attached delegate drops the attachment silently: no canDetach and no didDetach,
    // as the empty log shows. The removed field also can no longer attach.
    ime()->removeDelegate(&stubborn);  // attachment cleared without callbacks
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(stubborn.attachWithIME()) << "no longer listed";
    ASSERT_TRUE(willing.attachWithIME());
    log.clear();
    EXPECT_TRUE(willing.detachWithIME());
    EXPECT_EQ(log, (Log{"W:canDetach", "W:didDetach"}));
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}

TEST(GxIMEDispatcher, DestroyingTheAttachedDelegateClearsItWithoutCallbacks) {
    Log log;
    Field other(&log, "O", true, true);
    // "other" stays registered and able to attach, so the empty log after the forwards shows that
    // nothing falls back to it.
    auto attached = std::make_unique<Field>(&log, "A", true, true);
    ASSERT_TRUE(attached->attachWithIME());
    log.clear();
    // Destruction clears the attachment without calling anyone. The insert and delete that follow
    // reach no delegate.
    attached.reset();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    ime()->dispatchInsertText("x", 1);
    ime()->dispatchDeleteBackward();
    EXPECT_TRUE(log.empty());
}

TEST(GxIMEDispatcher, ForwardingGoesToTheAttachedDelegateOnly) {
    Log log;
    // getContentText answers an empty string, never null, both here and when the attached delegate
    // answers null.
    EXPECT_STREQ(ime()->getContentText(), "") << "nothing attached";
    Field bystander(&log, "B", true, true, "bystander");
    Field silent(&log, "S", true, true, nullptr);
    ASSERT_TRUE(silent.attachWithIME());
    EXPECT_STREQ(ime()->getContentText(), "") << "an attached delegate answering null";
    Field a(&log, "A", true, true, "abc");
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    EXPECT_STREQ(ime()->getContentText(), "abc");
    struct Case {
        const char* text;
        int length;
        Log expected;
    };
    // A positive length forwards that many bytes to the attached delegate. Zero, a negative length
    // or a null text forwards nothing. The bystander, though registered, never appears in any
    // case.
    const Case cases[] = {
        {"hey", 3, {"A:insert hey"}}, {"hey", 2, {"A:insert he"}}, {"hey", 0, {}}, {"hey", -1, {}}, {nullptr, 3, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        ime()->dispatchInsertText(c.text, c.length);
        EXPECT_EQ(log, c.expected) << c.length;
    }
    log.clear();
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(log, (Log{"A:delete"}));
}

// Notifications reach every registered delegate, attached or not and whatever its consent answers,
// newest registered first: 3, 2, 1.
TEST(GxIMEDispatcher, KeyboardNotificationsReachEveryDelegateNewestFirst) {
    Log log;
    Field first(&log, "1", true, true);
    Field second(&log, "2", false, false);
    auto third = std::make_unique<Field>(&log, "3", true, true);
    ASSERT_TRUE(first.attachWithIME());
    log.clear();
    GxIMEKeyboardNotificationInfo info;
    ime()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (Log{"3:didHide", "2:didHide", "1:didHide"}));
    // A delegate destroyed by an earlier one during the walk is skipped.
    log.clear();
    // Fourth is newest, so its hook destroys third before the walk reaches it, and third is
    // skipped. Second's hook then finds the unique_ptr already empty and does nothing, giving 4,
    // 2, 1.
    second.hook = [&third] { third.reset(); };
    Field fourth(&log, "4", true, true);
    fourth.hook = [&third] { third.reset(); };
    ime()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (Log{"4:willShow", "2:willShow", "1:willShow"}));
}

}  // namespace
