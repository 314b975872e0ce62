// The table view and its sorted array: the sorted search, which cells are in use after creation
// and after scrolling, recycling and the queue, reloading, inserting and removing, and the cell
// touches reported to the delegate.
#include <string>
#include <vector>

#include "engine/base/GxPlainArray.h"
#include "extensions/GxArrayForObjectSorting.h"
#include "extensions/GxSortedObject.h"
#include "extensions/GxTableView.h"
#include "extensions/GxTableViewCell.h"
#include "tests/engine/scene/SceneTestFixture.h"
#include "tests/extensions/ControlTestSupport.h"

namespace {

using controltest::Log;
using g2d::GxPoint;
using g2d::GxSize;
using namespace g2d::extension;

// Cells of 200 x 40; logs every index it is asked for. New cells unless told to reuse.
class Source : public GxTableViewDataSource {
public:
    GxSize tableCellSizeForIndex(GxTableView*, unsigned int) override { return GxSize(200, 40); }
    // Logs each index asked for; with reuse on it takes a queued cell first and makes a new one
    // only when the queue is empty.
    GxTableViewCell* tableCellAtIndex(GxTableView* table, unsigned int idx) override
    {
        asked.push_back(idx);
        GxTableViewCell* cell = reuse ? table->dequeueCell() : nullptr;
        return cell ? cell : GxTableViewCell::create();
    }
    unsigned int numberOfCellsInTableView(GxTableView*) override { return count; }

    unsigned int count = 100;
    bool reuse = false;
    std::vector<unsigned int> asked;
};

class Listener : public GxTableViewDelegate {
public:
    explicit Listener(Log* log) : log_(log) {}
    void tableCellTouched(GxTableView*, GxTableViewCell* c) override { add("touched", c); }
    void tableCellHighlight(GxTableView*, GxTableViewCell* c) override { add("highlight", c); }
    void tableCellUnhighlight(GxTableView*, GxTableViewCell* c) override { add("unhighlight", c); }
    // Records the index a cell had when it was recycled; highlight and touch events go to the
    // shared log instead.
    void tableCellWillRecycle(GxTableView*, GxTableViewCell* c) override { recycled.push_back(c->getIdx()); }
    std::vector<unsigned int> recycled;

private:
    void add(const char* what, GxTableViewCell* c) { log_->push_back(std::string(what) + " " + std::to_string(c->getIdx())); }
    Log* log_;
};

// Both ends are included; from > to gives an empty list.
std::vector<unsigned int> range(unsigned int from, unsigned int to)
{
    std::vector<unsigned int> out;
    for (unsigned int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

TEST(ArrayForObjectSortingTest, TheSortedSearchFindsTheIdOrWhereItWouldGo)
{
    GxArrayForObjectSorting array;
    // A null key gives GX_INVALID_INDEX; a key on the empty array gives insertion point 0.
    EXPECT_EQ(array.indexOfSortedObject(nullptr), g2d::GX_INVALID_INDEX);
    GxSortedObject key;
    key.setObjectID(4);
    EXPECT_EQ(array.indexOfSortedObject(&key), 0u);
    EXPECT_EQ(array.objectWithObjectID(4), nullptr);
    // Inserted as 7 then 5, the entries are kept in id order, [5, 7]; release drops the reference
    // that new gave.
    for (unsigned int id : {7u, 5u}) {
        GxSortedObject* o = new GxSortedObject();
        o->setObjectID(id);
        array.insertSortedObject(o);
        o->release();
    }
    struct Case {
        unsigned int id, index;
    };
    // A present id gives its index (5 → 0, 7 → 1), and an absent one gives where it would go (3 →
    // 0, 6 → 1, 9 → 2).
    for (const Case& c : {Case{5, 0}, Case{6, 1}, Case{3, 0}, Case{9, 2}, Case{7, 1}}) {
        key.setObjectID(c.id);
        EXPECT_EQ(array.indexOfSortedObject(&key), c.index) << c.id;
    }
    ASSERT_NE(array.objectWithObjectID(7), nullptr);
    EXPECT_EQ(array.objectWithObjectID(6), nullptr);
    // Renumbering 7 to 2 moves it ahead of 5, to index 0.
    array.setObjectIDOfSortedObject(2, array.objectWithObjectID(7));
    EXPECT_EQ(dynamic_cast<GxSortableObject*>(array.objectAtIndex(0))->getObjectID(), 2u);
    key.setObjectID(5);
    // Removal matches by id, so a separate key with id 5 removes the stored object.
    array.removeSortedObject(&key);
    EXPECT_EQ(array.count(), 1u);
}

// A table of 200 x 200 at the origin of a running scene.
class TableViewTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        stage = new controltest::Stage();
    }
    void TearDown() override
    {
        delete stage;
        SceneTest::TearDown();
    }
    // Uses the fixture's source and listener. The queue is drained and both logs cleared, so each
    // test sees only its own requests and recycles.
    GxTableView* make(GxTableViewVerticalFillOrder order)
    {
        GxTableView* t = GxTableView::create(&source, GxSize(200, 200));
        EXPECT_NE(t, nullptr);
        t->setDelegate(&listener);
        t->setVerticalFillOrder(order);
        stage->holder->addChild(t);
        // The change of fill order recycled the first cells.
        while (t->dequeueCell()) {
        }
        source.asked.clear();
        listener.recycled.clear();
        return t;
    }
    // Asks the table for each index below the source's count and lists those that have a cell.
    std::vector<unsigned int> inUse(GxTableView* t)
    {
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < source.count; ++i)
            if (t->cellAtIndex(i))
                out.push_back(i);
        return out;
    }

