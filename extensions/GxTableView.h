// A scroll view over a long list of cells that keeps only the visible ones in the scene graph.
// The data source gives the count, each cell's size along the scroll axis and the node that
// shows an index; cells that scroll out of view are recycled into a queue the data source takes
// them from again. The delegate hears of touched, highlighted, unhighlighted and recycled cells.
// Main thread only.
#pragma once

#include <set>
#include <vector>

#include "extensions/GxScrollView.h"

namespace g2d {
namespace extension {

class GxArrayForObjectSorting;
class GxTableView;
class GxTableViewCell;

class GxTableViewDataSource {
public:
    virtual ~GxTableViewDataSource() {}
    virtual GxSize tableCellSizeForIndex(GxTableView* table, unsigned int idx) = 0;
    // The cell to show: typically one from dequeueCell, or a new one.
    virtual GxTableViewCell* tableCellAtIndex(GxTableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(GxTableView* table) = 0;
};

// Hears of the table's scrolling too, never of its zooming.
class GxTableViewDelegate : public GxScrollViewDelegate {
public:
    void scrollViewDidScroll(GxScrollView* view) override {}
    void scrollViewDidZoom(GxScrollView* view) override {}
    virtual void tableCellTouched(GxTableView* table, GxTableViewCell* cell) = 0;
    virtual void tableCellHighlight(GxTableView* table, GxTableViewCell* cell) {}
    virtual void tableCellUnhighlight(GxTableView* table, GxTableViewCell* cell) {}
    virtual void tableCellWillRecycle(GxTableView* table, GxTableViewCell* cell) {}
};

typedef int GxTableViewVerticalFillOrder;
enum {
    GxTableViewFillTopDown = 0,   // index 0 at the top
    GxTableViewFillBottomUp = 1,  // index 0 at the bottom
};

class GxTableView : public GxScrollView, public GxScrollViewDelegate {
public:
    GxTableView();
    // Releases the cells in use and the recycled ones.
    ~GxTableView() override;

    // Null (the object deleted) when init fails; otherwise laid out for the data source.
    static GxTableView* create(GxTableViewDataSource* dataSource, GxSize size, GxNode* container = nullptr);
    // Vertical, filled bottom-up, its own scroll delegate.
    bool initWithViewSize(GxSize size, GxNode* container = nullptr) override;

    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;
    // Shows the cells that came into view and recycles those that left it.
    void scrollViewDidScroll(GxScrollView* view) override;
    void scrollViewDidZoom(GxScrollView* view) override {}

    // A different order reloads the cells in use.
    void setVerticalFillOrder(GxTableViewVerticalFillOrder order);
    GxTableViewVerticalFillOrder getVerticalFillOrder() { return m_eVordering; }
    GxTableViewDataSource* getDataSource() { return m_pDataSource; }
    void setDataSource(GxTableViewDataSource* source) { m_pDataSource = source; }
    GxTableViewDelegate* getDelegate() { return m_pTableViewDelegate; }
    void setDelegate(GxTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

    // Recycles every cell in use, rebuilds the positions and shows the start of the list.
    void reloadData();
    // The cell in use for the index, else null.
    GxTableViewCell* cellAtIndex(unsigned int idx);
    // Asks the data source for the index's cell again.
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    // The oldest recycled cell (autoreleased), else null.
    GxTableViewCell* dequeueCell();

    // Where each cell starts along the scroll axis, then the total length.
    void updateCellPositions();
    void updateContentSize();
    // A cell's origin in the container.
    GxPoint offsetFromIndex(unsigned int idx);
    // The index of the cell under a point of the container, GX_INVALID_INDEX beyond the last.
    unsigned int indexFromOffset(GxPoint offset);

protected:
    GxPoint rawOffsetFromIndex(unsigned int idx);
    unsigned int rawIndexFromOffset(GxPoint offset);
    void moveCellOutOfSight(GxTableViewCell* cell);
    void setIndexForCell(unsigned int idx, GxTableViewCell* cell);
    void addCellIfNecessary(GxTableViewCell* cell);
    // Gives a cell in use a new index, in the index set too.
    void renumberCell(GxTableViewCell* cell, unsigned int idx);
    unsigned int cellCount();

    GxTableViewCell* m_pTouchedCell;  // not retained
    GxTableViewVerticalFillOrder m_eVordering;
    std::set<unsigned int> m_pIndices;
    std::vector<float> m_vCellsPositions;
    GxArrayForObjectSorting* m_pCellsUsed;   // owned
    GxArrayForObjectSorting* m_pCellsFreed;  // owned
    GxTableViewDataSource* m_pDataSource;        // not retained
    GxTableViewDelegate* m_pTableViewDelegate;  // not retained
    int m_eOldDirection;
};

}  // namespace extension
}  // namespace g2d
