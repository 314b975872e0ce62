// The menu layer: key events through the director's keyboard dispatcher, the navigation table
// and its highlight, and the keyboard registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/menu_nodes/GxMenuItem.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/InputMapping.h"
#include "game/services/ZelGxLayer.h"

namespace {

using Log = std::vector<std::string>;

// A menu item that appends "name:selected", "name:unselected" or "name:activated" to the shared
// log, so tests can check the order of highlight and activation.
class LoggedItem : public g2d::GxMenuItem {
public:
    LoggedItem(Log* log, std::string name) : log_(log), name_(std::move(name)) { initWithTarget(nullptr, nullptr); }
    void selected() override {
        log_->push_back(name_ + ":selected");
        // The base call keeps the item's own selected state, which isSelected reads in a later
        // test.
        GxMenuItem::selected();
    }
    void unselected() override {
        log_->push_back(name_ + ":unselected");
        GxMenuItem::unselected();
    }
    // Activation only logs and does not call the base method.
    void activate() override { log_->push_back(name_ + ":activated"); }

private:
    Log* log_;
    std::string name_;
};

// A menu layer whose back handler only logs "back", so tests can see when a back key reached it.
class BackLayer : public ZelGxLayer {
public:
    explicit BackLayer(Log* log) : log_(log) { init(); }
    void keyBackClicked() override { log_->push_back("back"); }

private:
    Log* log_;
};

class ZelGxLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = new g2d::GxKeyboardDispatcher();
        g2d::GxDirector::sharedDirector()->setKeyboardDispatcher(dispatcher);
        dispatcher->release();
        // Player 0's keyboard bindings go back to their defaults here and in TearDown, so a
        // setBinding in one test cannot change another.
        InputMapping::getInstance()->resetToDefaults(0, InputDeviceKind::Keyboard);
    }
    void TearDown() override {
        // Some tests leave the layer off stage or call onExit themselves, so onExit runs only when
        // the layer is still running.
        if (layer->isRunning()) layer->onExit();
        layer->release();
        for (LoggedItem* item : items) item->release();
        InputMapping::getInstance()->resetToDefaults(0, InputDeviceKind::Keyboard);
    }
    LoggedItem* item(const std::string& name) {
        items.push_back(new LoggedItem(&log, name));
        return items.back();
    }
    // The second argument tells a key press (true) from a key release (false).
    void press(int code) { dispatcher->dispatchKeyboardEvent(unsigned(code), true); }
    void release(int code) { dispatcher->dispatchKeyboardEvent(unsigned(code), false); }
    // Swapping the log out empties it, so each step sees only the events it caused.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
    g2d::GxKeyboardDispatcher* dispatcher = nullptr;
    // The layer is built with the fixture, before SetUp installs the dispatcher, and stays off
    // stage until a test calls onEnter.
    BackLayer* layer = new BackLayer(&log);
    std::vector<LoggedItem*> items;
};

TEST_F(ZelGxLayerTest, KeyEventsOnTwoLinkedItems) {
    layer->onEnter();
    LoggedItem* top = item("top");
    LoggedItem* bottom = item("bottom");
    // The neighbour slots go by index; the presses below show that index 1 is reached with Right,
    // 2 with Up and 3 with Down.
    layer->addNavigationItem(top, false, {nullptr, nullptr, nullptr, bottom});
    layer->addNavigationItem(bottom, false, {nullptr, nullptr, top, nullptr});
    EXPECT_EQ(take(), (Log{"top:selected"}));  // the first item is selected even with the flag false

    using namespace g2d;
    struct Step {
        int code;
        bool pressed;
        Log expected;
    };
    // Releases do nothing. Up from top and Left from bottom find no neighbour. Escape calls the
    // back handler even when items are present.
    const Step steps[] = {
        {kGxKeyDownArrow, false, {}},  // releases never act
        {kGxKeyA, false, {}},
        {kGxKeyEscape, false, {}},
        {kGxKeyUpArrow, true, {}},  // no neighbour above
        {kGxKeyDownArrow, true, {"top:unselected", "bottom:selected"}},
        {kGxKeyLeftArrow, true, {}},
        {kGxKeyA, true, {"bottom:activated"}},  // bound to C and D: C is tested first
        {kGxKeyEscape, true, {"back"}},
        {kGxKeyUpArrow, true, {"bottom:unselected", "top:selected"}},
        {kGxKeyReturn, true, {}},  // Start is not a menu key
        {kGxKeySpace, true, {}},   // nor is A
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        s.pressed ? press(s.code) : release(s.code);
        EXPECT_EQ(take(), s.expected);
    }
}

