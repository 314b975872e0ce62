// The menu through the real touch dispatcher: which touches it claims, the order of selected,
// unselected and activate calls over whole touches, leaving the scene and removing items while
// a touch is tracked, and the column, row and grid layouts.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxInteger.h"
#include "engine/input/GxTargetedTouchHandler.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemToggle.h"
#include "engine/scene/GxLayer.h"
#include "engine/scene/GxScene.h"
#include "tests/engine/input/TouchTestSupport.h"
#include "tests/engine/menu_nodes/MenuTestSupport.h"

namespace {

using g2d::GxMenu;
using g2d::GxPoint;
using menutest::LoggedItem;
using menutest::Log;

// A scene > holder layer > menu of items A (above the centre) and B (below it), running, with a
// pad registered below the menu's priority that logs what the menu leaves to it. The menu's
// origin is the window centre (240, 160); each item is 100 x 40 around its position.
class MenuTouchTest : public menutest::MenuTest {
public:
    // Order matters here. The base SetUp installs the dispatcher that the pad is added to. The
    // scene is retained so it survives drains until TearDown releases it. onEnter runs last, once
    // the menu is in the tree. The pad claims ids 1 and 2 and swallows them, so it logs exactly
    // the touches the menu refuses.
    void SetUp() override
    {
        MenuTest::SetUp();
        a = new LoggedItem(&log, "A");
        b = new LoggedItem(&log, "B");
        menu = GxMenu::create(a, b, nullptr);
        a->setPosition(GxPoint(0, 50));
        b->setPosition(GxPoint(0, -50));
        scene = g2d::GxScene::create();
        scene->retain();
        holder = g2d::GxLayer::create();
        scene->addChild(holder);
        holder->addChild(menu);
        pad = new touchtest::Pad(&log, "pad");
        pad->claims = {1, 2};
        dispatcher->addTargetedDelegate(pad, 0, true);
        // The dispatcher keeps the pad alive after this release, since the pad still logs touches
        // later in every test.
        pad->release();
        scene->onEnter();
    }
    void TearDown() override
    {
        // onExit is called only while the scene runs, since a test may leave it exited. cleanup
        // and release then drop the retain taken in SetUp.
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        scene->release();
        MenuTest::TearDown();
    }
    enum Phase { Began, Moved, Ended, Cancelled };
    // Moves the touch with this id to the window point, wraps just that touch in a set and feeds
    // the set to the dispatcher as one phase. The set is released after the call.
    void send(Phase phase, float x, float y, int id = 1)
    {
        // Locations are taken as GL points unchanged, so with the menu at (240, 160) the point
        // (240, 210) is A's centre at menu position (0, 50). A spans y 190..230 and B spans y
        // 90..130.
        touches[id]->setTouchInfo(id, x, y);
        g2d::GxSet* set = touches.set({id});
        switch (phase) {
        case Began: dispatcher->touchesBegan(set, nullptr); break;
        case Moved: dispatcher->touchesMoved(set, nullptr); break;
        case Ended: dispatcher->touchesEnded(set, nullptr); break;
        case Cancelled: dispatcher->touchesCancelled(set, nullptr); break;
        }
        set->release();
    }
    // Window points on A and B, and one on no item.
    static constexpr float kX = 240, kOnA = 210, kOnB = 110, kOff = 10;