    controltest::Stage* stage = nullptr;
    Source source;
    Log log;
    Listener listener{&log};
};

TEST_F(TableViewTest, ANewTableShowsTheCellsAtTheTopOfItsContent)
{
    struct Case {
        GxTableViewVerticalFillOrder order;
        std::vector<unsigned int> cells;
    };
    for (const Case& c : {Case{GxTableViewFillTopDown, range(0, 5)}, Case{GxTableViewFillBottomUp, range(94, 99)}}) {
        SCOPED_TRACE(c.order == GxTableViewFillTopDown ? "top-down" : "bottom-up");
        GxTableView* t = make(c.order);
        // 100 cells of 40 give 4000; an offset of 200 - 4000 = -3800 shows the top 200 points.
        EXPECT_EQ(t->getContentSize().height, 4000.0f);
        EXPECT_EQ(t->getContentOffset(), GxPoint(0, -3800));
        EXPECT_EQ(inUse(t), c.cells);
        for (unsigned int i : c.cells) {
            // Top-down puts cell 0 at 4000 - 40 = 3960; bottom-up puts cell 94 at 40 * 94 = 3760,
            // just under the window.
            const float y = c.order == GxTableViewFillTopDown ? 4000 - 40.0f * (i + 1) : 40.0f * i;
            EXPECT_EQ(t->cellAtIndex(i)->getPosition(), GxPoint(0, y)) << i;
        }
    }
}

