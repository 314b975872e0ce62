// The node tree: drawing order of the visit, the order of arrival that keeps equal z orders
// stable, the grid hooks, and the life cycle of children entering, leaving and being cleaned up.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/renderer/GxGridBase.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using vytest::RecordingAction;
using vytest::RecordingTreeNode;
using Texts = std::vector<std::string>;

class NodeTreeTest : public scenetest::SceneTest {
protected:
    void TearDown() override
    {
        for (RecordingTreeNode* n : owned)
            n->release();
        SceneTest::TearDown();
    }
    // A node the test holds until its end.
    RecordingTreeNode* held(const std::string& name)
    {
        owned.push_back(node(name));
        return owned.back();
    }
    // A node only its parent will hold once added.
    RecordingTreeNode* node(const std::string& name) { return new RecordingTreeNode(&log, name); }
    void adopt(g2d::GxNode* parent, RecordingTreeNode* child, int z)
    {
        parent->addChild(child, z);
        child->release();
    }
    // The names drawn by one visit of the node.
    Texts drawn(g2d::GxNode* root)
    {
        log.clear();
        root->visit();
        Texts out;
        for (const std::string& t : log.texts())
            out.push_back(t.substr(0, t.size() - std::string(".draw").size()));
        return out;
    }

    std::vector<RecordingTreeNode*> owned;
};

TEST_F(NodeTreeTest, VisitDrawsByZOrderThenArrivalWithNegativesBeforeTheParent)
{
    struct Case {
        std::vector<std::pair<const char*, int>> children;  // added in this order
        Texts order;
    };
    const Case cases[] = {
        {{{"0a", 0}, {"-1", -1}, {"2", 2}, {"0b", 0}}, {"-1", "p", "0a", "0b", "2"}},
        {{{"5", 5}, {"-3a", -3}, {"0", 0}, {"-3b", -3}}, {"-3a", "-3b", "p", "0", "5"}},
        {{{"-2", -2}, {"-9", -9}}, {"-9", "-2", "p"}},
        {{{"x", 1}, {"y", 1}, {"z", 1}}, {"p", "x", "y", "z"}},
        {{}, {"p"}},
    };
    for (const Case& c : cases) {
        RecordingTreeNode* p = held("p");
        for (const auto& child : c.children)
            adopt(p, node(child.first), child.second);
        EXPECT_EQ(drawn(p), c.order);
        // Sorted once, the array keeps the drawing order.
        EXPECT_EQ(drawn(p), c.order);
    }
}

TEST_F(NodeTreeTest, EqualZOrdersKeepTheirOrderAndReorderedOrNewChildrenGoBehind)
{
    RecordingTreeNode* p = held("p");
    for (const char* name : {"a", "b", "c"})
        adopt(p, node(name), 0);
    EXPECT_EQ(drawn(p), Texts({"p", "a", "b", "c"}));
    for (unsigned i = 0; i < 3; ++i)  // drawn once: every order of arrival is reset
        EXPECT_EQ(static_cast<g2d::GxNode*>(p->getChildren()->objectAtIndex(i))->getOrderOfArrival(), 0u);

    g2d::GxNode* a = p->getChildByTag(-1);  // none has a tag: the first in the array
    EXPECT_EQ(a, p->getChildren()->objectAtIndex(0));
    p->reorderChild(a, 0);  // the same z order again still moves it behind its equals
    EXPECT_EQ(drawn(p), Texts({"p", "b", "c", "a"}));
    static_cast<g2d::GxNode*>(p->getChildren()->objectAtIndex(0))->setZOrder(0);  // through the parent
    adopt(p, node("d"), 0);
    EXPECT_EQ(drawn(p), Texts({"p", "c", "a", "b", "d"}));
    static_cast<g2d::GxNode*>(p->getChildren()->objectAtIndex(3))->setZOrder(-1);
    EXPECT_EQ(drawn(p), Texts({"d", "p", "c", "a", "b"}));
}

