// Menu items without GL: the base item's activation, the label item's zoom and disabled colour
// (over a stand-in label node), the sprite item's image visibility and the toggle.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/menu_nodes/GxMenuItemLabel.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/menu_nodes/GxMenuItemToggle.h"
#include "tests/engine/menu_nodes/MenuTestSupport.h"

namespace {

using g2d::GxMenuItem;
using g2d::gxColor3B;
using menutest::Log;
using menutest::Target;

// A label as the label items need it: a coloured node with a text, 40 x 10.
class StandInLabel : public g2d::GxNodeRGBA, public g2d::GxLabelProtocol {
public:
    // init, then a 40 x 10 size, then autorelease. A test can pass new StandInLabel() straight to
    // create without a release of its own.
    StandInLabel()
    {
        init();
        setContentSize(g2d::GxSize(40, 10));
        autorelease();
    }
    void setString(const char* text) override
    {
        text_ = text;
        // Width is 10 per character and height stays 10, so "twelve chars", at 12 characters,
        // gives 120 x 10.
        setContentSize(g2d::GxSize(10.0f * text_.size(), 10));
    }
    const char* getString() override { return text_.c_str(); }

private:
    std::string text_;
};

bool sameColor(const gxColor3B& a, const gxColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

class MenuItemTest : public menutest::MenuTest {
protected:
    // Undoes each run in turn: stops the node, clears its actions and schedules, then gives back
    // the reference run took.
    void TearDown() override
    {
        for (g2d::GxNode* n : running) {
            n->onExit();
            n->cleanup();
            n->release();
        }
        MenuTest::TearDown();
    }
    // Runs the node as if in the running scene, so that its actions step with the frames.
    template <class T>
    T* run(T* node)
    {
        // The retain keeps the node beyond its autorelease until TearDown, which also undoes the
        // onEnter.
        node->retain();
        node->onEnter();
        running.push_back(node);
        return node;
    }
    Target target;
    std::vector<g2d::GxNode*> running;
};

TEST_F(MenuItemTest, ActivationCallsTheSelectorOnlyWhenEnabledWithBoth)
{
    // The target's count before any item exists. Every item built below must leave it unchanged.
    const unsigned int references = target.retainCount();
    struct Case {
        const char* what;
        bool withTarget, withSelector, enabled;
        size_t calls;
    };
    // Only the first case calls the selector. A missing target, a missing selector or a disabled
    // item each skip the call without error.
    const Case cases[] = {
        {"enabled with target and selector", true, true, true, 1},
        {"disabled", true, true, false, 0},
        {"no selector", true, false, true, 0},
        {"no target", false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target.senders.clear();
        GxMenuItem* item = GxMenuItem::create(c.withTarget ? &target : nullptr,
                                              c.withSelector ? menu_selector(Target::hit) : nullptr);
        EXPECT_EQ(target.retainCount(), references) << "the target is never retained";
        item->setEnabled(c.enabled);
        item->activate();
        ASSERT_EQ(target.senders.size(), c.calls);
        if (c.calls) {
            // The selector receives the item itself as its sender.
            EXPECT_EQ(target.senders[0], item);
        }
    }
    // rect: position less anchor times size, unscaled.
    GxMenuItem* item = GxMenuItem::create();
    item->setContentSize(g2d::GxSize(40, 20));
    item->setPosition(g2d::GxPoint(100, 50));
    item->setScale(3.0f);
    // Origin is position less anchor times content size, and scale is not applied. With the
    // default anchor 0.5: 100 − 0.5 × 40 = 80 and 50 − 0.5 × 20 = 40, and the width stays 40
    // despite scale 3.
    const g2d::GxRect r = item->rect();
    EXPECT_EQ(r.origin.x, 80.0f);
    EXPECT_EQ(r.origin.y, 40.0f);
    EXPECT_EQ(r.size.width, 40.0f);
}

TEST_F(MenuItemTest, LabelItemZoomsFromItsRestingScale)
{
    struct Case {
        const char* what;
        float between;  // seconds between the two selects
        float want;     // final scale over the first resting scale
    };
    // Resting scale 2, and each select zooms to 1.2 times the resting scale. After 0.05 s the
    // first zoom is still running, so the second select zooms from 2 again: 2.4, which is 2 × 1.2.
    // After 0.2 s it has finished, and 2.4 becomes the new resting scale: 2.88, which is 2 × 1.44.
    const Case cases[] = {
        {"selected twice within 0.1 s", 0.05f, 1.2f},
        {"selected again after a finished zoom", 0.2f, 1.44f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* item = run(g2d::GxMenuItemLabel::create(new StandInLabel()));
        item->setScale(2.0f);
        item->selected();
        frame(0.0f);
        frame(c.between);
        item->selected();
        frame(0.0f);
        frame(0.15f);
        EXPECT_FLOAT_EQ(item->getScale(), 2.0f * c.want);
        EXPECT_TRUE(item->isSelected());
    }
    // Unselected goes back to the resting scale.
    auto* item = run(g2d::GxMenuItemLabel::create(new StandInLabel()));
    item->selected();
    frame(0.0f), frame(0.15f);
    item->unselected();
    frame(0.0f), frame(0.15f);
    // unselected returns from the zoomed 1.2 to the resting 1.0 and clears the flag.
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuItemTest, LabelItemSnapsBackBeforeTheSelectorRuns)
{
    auto* item = run(g2d::GxMenuItemLabel::create(new StandInLabel(), &target, menu_selector(Target::hit)));
    float seen = 0.0f;
    target.onHit = [&](g2d::GxObject* sender) { seen = static_cast<g2d::GxNode*>(sender)->getScale(); };
    item->selected();
    frame(0.0f), frame(0.05f);
    ASSERT_GT(item->getScale(), 1.0f);
    item->activate();
    // activate stops the zoom and restores the resting scale before calling the selector, so the
    // selector sees 1.0 and no action remains.
    EXPECT_EQ(seen, 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    // While disabled nothing at all happens, not even the selected flag.
    item->unselected();
    frame(0.0f), frame(0.15f);
    item->setEnabled(false);
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(MenuItemTest, LabelItemRestoresTheColourItHadWhenDisabled)
{
    auto* label = new StandInLabel();
    auto* item = g2d::GxMenuItemLabel::create(label);
    // The default disabled colour, before any is set.
    EXPECT_TRUE(sameColor(item->getDisabledColor(), {126, 126, 126}));
    label->setColor({10, 20, 30});
    // Disabling saves the label's current colour (10, 20, 30) as a backup and paints the disabled
    // colour over it.
    item->setEnabled(false);
    EXPECT_TRUE(sameColor(label->getColor(), {126, 126, 126}));
    label->setColor({200, 0, 0});  // recoloured while disabled
    item->setDisabledColor({1, 2, 3});
    EXPECT_TRUE(sameColor(label->getColor(), {200, 0, 0})) << "a new disabled colour waits";
    // Enabling restores the backup saved when the item was disabled, not the (200, 0, 0) set while
    // disabled.
    item->setEnabled(true);
    EXPECT_TRUE(sameColor(label->getColor(), {10, 20, 30}));
    item->setEnabled(false);
    // The next change to disabled paints the new colour (1, 2, 3).
    EXPECT_TRUE(sameColor(label->getColor(), {1, 2, 3}));
    item->setEnabled(false);  // no change: the backup is kept
    item->setEnabled(true);
    EXPECT_TRUE(sameColor(label->getColor(), {10, 20, 30}));
}

TEST_F(MenuItemTest, LabelItemTakesItsLabelsSize)
{
    auto* label = new StandInLabel();
    auto* item = g2d::GxMenuItemLabel::create(label);
    EXPECT_EQ(item->getContentSize().width, 40.0f);
    // The item moves its label's anchor to x 0.
    EXPECT_EQ(label->getAnchorPoint().x, 0.0f);
    item->setString("twelve chars");
    // setString goes to the label, and the item takes the label's new size: 12 characters × 10 =
    // 120.
    EXPECT_EQ(item->getContentSize().width, 120.0f);
    auto* other = new StandInLabel();
    item->setLabel(other);
    // Replacing the label removes the old one from the item, leaving one child.
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 1u);
    item->setLabel(other);  // the current label again: still one child
    EXPECT_EQ(item->getChildrenCount(), 1u);
    EXPECT_EQ(other->getParent(), item);
}

// --- Sprite item ------------------------------------------------------------------------------

TEST_F(MenuItemTest, SpriteItemImageVisibility)
{
    enum Op { Enabled, Disabled, Selected, Unselected };
    struct Case {
        const char* what;
        bool selected, disabled;  // which images exist besides the normal one
        Op op;
        const char* want;  // normal, selected, disabled: 1 shown, 0 hidden, - absent
    };
    const Case cases[] = {
        {"enabled", true, true, Enabled, "100"},
        {"disabled with a disabled image", true, true, Disabled, "001"},
        {"disabled without a disabled image", true, false, Disabled, "10-"},
        {"selected with a selected image", true, true, Selected, "010"},
        {"selected without a selected image", false, true, Selected, "1-0"},
        {"unselected", true, true, Unselected, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g2d::GxNode* normal = g2d::GxNode::create();
        normal->setContentSize(g2d::GxSize(30, 12));
        g2d::GxNode* selected = c.selected ? g2d::GxNode::create() : nullptr;
        g2d::GxNode* disabled = c.disabled ? g2d::GxNode::create() : nullptr;
        auto* item = g2d::GxMenuItemSprite::create(normal, selected, disabled, &target, menu_selector(Target::hit));
        // Every image is made visible first, so the check reads what the call under test hid or
        // showed, not what create left.
        for (g2d::GxNode* n : {normal, selected, disabled})
            if (n)
                n->setVisible(true);
        if (c.op == Enabled)
            item->refreshImageVisibility();
        if (c.op == Disabled)
            item->setEnabled(false);
        if (c.op == Selected)
            item->selected();
        if (c.op == Unselected)
            item->selected(), item->unselected();
        std::string got;
        for (g2d::GxNode* n : {normal, selected, disabled})
            got += n ? (n->isVisible() ? '1' : '0') : '-';
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(item->getContentSize().width, 30.0f);
        // Tag 1 holds the normal image and tag 2 the selected image, or null when there is none.
        EXPECT_EQ(item->getChildByTag(1), normal);
        EXPECT_EQ(item->getChildByTag(2), selected);
    }
}

TEST_F(MenuItemTest, SpriteItemSetters)
{
    g2d::GxNode* normal = g2d::GxNode::create();
    normal->setContentSize(g2d::GxSize(30, 12));
    g2d::GxNode* selected = g2d::GxNode::create();
    auto* item = g2d::GxMenuItemSprite::create(normal, selected, nullptr);
    item->setSelectedImage(normal);
    EXPECT_EQ(item->getSelectedImage(), selected) << "the normal image as selected image does nothing";
    EXPECT_EQ(item->getChildrenCount(), 2u);
    item->setSelectedImage(selected);
    EXPECT_EQ(item->getChildrenCount(), 2u) << "the same image again is not added twice";
    // A null normal image keeps the last size, 30, instead of resetting it.
    item->setNormalImage(nullptr);
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getContentSize().width, 30.0f) << "null keeps the size";
    g2d::GxNode* bigger = g2d::GxNode::create();
    bigger->setContentSize(g2d::GxSize(50, 20));
    item->setNormalImage(bigger);
    EXPECT_EQ(item->getContentSize().width, 50.0f);
    // A new normal image sets the item's size, 50, and gets its anchor x set to 0.
    EXPECT_EQ(bigger->getAnchorPoint().x, 0.0f);
}

// --- Toggle ---------------------------------------------------------------------------------

class ToggleTest : public MenuItemTest {
protected:
    void SetUp() override
    {
        MenuItemTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            // Sub-items of 20 x 10, 30 x 20 and 40 x 30. Each gets the same target, which the
            // first toggle test shows is never called through them.
            subs[i] = new menutest::LoggedItem(&log, "sub" + std::to_string(i), 20.0f + 10 * i, 10.0f + 10 * i);
            subs[i]->setTarget(&target, menu_selector(Target::hit));
        }
        // The toggle starts at index 0, showing sub0.
        toggle = g2d::GxMenuItemToggle::createWithTarget(&target, menu_selector(Target::hit), subs[0], subs[1],
                                                         subs[2], nullptr);
    }
    Log log;
    menutest::LoggedItem* subs[3] = {};
    g2d::GxMenuItemToggle* toggle = nullptr;
};

TEST_F(ToggleTest, ActivationAdvancesBeforeTheSelector)
{
    toggle->setSelectedIndex(2);
    unsigned int seen = 99;
    target.onHit = [&](g2d::GxObject*) { seen = toggle->getSelectedIndex(); };
    // activate first advances the index, wrapping 2 to 0 across three items, and then calls the
    // toggle's own target, so the selector sees 0.
    toggle->activate();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(target.senders, std::vector<g2d::GxObject*>{toggle}) << "the sub-items' targets are not called";
    EXPECT_EQ(toggle->getSelectedItem(), subs[0]);
    EXPECT_EQ(toggle->getChildrenCount(), 1u);

    target.senders.clear();
    toggle->setEnabled(false);
    // Disabled, activate neither advances the index nor calls the target.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_TRUE(target.senders.empty());
}

TEST_F(ToggleTest, EnablingReachesEverySubItem)
{
    // The toggle passes its enabled state to every sub-item, not only the shown one.
    toggle->setEnabled(false);
    for (auto* s : subs)
        EXPECT_FALSE(s->isEnabled());
    toggle->setEnabled(true);
    for (auto* s : subs)
        EXPECT_TRUE(s->isEnabled());
}

TEST_F(ToggleTest, TheShownSubItemIsCentredAndSized)
{
    EXPECT_EQ(toggle->getChildByTag(g2d::kGxCurrentItemTag), subs[0]);
    EXPECT_EQ(toggle->getContentSize().width, 20.0f);
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getChildByTag(g2d::kGxCurrentItemTag), subs[2]);
    EXPECT_EQ(subs[0]->getParent(), nullptr);
    // The toggle takes the shown sub-item's size, 40 x 30.
    EXPECT_EQ(toggle->getContentSize().width, 40.0f);
    EXPECT_EQ(toggle->getContentSize().height, 30.0f);
    // The shown sub-item is centred: 40 / 2 = 20 and 30 / 2 = 15.
    EXPECT_EQ(subs[2]->getPosition().x, 20.0f);
    EXPECT_EQ(subs[2]->getPosition().y, 15.0f);
    toggle->selected();
    toggle->unselected();
    // selected and unselected reach only the shown sub-item.
    EXPECT_EQ(log, (Log{"sub2:selected", "sub2:unselected"}));
    // An index that names no sub-item shows nothing and touches none.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    EXPECT_EQ(toggle->getChildrenCount(), 0u);
    toggle->selected();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ToggleTest, AnEmptyToggleCallsOnlyItsTarget)
{
    auto* empty = g2d::GxMenuItemToggle::create();
    empty->setTarget(&target, menu_selector(Target::hit));
    // An empty toggle reports the largest 32-bit unsigned value, which names no sub-item.
    // Activating leaves it there but still calls the target.
    EXPECT_EQ(empty->getSelectedIndex(), 0xFFFFFFFFu);
    empty->activate();
    EXPECT_EQ(empty->getSelectedIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(target.senders.size(), 1u);
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
    // With one sub-item, the next activation wraps to index 0 and shows sub1.
    empty->addSubItem(subs[1]);
    empty->activate();  // (0xFFFFFFFF + 1) mod 1
    EXPECT_EQ(empty->getSelectedIndex(), 0u);
    EXPECT_EQ(empty->getSelectedItem(), subs[1]);
}

}  // namespace