TEST_F(TableViewTest, ScrollingRecyclesTheCellsThatLeaveAndAsksOnlyForNewOnes)
{
    GxTableView* t = make(GxTableViewFillTopDown);
    g2d::GxNode* first = t->cellAtIndex(0);
    g2d::GxNode* second = t->cellAtIndex(1);
    // The window now covers content y 3700..3900: top-down, that holds cells 2 (3880..3920) to 7
    // (3680..3720), and cells 0 and 1 leave.
    t->setContentOffset(GxPoint(0, -3700));
    EXPECT_EQ(inUse(t), range(2, 7));
    EXPECT_EQ(listener.recycled, (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(source.asked, (std::vector<unsigned int>{6, 7}));
    // The queue hands the recycled cells back in the order they left.
    EXPECT_EQ(t->dequeueCell(), first);
    EXPECT_EQ(t->dequeueCell(), second);
    EXPECT_EQ(t->dequeueCell(), nullptr);

    // A source that reuses cells gets them back from the queue: going back recycles 7, then 6;
    // going on asks for 6 to 9 and the first two get those cells.
    g2d::GxNode* sixth = t->cellAtIndex(6);
    g2d::GxNode* seventh = t->cellAtIndex(7);
    t->setContentOffset(GxPoint(0, -3800));
    source.reuse = true;
    // The window 3600..3800 holds cells 5 to 9.
    t->setContentOffset(GxPoint(0, -3600));
    EXPECT_EQ(inUse(t), range(5, 9));
    EXPECT_EQ(t->cellAtIndex(6), seventh);
    EXPECT_EQ(t->cellAtIndex(7), sixth);
}

TEST_F(TableViewTest, ReloadingRebuildsThePositionsAndRecyclesEveryCell)
{
    GxTableView* t = make(GxTableViewFillTopDown);
    t->setContentOffset(GxPoint(0, -3700));
    listener.recycled.clear();
    source.count = 10;
    t->reloadData();
    // Reload recycles the six cells that were in use, 2..7.
    EXPECT_EQ(listener.recycled, range(2, 7));
    EXPECT_EQ(t->getContentSize().height, 400.0f);
    // Ten cells give 400 points, and the top shows at 200 - 400 = -200; cell 0 sits at 400 - 40.
    EXPECT_EQ(t->getContentOffset(), GxPoint(0, -200));
    EXPECT_EQ(inUse(t), range(0, 4));
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), GxPoint(0, 360));
}

TEST_F(TableViewTest, InsertingAndRemovingRenumberTheCellsAfterThem)
{
    source.count = 3;
    // Three cells fit in the 200-point view, so all of them are in use.
    GxTableView* t = make(GxTableViewFillBottomUp);
    ASSERT_EQ(inUse(t), range(0, 2));
    GxTableViewCell* old1 = t->cellAtIndex(1);
    GxTableViewCell* old2 = t->cellAtIndex(2);
    source.count = 4;
    // The source count is raised first. The cells at 1 and 2 move up to indexes 2 and 3, and index
    // 1 gets a new cell.
    t->insertCellAtIndex(1);
    EXPECT_EQ(inUse(t), range(0, 3));
    EXPECT_EQ(t->cellAtIndex(2), old1);
    EXPECT_EQ(t->cellAtIndex(3), old2);
    EXPECT_NE(t->cellAtIndex(1), old1);

    t->removeCellAtIndex(1);
    EXPECT_EQ(inUse(t), range(0, 2));
    EXPECT_EQ(t->cellAtIndex(1), old1);
    EXPECT_EQ(t->cellAtIndex(2), old2);
    // Removal also renumbers the moved cell back to index 2.
    EXPECT_EQ(old2->getIdx(), 2u);
}