TEST_F(NodeTreeTest, AnInvisibleNodeHidesItsSubtreeAndKeepsItsOrderOfArrival)
{
    RecordingTreeNode* p = held("p");
    RecordingTreeNode* a = node("a");
    RecordingTreeNode* b = node("b");
    adopt(p, a, 0);
    adopt(p, b, 0);
    adopt(a, node("a1"), -1);
    adopt(b, node("b1"), 0);
    b->setVisible(false);
    const unsigned bArrival = b->getOrderOfArrival();
    EXPECT_NE(bArrival, 0u);
    EXPECT_EQ(drawn(p), Texts({"p", "a1", "a"}));
    EXPECT_EQ(a->getOrderOfArrival(), 0u);
    EXPECT_EQ(b->getOrderOfArrival(), bArrival);
    b->setVisible(true);
    EXPECT_EQ(drawn(p), Texts({"p", "a1", "a", "b", "b1"}));
}

// A grid that logs its capture hooks.
class RecordingGrid : public g2d::GxGridBase {
public:
    RecordingGrid(vytest::EventLog* log, bool active) : log_(log), active_(active) {}
    bool isActive() override { return active_; }
    void beforeDraw() override { log_->add("grid.beforeDraw"); }
    void afterDraw(g2d::GxNode* target) override
    {
        log_->add(target == expected ? "grid.afterDraw" : "grid.afterDraw of another node");
    }
    g2d::GxNode* expected = nullptr;

private:
    vytest::EventLog* log_;
    bool active_;
};

TEST_F(NodeTreeTest, AnActiveGridCapturesTheWholeSubtree)
{
    for (bool active : {true, false}) {
        RecordingTreeNode* p = held("p");
        adopt(p, node("c"), -1);
        RecordingGrid* grid = new RecordingGrid(&log, active);
        grid->expected = p;
        p->setGrid(grid);
        grid->release();
        log.clear();
        p->visit();
        if (active)
            EXPECT_EQ(log.texts(), Texts({"grid.beforeDraw", "c.draw", "p.draw", "grid.afterDraw"}));
        else
            EXPECT_EQ(log.texts(), Texts({"c.draw", "p.draw"}));
    }
}