TEST_F(ZelGxLayerTest, WithoutItemsOnlyBackKeysAct) {
    layer->onEnter();
    // After button D is rebound to X, X calls the back handler as well. With no items, the arrows
    // and A do nothing.
    InputMapping::getInstance()->setBinding(0, InputDeviceKind::Keyboard, InputButton::D, g2d::kGxKeyX);
    struct Case {
        int code;
        Log expected;
    };
    const Case cases[] = {
        {g2d::kGxKeyUpArrow, {}},    {g2d::kGxKeyDownArrow, {}}, {g2d::kGxKeyLeftArrow, {}},
        {g2d::kGxKeyRightArrow, {}}, {g2d::kGxKeyA, {}},         {g2d::kGxKeyEscape, {"back"}},
        {g2d::kGxKeyX, {"back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        press(c.code);
        EXPECT_EQ(take(), c.expected);
    }
}

// The three items go in unlinked. Adding a selects it as the first item, and c's flag highlights c
// as well.
TEST_F(ZelGxLayerTest, RemovingTheSelectedItemSelectsTheLowestAddressWithoutHighlight) {
    layer->onEnter();
    LoggedItem* a = item("a");
    LoggedItem* b = item("b");
    LoggedItem* c = item("c");
    layer->addNavigationItem(a, false, {});
    layer->addNavigationItem(b, false, {});
    layer->addNavigationItem(c, true, {});  // highlighted too; a keeps its highlight
    EXPECT_EQ(take(), (Log{"a:selected", "c:selected"}));
    EXPECT_TRUE(a->isSelected());
    layer->removeNavigationItem(c);
    // std::min on pointers compares addresses, which matches the rule the layer uses, so the test
    // holds wherever the allocator puts a and b.
    g2d::GxMenuItem* lowest = std::min(a, b);
    EXPECT_EQ(layer->selectedNavigationItem(), lowest);
    EXPECT_TRUE(take().empty());  // nothing newly highlighted
    press(g2d::kGxKeyA);
    EXPECT_EQ(take(), (Log{std::string(lowest == a ? "a" : "b") + ":activated"}));
    layer->removeNavigationItem(a);
    layer->removeNavigationItem(b);
    EXPECT_EQ(layer->selectedNavigationItem(), nullptr);
    layer->removeNavigationItem(b);  // not in the table: nothing
}

// A move to an item that was never added highlights it but leaves the layer with no selection.
// Left and A then do nothing, and only a registered item can be selected again.
TEST_F(ZelGxLayerTest, MovingToAnUnregisteredNeighbourLeavesNoSelection) {
    layer->onEnter();
    LoggedItem* registered = item("registered");
    LoggedItem* stranger = item("stranger");
    layer->addNavigationItem(registered, false, {nullptr, stranger, nullptr, nullptr});
    take();
    press(g2d::kGxKeyRightArrow);
    EXPECT_EQ(take(), (Log{"registered:unselected", "stranger:selected"}));
    EXPECT_EQ(layer->selectedNavigationItem(), nullptr);
    for (int code : {g2d::kGxKeyLeftArrow, g2d::kGxKeyA}) press(code);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(layer->selectNavigationItem(stranger));
    EXPECT_TRUE(layer->selectNavigationItem(registered));
    press(g2d::kGxKeyA);
    EXPECT_EQ(take(), (Log{"registered:selected", "registered:activated"}));
}

// Enabling the keyboard while off stage only sets the flag. onEnter registers the layer even with
// the flag false, and enabling it on stage does not register it a second time. onExit clears the
// flag and stops key delivery.
TEST_F(ZelGxLayerTest, KeyboardRegistersOnceAndOnlyOnStage) {
    // Off stage only the flag changes.
    layer->setKeyboardEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    press(g2d::kGxKeyEscape);
    EXPECT_TRUE(take().empty());
    layer->setKeyboardEnabled(false);
    layer->onEnter();  // registers
    layer->setKeyboardEnabled(true);
    press(g2d::kGxKeyEscape);
    EXPECT_EQ(take(), (Log{"back"}));  // once, not twice
    layer->onExit();
    EXPECT_FALSE(layer->isKeyboardEnabled());
    press(g2d::kGxKeyEscape);
    EXPECT_TRUE(take().empty());
}

// The layer reads the binding on each key press, so Up moves the highlight on W at once and no
// longer on the arrow key.
TEST_F(ZelGxLayerTest, RebindingUpTakesEffectAtOnce) {
    layer->onEnter();
    LoggedItem* top = item("top");
    LoggedItem* bottom = item("bottom");
    layer->addNavigationItem(bottom, true, {nullptr, nullptr, top, nullptr});
    layer->addNavigationItem(top, false, {nullptr, nullptr, nullptr, bottom});
    take();
    InputMapping::getInstance()->setBinding(0, InputDeviceKind::Keyboard, InputButton::Up, g2d::kGxKeyW);
    press(g2d::kGxKeyUpArrow);
    EXPECT_TRUE(take().empty());
    press(g2d::kGxKeyW);
    EXPECT_EQ(take(), (Log{"bottom:unselected", "top:selected"}));
}

}  // namespace