// After an insert or a removal every cell in use, old or new, sits where its index belongs in
// the new content, and the content has the new length.
TEST_F(TableViewTest, InsertingAndRemovingKeepEveryCellAtItsIndexsPlace)
{
    for (GxTableViewVerticalFillOrder order : {GxTableViewFillTopDown, GxTableViewFillBottomUp}) {
        SCOPED_TRACE(order == GxTableViewFillTopDown ? "top-down" : "bottom-up");
        // Reset for each pass, since the previous one ended at 100 after its removal.
        source.count = 100;
        GxTableView* t = make(order);
        auto expectPlaced = [&](const char* when) {
            SCOPED_TRACE(when);
            const float height = 40.0f * source.count;
            EXPECT_EQ(t->getContentSize().height, height);
            EXPECT_FALSE(inUse(t).empty());
            for (unsigned int i : inUse(t)) {
                const float y = order == GxTableViewFillTopDown ? height - 40.0f * (i + 1) : 40.0f * i;
                EXPECT_EQ(t->cellAtIndex(i)->getPosition(), GxPoint(0, y)) << i;
            }
        };
        // The index lies among the cells in use from the start: 0..5 top-down and 94..99
        // bottom-up.
        const unsigned int at = order == GxTableViewFillTopDown ? 2 : 96;
        // The count is changed before each insert or removal, since the table reads it from the
        // source.
        source.count = 101;
        t->insertCellAtIndex(at);
        expectPlaced("inserted");
        auto scroll = [&](float dy) { t->setContentOffset(GxPoint(0, t->getContentOffset().y + dy)); };
        // 60 points is a cell and a half, so cells overlap both edges of the window after the
        // scroll.
        scroll(order == GxTableViewFillTopDown ? -60.0f : 60.0f);
        expectPlaced("inserted and scrolled");
        source.count = 100;
        t->removeCellAtIndex(at);
        expectPlaced("removed");
        scroll(order == GxTableViewFillTopDown ? 60.0f : -60.0f);
        expectPlaced("removed and scrolled");
        // Takes this pass's table off the stage before the next one is made.
        t->removeFromParent();
    }
}

TEST_F(TableViewTest, RemovingTheOnlyCellLeavesNoneInUse)
{
    source.count = 1;
    GxTableView* t = make(GxTableViewFillTopDown);
    ASSERT_NE(t->cellAtIndex(0), nullptr);
    // Removing the single cell recycles it, and the queue then holds exactly that one cell.
    t->removeCellAtIndex(0);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    EXPECT_EQ(listener.recycled, (std::vector<unsigned int>{0}));
    ASSERT_NE(t->dequeueCell(), nullptr);
    EXPECT_EQ(t->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, ATableWithoutCellsFindsNoCellAnywhere)
{
    source.count = 0;
    GxTableView* t = make(GxTableViewFillTopDown);
    // With no cells, no point maps to an index, whether inside, across or below the view.
    for (GxPoint p : {GxPoint(0, 0), GxPoint(10, 100), GxPoint(0, -5)})
        EXPECT_EQ(t->indexFromOffset(p), g2d::GX_INVALID_INDEX);
    stage->began(100, 100);
    stage->ended(100, 100);
    // A tap that finds no cell sends the delegate nothing.
    EXPECT_TRUE(log.empty());
}

TEST_F(TableViewTest, TouchesOnACellAreReportedToTheDelegate)
{
    GxTableView* t = make(GxTableViewFillTopDown);
    ASSERT_NE(t, nullptr);
    struct Case {
        const char* what;
        GxPoint start;
        std::vector<GxPoint> moves;
        GxPoint end;
        Log events;
    };
    // View y 180 is content 3980, inside cell 0 (3960..4000); y 100 is content 3900, inside cell 2
    // (3880..3920). The 10-point drag and the release at y 250, above the 200-point view, both end
    // without "touched".
    const Case cases[] = {
        {"a tap", {100, 180}, {}, {100, 180}, {"highlight 0", "unhighlight 0", "touched 0"}},
        {"a drag", {100, 180}, {{100, 170}}, {100, 170}, {"highlight 0", "unhighlight 0"}},
        {"ending outside", {100, 180}, {}, {100, 250}, {"highlight 0", "unhighlight 0"}},
        {"a tap on the third cell", {50, 100}, {}, {50, 100}, {"highlight 2", "unhighlight 2", "touched 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        stage->began(c.start.x, c.start.y);
        for (const GxPoint& m : c.moves)
            stage->moved(m.x, m.y);
        stage->ended(c.end.x, c.end.y);
        EXPECT_EQ(log, c.events);
        // Restores the top offset, which a drag may have changed, before the next case.
        t->setContentOffset(GxPoint(0, -3800));
    }
}

}  // namespace