    Log log;
    touchtest::Touches touches{2};
    LoggedItem* a = nullptr;
    LoggedItem* b = nullptr;
    GxMenu* menu = nullptr;
    g2d::GxScene* scene = nullptr;
    g2d::GxLayer* holder = nullptr;
    touchtest::Pad* pad = nullptr;
};

// Passing means the pad logged both phases. The menu refused the touch at began, so it never
// entered tracking and A was never selected.
TEST_F(MenuTouchTest, TouchesTheMenuMustNotClaimReachTheNextHandler)
{
    struct Case {
        const char* what;
        std::function<void(MenuTouchTest*)> prepare;
        float x, y;
    };
    const Case cases[] = {
        {"on no item", nullptr, kX, kOff},
        {"menu disabled", [](MenuTouchTest* t) { t->menu->setEnabled(false); }, kX, kOnA},
        {"menu invisible", [](MenuTouchTest* t) { t->menu->setVisible(false); }, kX, kOnA},
        {"an ancestor invisible", [](MenuTouchTest* t) { t->holder->setVisible(false); }, kX, kOnA},
        {"the root invisible", [](MenuTouchTest* t) { t->scene->setVisible(false); }, kX, kOnA},
        {"item disabled", [](MenuTouchTest* t) { t->a->setEnabled(false); }, kX, kOnA},
        {"item invisible", [](MenuTouchTest* t) { t->a->setVisible(false); }, kX, kOnA},
        {"just outside the item's right edge", nullptr, 290.01f, kOnA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Every flag is reset before each case, since the previous case's prepare would otherwise
        // carry over into this one.
        menu->setEnabled(true), menu->setVisible(true), holder->setVisible(true), scene->setVisible(true);
        a->setEnabled(true), a->setVisible(true);
        if (c.prepare)
            c.prepare(this);
        send(Began, c.x, c.y);
        send(Ended, c.x, c.y);
        EXPECT_EQ(log, (Log{"pad:began 1", "pad:ended 1"}));
        EXPECT_EQ(menu->getState(), g2d::kGxMenuStateWaiting);
        EXPECT_FALSE(a->isSelected());
    }
}

TEST_F(MenuTouchTest, EdgesHitAndTheEarlierOfTwoOverlappingItemsWins)
{
    // A spans x 190..290 and y 190..230 in the window.
    const GxPoint corners[] = {{190, 190}, {290, 230}, {190, 230}, {290, 190}};
    // Points exactly on A's bounds still hit, so the hit test is inclusive on all four edges.
    for (const GxPoint& p : corners) {
        log.clear();
        send(Began, p.x, p.y);
        send(Ended, p.x, p.y);
        EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:activated"})) << p.x << ", " << p.y;
    }
    // B moved over A, drawn above it (later child): A still gets the touch.
    b->setPosition(GxPoint(10, 50));
    log.clear();
    // The point (250, 210) is inside both A (x 190..290) and the moved B (window x 200..300). A,
    // added first, takes it.
    send(Began, 250, kOnA);
    send(Ended, 250, kOnA);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:activated"}));
}

TEST_F(MenuTouchTest, ScaleOfTheItemCountsInTheHitTest)
{
    a->setScale(2.0f);  // 200 x 80 around (240, 210)
    // The point (335, 245) lies inside the scaled bounds, x 140..340 and y 170..250, but outside
    // the unscaled x 190..290 and y 190..230. So it hits only because scale is applied.
    send(Began, 335, 245);
    send(Ended, 335, 245);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "A:activated"}));
}

TEST_F(MenuTouchTest, ASecondTouchWhileOneIsTrackedIsRefused)
{
    // While touch 1 is tracked on A, touch 2 goes to the pad even though it lands on B. A
    // activates only when touch 1 ends.
    send(Began, kX, kOnA, 1);
    send(Began, kX, kOnB, 2);
    send(Ended, kX, kOnB, 2);
    send(Ended, kX, kOnA, 1);
    EXPECT_EQ(log, (Log{"A:selected", "pad:began 2", "pad:ended 2", "A:unselected", "A:activated"}));
}