TEST_F(NodeTreeTest, ChildrenEnterAndLeaveWithTheirParent)
{
    RecordingTreeNode* root = held("root");
    RecordingTreeNode* stopped = held("stopped");
    root->onEnter();
    log.clear();

    // Registered before it joins the tree: paused until it enters.
    RecordingTreeNode* a = node("a");
    a->scheduleUpdate();
    a->runAction(RecordingAction::create(&log, "act", 10.0f));
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"act.start"}));
    adopt(root, a, 0);
    adopt(stopped, node("s"), 0);
    EXPECT_EQ(log.texts(), Texts({"act.start", "a.onEnter", "a.onEnterTransitionDidFinish"}));
    EXPECT_TRUE(a->isRunning());
    log.clear();
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"act.update", "a.update"}));

    // A subtree entering and leaving: children enter while the parent does not run yet, and
    // leave once it has stopped.
    RecordingTreeNode* p = held("p");
    adopt(p, node("c1"), 0);
    adopt(p, node("c2"), 0);
    log.clear();
    p->onEnter();
    p->onEnterTransitionDidFinish();
    p->onExitTransitionDidStart();
    p->onExit();
    const Texts order = {"p.onEnter", "c1.onEnter", "c2.onEnter",
                         "p.onEnterTransitionDidFinish", "c1.onEnterTransitionDidFinish",
                         "c2.onEnterTransitionDidFinish", "p.onExitTransitionDidStart",
                         "c1.onExitTransitionDidStart", "c2.onExitTransitionDidStart",
                         "p.onExit", "c1.onExit", "c2.onExit"};
    EXPECT_EQ(log.texts(), order);
    for (const char* what : {"c1.onEnter", "c2.onEnter", "c1.onExit", "c2.onExit"})
        EXPECT_EQ(log.find(what)[0].value, 0.0f) << what << " saw its parent running";
    EXPECT_EQ(log.find("c1.onEnterTransitionDidFinish")[0].value, 1.0f);
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsTheSubtreeAndFreesIt)
{
    RecordingTreeNode* root = held("root");
    root->onEnter();
    RecordingTreeNode* p = node("p");
    RecordingTreeNode* c = node("c");
    RecordingTreeNode* g = node("g");
    adopt(root, p, 0);
    adopt(p, c, 0);
    adopt(c, g, 0);
    for (RecordingTreeNode* n : {p, c, g}) {
        n->scheduleUpdate();
        n->runAction(RecordingAction::create(&log, n->name() + "act", 10.0f));
    }
    frame(0.1f);
    drain();
    log.clear();

    root->removeChildByTag(-1, true);
    // Each node's actions go as its own cleanup runs; the nodes go with the parent's array.
    EXPECT_EQ(log.texts(), Texts({"p.onExitTransitionDidStart", "c.onExitTransitionDidStart",
                                  "g.onExitTransitionDidStart", "p.onExit", "c.onExit", "g.onExit",
                                  "p.cleanup", "pact.destroyed", "c.cleanup", "cact.destroyed",
                                  "g.cleanup", "gact.destroyed", "p.destroyed", "c.destroyed",
                                  "g.destroyed"}));
    log.clear();
    frame(0.1f);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, RemovalWithoutCleanupKeepsTheNodesActionsPaused)
{
    RecordingTreeNode* root = held("root");
    RecordingTreeNode* kept = held("kept");
    root->onEnter();
    root->addChild(kept, 0, 3);
    kept->runAction(RecordingAction::create(&log, "act", 10.0f));
    frame(0.1f);
    kept->removeFromParentAndCleanup(false);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_FALSE(kept->isRunning());
    log.clear();
    frame(0.1f);
    EXPECT_TRUE(log.texts().empty());
    root->addChild(kept);  // its own z order and the tag it was given
    EXPECT_EQ(root->getChildByTag(3), kept);
    EXPECT_STREQ(kept->description(), "<GxNode | Tag = 3>");
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"kept.onEnter", "kept.onEnterTransitionDidFinish", "act.update"}));
    kept->cleanup();
    root->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST_F(NodeTreeTest, RemovingWhatIsNotThereDoesNothing)
{
    RecordingTreeNode* n = held("n");
    RecordingTreeNode* other = held("other");
    n->removeFromParent();
    n->removeChild(other);
    n->removeChildByTag(5);
    n->removeAllChildren();
    // A reorder marks the childless node for sorting; the sort finds no array to sort.
    n->reorderChild(other, 3);
    n->sortAllChildren();
    EXPECT_EQ(n->getChildByTag(-1), nullptr);
    EXPECT_EQ(n->getChildren(), nullptr);
    n->addChild(other, 0, 1);
    n->removeChildByTag(2);
    EXPECT_EQ(n->getChildrenCount(), 1u);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(n->retainCount(), 1u);
    n->removeAllChildren();
    EXPECT_EQ(other->retainCount(), 1u);
}

TEST_F(NodeTreeTest, AChildRemovedFromItsSiblingsCallbackIsNotReadAfterwards)
{
    // The first child takes the second out of the tree while the parent enters: the walk
    // must neither read the freed node nor run past the shortened array.
    RecordingTreeNode* p = held("p");
    struct Remover : RecordingTreeNode {
        using RecordingTreeNode::RecordingTreeNode;
        void onEnter() override
        {
            RecordingTreeNode::onEnter();
            getParent()->removeChildByTag(9, true);
        }
    };
    Remover* first = new Remover(&log, "first");
    p->addChild(first, 0);
    first->release();
    RecordingTreeNode* second = node("second");
    p->addChild(second, 0, 9);
    second->release();
    log.clear();
    p->onEnter();
    EXPECT_EQ(log.texts(), Texts({"p.onEnter", "first.onEnter", "second.cleanup", "second.destroyed"}));
    EXPECT_EQ(p->getChildrenCount(), 1u);
    p->onExit();
}

}  // namespace