TEST_F(MenuTouchTest, SequencesOfOneTouch)
{
    struct Step {
        Phase phase;
        float y;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Log want;
    };
    // Moving from one item to another unselects the old item before selecting the new one. Ending
    // off every item, or cancelling, unselects without activating.
    const Case cases[] = {
        {"began on A, moved onto B, ended",
         {{Began, kOnA}, {Moved, kOnA}, {Moved, kOnB}, {Ended, kOnB}},
         {"A:selected", "A:unselected", "B:selected", "B:unselected", "B:activated"}},
        {"moved off every item, then ended", {{Began, kOnA}, {Moved, kOff}, {Ended, kOff}},
         {"A:selected", "A:unselected"}},
        {"moved off and back on", {{Began, kOnA}, {Moved, kOff}, {Moved, kOnA}, {Ended, kOnA}},
         {"A:selected", "A:unselected", "A:selected", "A:unselected", "A:activated"}},
        {"cancelled", {{Began, kOnA}, {Cancelled, kOnA}}, {"A:selected", "A:unselected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // x stays at the window centre; only y changes between A (210), B (110) and no item (10).
        for (const Step& s : c.steps)
            send(s.phase, kX, s.y);
        EXPECT_EQ(log, c.want);
        EXPECT_EQ(menu->getState(), g2d::kGxMenuStateWaiting);
    }
}

TEST_F(MenuTouchTest, LeavingTheSceneWhileTrackingUnselectsAndTheNextTouchIsClaimed)
{
    send(Began, kX, kOnA);
    EXPECT_EQ(menu->getState(), g2d::kGxMenuStateTrackingTouch);
    // Touch 1 never ends, so exiting must unselect A and drop the tracking at once.
    scene->onExit();
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
    EXPECT_EQ(menu->getState(), g2d::kGxMenuStateWaiting);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    scene->onEnter();
    log.clear();
    // The menu claims a fresh id 2, so it no longer waits for touch 1 to end.
    send(Began, kX, kOnB, 2);
    send(Ended, kX, kOnB, 2);
    EXPECT_EQ(log, (Log{"B:selected", "B:unselected", "B:activated"}));
}

TEST_F(MenuTouchTest, TheTrackedItemRemovedActivatesNothing)
{
    const std::pair<const char*, std::function<void(MenuTouchTest*)>> removals[] = {
        {"removeChild", [](MenuTouchTest* t) { t->menu->removeChild(t->a, true); }},
        {"removeChildByTag", [](MenuTouchTest* t) { t->a->setTag(7), t->menu->removeChildByTag(7); }},
        // Does not pass through removeChild: the menu must still forget the item, which is gone.
        {"removeAllChildren", [](MenuTouchTest* t) { t->menu->removeAllChildren(); }},
    };
    // The menu is emptied first, so each round's menu holds only the A made for that round.
    menu->removeAllChildren();
    for (const auto& r : removals) {
        SCOPED_TRACE(r.first);
        log.clear();
        // A new A is made every round because the previous one was destroyed by its removal and
        // the drain. Rebinding a lets the lambdas remove the current item.
        a = new LoggedItem(&log, "A");
        a->setPosition(GxPoint(0, 50));
        menu->addChild(a);
        send(Began, kX, kOnA);
        r.second(this);
        drain();  // the removed item is destroyed here
        // y 211 is still inside A's former bounds (190..230). A menu that still held the item
        // would select or activate it again, yet the only entry allowed is the first selection,
        // not even an unselect.
        send(Moved, kX, kOnA + 1);
        send(Ended, kX, kOnA + 1);
        EXPECT_EQ(log, (Log{"A:selected"}));
        EXPECT_EQ(menu->getState(), g2d::kGxMenuStateWaiting);
    }
}

// A selector that takes its own item out of the menu, or the menu's layer out of the scene,
// drops the last references while the item and the menu are still in use: both must last to
// the end of the activation, whether a touch ends on the item or activate is called directly
// (as keyboard navigation does). A read of a freed object fails the sanitizer run.
TEST_F(MenuTouchTest, ASelectorMayRemoveItsOwnItemOrTheLayerOfItsMenu)
{
    scene->removeChild(holder, true);  // the fixture's menu out of the way
    // One target serves all eight rounds; its senders and onHit are reset in each round.
    menutest::Target target;
    for (bool toggle : {false, true}) {
        for (bool touch : {false, true}) {
            for (bool wholeLayer : {false, true}) {
                SCOPED_TRACE(std::string(toggle ? "toggle" : "plain item") + (touch ? ", touch" : ", activate") +
                             (wholeLayer ? ", layer removed" : ", item removed"));
                // The Recording wrappers log the destruction of the item and the layer into events
                // under their given names.
                vytest::EventLog events;
                g2d::GxMenuItem* item;
                if (toggle) {
                    g2d::GxMenuItem* shown = g2d::GxMenuItem::create();
                    shown->setContentSize(g2d::GxSize(100, 40));
                    // The toggle shows a plain 100 x 40 item, so a touch at A's point lands on it,
                    // as it does on the plain item.
                    auto* t = new vytest::Recording<g2d::GxMenuItemToggle>(&events, "item");
                    t->initWithItem(shown);
                    item = t;
                } else {
                    item = new vytest::Recording<g2d::GxMenuItem>(&events, "item");
                    item->initWithTarget(nullptr, nullptr);
                    item->setContentSize(g2d::GxSize(100, 40));
                }
                item->setTarget(&target, menu_selector(menutest::Target::hit));
                item->setPosition(GxPoint(0, 50));
                GxMenu* m = GxMenu::create(item, nullptr);
                // The menu now holds the item, so the reference from new is dropped; the layer's
                // reference is dropped the same way below.
                item->release();
                auto* layer = new vytest::Recording<g2d::GxLayer>(&events, "layer");
                layer->init();
                layer->addChild(m);
                scene->addChild(layer);
                layer->release();
                target.senders.clear();
                // This runs inside the selector. It removes, with cleanup, either the sending item
                // or the whole layer, dropping the last tree reference while the activation is
                // still under way.
                target.onHit = [&](g2d::GxObject* sender) {
                    g2d::GxNode* gone = wholeLayer ? layer : static_cast<g2d::GxNode*>(sender);
                    gone->removeFromParentAndCleanup(true);
                };
                drain();  // from here only the scene's tree and the dispatcher hold them

                // (240, 210) is the item's centre, at (0, 50) in a menu centred in the window.
                if (touch) {
                    send(Began, kX, kOnA);
                    send(Ended, kX, kOnA);
                } else {
                    // This path activates the item without any touch.
                    item->activate();
                }
                EXPECT_EQ(target.senders, std::vector<g2d::GxObject*>{item});
                // The layer holding the menu is destroyed before the item, and each is destroyed
                // exactly once.
                if (wholeLayer) {
                    EXPECT_EQ(events.texts(), std::vector<std::string>({"layer.destroyed", "item.destroyed"}));
                } else {
                    EXPECT_EQ(events.texts(), std::vector<std::string>({"item.destroyed"}));
                    // Only the item is gone: the menu is back to waiting with no children. Its
                    // layer is removed here so no menu from this round stays in the scene.
                    EXPECT_EQ(m->getState(), g2d::kGxMenuStateWaiting);
                    EXPECT_EQ(m->getChildrenCount(), 0u);
                    scene->removeChild(layer, true);
                }
                // The menu is gone from the dispatcher too: the next touch is the pad's.
                log.clear();
                send(Began, kX, kOnA);
                send(Ended, kX, kOnA);
                EXPECT_EQ(log, (Log{"pad:began 1", "pad:ended 1"}));
                // onHit is cleared because the lambda captures this round's locals by reference
                // and must not run after they go out of scope.
                target.onHit = nullptr;
            }
        }
    }
}

TEST_F(MenuTouchTest, AMenuWithoutItemsRefusesEveryTouch)
{
    GxMenu* empty = GxMenu::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_TRUE(empty->isEnabled());
    holder->removeChild(menu, true);
    holder->addChild(empty);
    // These are A's and B's places, a point off both, and the menu's own origin. All of them reach
    // the pad, because a menu with no items claims nothing.
    const float ys[] = {kOnA, kOnB, kOff, 160};
    for (float y : ys) {
        send(Began, kX, y);
        send(Ended, kX, y);
    }
    EXPECT_EQ(log, (Log{"pad:began 1", "pad:ended 1", "pad:began 1", "pad:ended 1", "pad:began 1", "pad:ended 1",
                        "pad:began 1", "pad:ended 1"}));
}

TEST_F(MenuTouchTest, RegisteredTargetedAtMinus128AndSwallowing)
{
    // The menu's registration is looked up in the dispatcher by its delegate and must be a
    // targeted handler.
    auto* handler = dynamic_cast<g2d::GxTargetedTouchHandler*>(dispatcher->findHandler(menu));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), -128);
    EXPECT_TRUE(handler->isSwallowsTouches());
    // Changing the handler's priority moves the registration to 5 but leaves the menu's own
    // reported touch priority at -128.
    menu->setTouchHandlerPriority(5);
    EXPECT_EQ(handler->getPriority(), 5);
    EXPECT_EQ(menu->getTouchPriority(), -128);
    // The menu is centred in the window with its items at the z orders of their places.
    EXPECT_EQ(menu->getPosition().x, 240.0f);
    EXPECT_EQ(menu->getPosition().y, 160.0f);
    EXPECT_EQ(menu->getContentSize().width, 480.0f);
    // Z orders follow the order in which the items were given to create: A gets 0 and B gets 1.
    EXPECT_EQ(a->getZOrder(), 0);
    EXPECT_EQ(b->getZOrder(), 1);
}

// --- Layout ---------------------------------------------------------------------------------

class MenuLayoutTest : public menutest::MenuTest {
protected:
    // A menu of plain nodes of the given sizes (and vertical scales).
    GxMenu* menuOf(const std::vector<g2d::GxSize>& sizes, const std::vector<float>& scaleY = {})
    {
        GxMenu* menu = GxMenu::create();
        for (size_t i = 0; i < sizes.size(); ++i) {
            g2d::GxNode* n = g2d::GxNode::create();
            n->setContentSize(sizes[i]);
            // scaleY may be shorter than sizes; the remaining nodes keep their default scale.
            if (i < scaleY.size())
                n->setScaleY(scaleY[i]);
            menu->addChild(n);
        }
        return menu;
    }
    static std::vector<GxPoint> positions(GxMenu* menu)
    {
        std::vector<GxPoint> out;
        // Positions are read in child order, which matches the order of sizes.
        for (uint32_t i = 0; i < menu->getChildren()->count(); ++i)
            out.push_back(static_cast<g2d::GxNode*>(menu->getChildren()->objectAtIndex(i))->getPosition());
        return out;
    }
    static g2d::GxArray* counts(std::initializer_list<int> values)
    {
        // Builds the array of GxInteger row or column counts that the WithArray variants take.
        g2d::GxArray* a = g2d::GxArray::create();
        for (int v : values)
            a->addObject(g2d::GxInteger::create(v));
        return a;
    }
};

TEST_F(MenuLayoutTest, LayoutsPlaceTheChildren)
{
    using Sizes = std::vector<g2d::GxSize>;
    struct Case {
        const char* what;
        Sizes sizes;
        std::vector<float> scaleY;
        std::function<void(GxMenu*)> align;
        std::vector<GxPoint> want;
    };
    // Vertical: three 20-high children with the default gap of 5 span 70, so their centres sit at
    // 35 - 10 = 25, 0 and -25. With scale Y 2 the middle child counts as 40 high, the span becomes
    // 90 and the outer centres move to 35. Horizontal: widths 40 and 60 plus a gap of 5 span 105,
    // so the centres are -52.5 + 20 = -32.5 and -32.5 + 20 + 5 + 30 = 22.5.
    const Case cases[] = {
        {"vertical, default gap", Sizes(3, {10, 20}), {}, [](GxMenu* m) { m->alignItemsVertically(); },
         {{0, 25}, {0, 0}, {0, -25}}},
        {"horizontal, default gap", {{40, 10}, {60, 10}}, {}, [](GxMenu* m) { m->alignItemsHorizontally(); },
         {{-32.5f, 0}, {22.5f, 0}}},
        {"vertical, a child at scale Y 2", Sizes(3, {10, 20}), {1, 2, 1},
         [](GxMenu* m) { m->alignItemsVertically(); }, {{0, 35}, {0, 0}, {0, -35}}},
        {"vertical, gap 0", Sizes(2, {10, 20}), {}, [](GxMenu* m) { m->alignItemsVerticallyWithGap(0); },
         {{0, 10}, {0, -10}}},
        {"grid by rows (2, 1)", {{10, 30}, {10, 20}, {10, 40}}, {},
         [](GxMenu* m) { m->alignItemsInColumns(2, 1, 0); }, {{-80, 22}, {80, 27}, {0, -18}}},
        {"grid by columns (2, 1)", {{50, 30}, {70, 20}, {40, 40}}, {},
         [](GxMenu* m) { m->alignItemsInRows(2, 1, 0); }, {{-25, -105}, {-25, -145}, {35, -120}}},
        // Counts short of the children: the rest form a last row (column).
        {"grid by rows (1) for three children", {{10, 30}, {10, 20}, {10, 40}}, {},
         [](GxMenu* m) { m->alignItemsInColumnsWithArray(counts({1})); }, {{0, 22}, {-80, -8}, {80, -18}}},
        {"grid by rows (5) for two children", {{10, 30}, {10, 20}}, {},
         [](GxMenu* m) { m->alignItemsInColumnsWithArray(counts({5, 4})); }, {{-80, 0}, {80, 5}}},
        {"grid by columns (1) for three children", {{50, 30}, {70, 20}, {40, 40}}, {},
         [](GxMenu* m) { m->alignItemsInRowsWithArray(counts({1})); }, {{-40, -130}, {25, -95}, {25, -125}}},
        {"grid by rows, no counts", {{10, 30}, {10, 20}}, {},
         [](GxMenu* m) { m->alignItemsInColumnsWithArray(counts({})); }, {{-80, 0}, {80, 5}}},
    };
    // Grid by rows: a row of n items splits the 480 width into n + 1 steps, so two items sit at
    // 160 - 240 = -80 and 320 - 240 = 80, and one item sits at 0. Items in a row share their top
    // (22 + 15 = 27 + 10 = 37). The next row's top is lower by the tallest item above (30) plus 5,
    // which puts it at 2. Counts beyond the children are not filled: both (5, 4) and no counts
    // give a plain two-item row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxMenu* menu = menuOf(c.sizes, c.scaleY);
        // Grid by columns: each column's centre is the previous centre plus half the previous
        // column's widest item, 5, and half its own widest item. With columns 70 and 40 wide: -25
        // + 35 + 5 + 20 = 35.
        c.align(menu);
        const std::vector<GxPoint> got = positions(menu);
        // The sizes are checked before indexing, so a wrong child count fails the case instead of
        // reading past want.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.want[i].x) << "child " << i;
            EXPECT_FLOAT_EQ(got[i].y, c.want[i].y) << "child " << i;
        }
    }
}

}  // namespace
