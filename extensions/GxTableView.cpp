/*
 * Keeps only the visible cells of a long list in the container and recycles the rest.
 * updateCellPositions builds a table of where each cell starts along the scroll axis;
 * updateContentSize, offsetFromIndex and indexFromOffset all read it, so it must be rebuilt first
 * whenever the count or sizes change. On each scroll step, scrollViewDidScroll bisects that table
 * for the first and last visible index, moves cells outside that range to the freed queue and asks
 * the data source for any index in the range that is not shown. The cells in use stay sorted by
 * index, and m_pIndices holds the same indices; addCellIfNecessary and moveCellOutOfSight update
 * both together. The touch handlers track one touched cell between begin and end to highlight it
 * and report taps.
 */
#include "extensions/GxTableView.h"

#include "engine/base/GxPlainArray.h"
#include "engine/input/GxTouch.h"
#include "extensions/GxArrayForObjectSorting.h"
#include "extensions/GxControlUtils.h"
#include "extensions/GxTableViewCell.h"

namespace g2d {
namespace extension {

// -1 matches no direction, so the first updateContentSize resets the offset.
GxTableView::GxTableView()
    : m_pTouchedCell(nullptr),
      m_eVordering(GxTableViewFillBottomUp),
      m_pCellsUsed(nullptr),
      m_pCellsFreed(nullptr),
      m_pDataSource(nullptr),
      m_pTableViewDelegate(nullptr),
      m_eOldDirection(-1)
{
}

GxTableView::~GxTableView()
{
    if (m_pCellsUsed)
        m_pCellsUsed->release();
    if (m_pCellsFreed)
        m_pCellsFreed->release();
}

// The data source is set before the layout calls, because both of them read it; without one,
// cellCount is 0 and the content size is zero.
GxTableView* GxTableView::create(GxTableViewDataSource* dataSource, GxSize size, GxNode* container)
{
    GxTableView* table =
        gxCreateWith<GxTableView>([&](GxTableView* t) { return t->initWithViewSize(size, container); });
    if (!table)
        return nullptr;
    table->setDataSource(dataSource);
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

bool GxTableView::initWithViewSize(GxSize size, GxNode* container)
{
    if (!GxScrollView::initWithViewSize(size, container))
        return false;
    if (!m_pCellsUsed)
        m_pCellsUsed = new GxArrayForObjectSorting();
    if (!m_pCellsFreed)
        m_pCellsFreed = new GxArrayForObjectSorting();
    m_pIndices.clear();
    m_eVordering = GxTableViewFillBottomUp;
    setDirection(GxScrollViewDirectionVertical);
    // The base view reports scroll steps to this object; the user's delegate is held apart in
    // m_pTableViewDelegate.
    GxScrollView::setDelegate(this);
    return true;
}

unsigned int GxTableView::cellCount()
{
    return m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
}

void GxTableView::setVerticalFillOrder(GxTableViewVerticalFillOrder order)
{
    if (m_eVordering == order)
        return;
    m_eVordering = order;
    if (m_pCellsUsed->count() > 0)
        reloadData();
}

void GxTableView::reloadData()
{
    // The layout calls below then reset the offset to the start of the list.
    m_eOldDirection = -1;
    for (uint32_t i = 0; i < m_pCellsUsed->count(); ++i) {
        GxTableViewCell* cell = static_cast<GxTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellWillRecycle(this, cell);
        m_pCellsFreed->addObject(cell);
        cell->reset();
        if (cell->getParent() == m_pContainer)
            m_pContainer->removeChild(cell, true);
    }
    m_pIndices.clear();
    // The array is replaced whole instead of emptied inside the loop, which reads it by position.
    m_pCellsUsed->release();
    m_pCellsUsed = new GxArrayForObjectSorting();
    updateCellPositions();
    updateContentSize();
    // The view is empty now, so this fills it from the data source.
    if (cellCount() > 0)
        scrollViewDidScroll(this);
}

GxTableViewCell* GxTableView::cellAtIndex(unsigned int idx)
{
    if (m_pIndices.find(idx) == m_pIndices.end())
        return nullptr;
    return dynamic_cast<GxTableViewCell*>(m_pCellsUsed->objectWithObjectID(idx));
}

void GxTableView::updateCellAtIndex(unsigned int idx)
{
    const unsigned int count = cellCount();
    // count is checked first, so count - 1 cannot wrap; with 5 cells only 0..4 pass.
    if (idx == GX_INVALID_INDEX || count == 0 || idx > count - 1)
        return;
    // The old cell goes to the freed queue first, so the data source can take it back through
    // dequeueCell.
    if (GxTableViewCell* cell = cellAtIndex(idx))
        moveCellOutOfSight(cell);
    GxTableViewCell* cell = m_pDataSource->tableCellAtIndex(this, idx);
    if (!cell)
        return;
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void GxTableView::insertCellAtIndex(unsigned int idx)
{
    const unsigned int count = cellCount();
    if (idx == GX_INVALID_INDEX || count == 0 || idx > count - 1)
        return;
    // Cells in use from idx onward each shift up by one. With cells 3, 4 and 5 shown, inserting at
    // 3 renumbers 5 to 6, then 4 to 5, then 3 to 4.
    if (GxTableViewCell* cell = cellAtIndex(idx)) {
        const unsigned int from = m_pCellsUsed->indexOfSortedObject(cell);
        // From the last, so that no two cells hold one index on the way.
        for (uint32_t i = m_pCellsUsed->count(); i-- > from;) {
            GxTableViewCell* moved = static_cast<GxTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
            renumberCell(moved, moved->getIdx() + 1);
        }
    }
    if (GxTableViewCell* cell = m_pDataSource->tableCellAtIndex(this, idx)) {
        setIndexForCell(idx, cell);
        addCellIfNecessary(cell);
    }
    // Renumbering placed cells with the old positions; updateContentSize places every cell in use
    // again for the new ones.
    updateCellPositions();
    updateContentSize();
}

void GxTableView::removeCellAtIndex(unsigned int idx)
{
    const unsigned int count = cellCount();
    if (idx == GX_INVALID_INDEX || count == 0 || idx > count - 1)
        return;
    GxTableViewCell* cell = cellAtIndex(idx);
    if (!cell)
        return;
    // Read before the cell leaves the array; after that, this position holds the first cell after
    // idx. With 2, 3 and 4 shown, removing 3 turns 4 into 3.
    const unsigned int from = m_pCellsUsed->indexOfSortedObject(cell);
    moveCellOutOfSight(cell);
    // Rebuilt before renumbering so that setIndexForCell places the shifted cells with the shorter
    // table.
    updateCellPositions();
    for (uint32_t i = from; i < m_pCellsUsed->count(); ++i) {
        GxTableViewCell* moved = static_cast<GxTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        renumberCell(moved, moved->getIdx() - 1);
    }
    updateContentSize();
}

void GxTableView::renumberCell(GxTableViewCell* cell, unsigned int idx)
{
    // The old index is erased before the new one is inserted; in the other order, a cell keeping
    // its index would lose it from the set.
    m_pIndices.erase(cell->getIdx());
    m_pIndices.insert(idx);
    setIndexForCell(idx, cell);
}

GxTableViewCell* GxTableView::dequeueCell()
{
    if (m_pCellsFreed->count() == 0)
        return nullptr;
    GxTableViewCell* cell = static_cast<GxTableViewCell*>(m_pCellsFreed->objectAtIndex(0));
    // The retain before removal and the autorelease after keep the cell alive past the queue's own
    // release.
    cell->retain();
    m_pCellsFreed->removeObjectAtIndex(0, true);
    cell->autorelease();
    return cell;
}

void GxTableView::updateCellPositions()
{
    const unsigned int count = cellCount();
    // One entry per cell plus the total. Heights 40, 60 and 50 give [0, 40, 100, 150].
    m_vCellsPositions.assign(size_t(count) + 1, 0.0f);
    float total = 0.0f;
    for (unsigned int i = 0; i < count; ++i) {
        m_vCellsPositions[i] = total;
        const GxSize size = m_pDataSource->tableCellSizeForIndex(this, i);
        total += getDirection() == GxScrollViewDirectionHorizontal ? size.width : size.height;
    }
    m_vCellsPositions[count] = total;
}

void GxTableView::updateContentSize()
{
    GxSize size(0.0f, 0.0f);
    const unsigned int count = cellCount();
    // Without cells the content size is zero.
    if (count > 0) {
        const float length = m_vCellsPositions[count];
        if (getDirection() == GxScrollViewDirectionHorizontal)
            size = GxSize(length, m_tViewSize.height);
        else
            size = GxSize(m_tViewSize.width, length);
    }
    setContentSize(size);
    // A cell's place depends on the positions and, filled top-down, on the content height: the
    // cells in use were placed for the old ones.
    for (uint32_t i = 0; i < m_pCellsUsed->count(); ++i) {
        GxTableViewCell* cell = static_cast<GxTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        setIndexForCell(cell->getIdx(), cell);
    }
    // The offset jumps only on a direction change or after the -1 reset, to x 0 when horizontal or
    // to the lowest container y when vertical.
    if (m_eOldDirection != getDirection()) {
        if (getDirection() == GxScrollViewDirectionHorizontal)
            setContentOffset(GxPoint(0.0f, 0.0f));
        else
            setContentOffset(GxPoint(0.0f, minContainerOffset().y));
        m_eOldDirection = getDirection();
    }
}

GxPoint GxTableView::rawOffsetFromIndex(unsigned int idx)
{
    if (getDirection() == GxScrollViewDirectionHorizontal)
        return GxPoint(m_vCellsPositions[idx], 0.0f);
    return GxPoint(0.0f, m_vCellsPositions[idx]);
}

GxPoint GxTableView::offsetFromIndex(unsigned int idx)
{
    GxPoint offset = rawOffsetFromIndex(idx);
    // Filled top-down, y is counted down from the content top. With height 150 and cell 0 40 high,
    // y = 150 - 0 - 40 = 110, so cell 0 spans 110..150.
    if (m_eVordering == GxTableViewFillTopDown) {
        const GxSize cellSize = m_pDataSource->tableCellSizeForIndex(this, idx);
        offset.y = m_pContainer->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

unsigned int GxTableView::rawIndexFromOffset(GxPoint offset)
{
    const unsigned int count = cellCount();
    // Without cells there is nothing to bisect.
    if (count == 0 || m_vCellsPositions.size() < size_t(count) + 1)
        return GX_INVALID_INDEX;
    const float search = getDirection() == GxScrollViewDirectionHorizontal ? offset.x : offset.y;
    long low = 0;
    long high = long(count) - 1;
    while (high >= low) {
        const long middle = low + (high - low) / 2;
        const float start = m_vCellsPositions[size_t(middle)];
        const float end = m_vCellsPositions[size_t(middle) + 1];
        // Both ends are inclusive, so a point on a boundary matches whichever neighbour the
        // bisection reaches first. With [0, 40, 100, 150], 120 misses 40..100, then matches
        // 100..150 and gives 2.
        if (search >= start && search <= end)
            return unsigned(middle);
        if (search >= start)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // A search below 0 ends with low 0 and gives cell 0; beyond the total (200 above) low is 3,
    // giving GX_INVALID_INDEX.
    return low == 0 ? 0 : GX_INVALID_INDEX;
}

unsigned int GxTableView::indexFromOffset(GxPoint offset)
{
    // Flipped so that the search measures from the top, matching the positions when filled
    // top-down.
    if (m_eVordering == GxTableViewFillTopDown)
        offset.y = m_pContainer->getContentSize().height - offset.y;
    const unsigned int index = rawIndexFromOffset(offset);
    if (index != GX_INVALID_INDEX && index > cellCount() - 1)
        return GX_INVALID_INDEX;
    return index;
}

void GxTableView::moveCellOutOfSight(GxTableViewCell* cell)
{
    // The delegate hears before the reset, while the cell still has its index.
    if (m_pTableViewDelegate)
        m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    m_pCellsFreed->addObject(cell);
    // Removal and the erase use the cell's index, so both come before reset clears it.
    m_pCellsUsed->removeSortedObject(cell);
    m_pIndices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == m_pContainer)
        m_pContainer->removeChild(cell, true);
}

void GxTableView::setIndexForCell(unsigned int idx, GxTableViewCell* cell)
{
    // With the anchor at the corner, the position is the cell's bottom-left corner.
    cell->setAnchorPoint(GxPoint(0.0f, 0.0f));
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

void GxTableView::addCellIfNecessary(GxTableViewCell* cell)
{
    if (cell->getParent() != m_pContainer)
        m_pContainer->addChild(cell);
    // The sorted insert keys on the index, so setIndexForCell must run first.
    m_pCellsUsed->insertSortedObject(cell);
    m_pIndices.insert(cell->getIdx());
}

void GxTableView::scrollViewDidScroll(GxScrollView* view)
{
    const unsigned int count = cellCount();
    if (count == 0)
        return;
    if (m_pTableViewDelegate)
        m_pTableViewDelegate->scrollViewDidScroll(this);

    const unsigned int maxIdx = count - 1;
    const GxPoint contentOffset = getContentOffset();
    // The container point at the view's bottom-left corner.
    GxPoint offset(-contentOffset.x, -contentOffset.y);
    // View length in container units: a 300 view at scale 2 covers 150.
    const float viewHeight = m_tViewSize.height / m_pContainer->getScaleY();
    // Top-down, the first index sits at the view's top edge, so the search starts there and ends
    // at the bottom edge; bottom-up it runs upward.
    if (m_eVordering == GxTableViewFillTopDown)
        offset.y += viewHeight;
    unsigned int startIdx = indexFromOffset(offset);
    // Past the end of the list, so the last index is used.
    if (startIdx == GX_INVALID_INDEX)
        startIdx = maxIdx;
    if (m_eVordering == GxTableViewFillTopDown)
        offset.y -= viewHeight;
    else
        offset.y += viewHeight;
    offset.x += m_tViewSize.width / m_pContainer->getScaleX();
    unsigned int endIdx = indexFromOffset(offset);
    if (endIdx == GX_INVALID_INDEX)
        endIdx = maxIdx;

    // The sorted order lets cells below the range be recycled from the front and cells above it
    // from the back.
    while (m_pCellsUsed->count() > 0) {
        GxTableViewCell* cell = static_cast<GxTableViewCell*>(m_pCellsUsed->objectAtIndex(0));
        if (cell->getIdx() >= startIdx)
            break;
        moveCellOutOfSight(cell);
    }
    while (m_pCellsUsed->count() > 0) {
        GxTableViewCell* cell = static_cast<GxTableViewCell*>(m_pCellsUsed->lastObject());
        const unsigned int idx = cell->getIdx();
        if (!(idx <= maxIdx && idx > endIdx))
            break;
        moveCellOutOfSight(cell);
    }
    // Only indices not yet shown go to the data source.
    for (unsigned int i = startIdx; i <= endIdx; ++i)
        if (m_pIndices.find(i) == m_pIndices.end())
            updateCellAtIndex(i);
}

bool GxTableView::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isVisible())
        return false;
    const bool touchResult = GxScrollView::gxTouchBegan(touch, event);
    // Counted after the base view took the touch; a second finger cancels the highlight.
    if (m_pTouches->count() == 1) {
        const unsigned int index = indexFromOffset(m_pContainer->convertTouchToNodeSpace(touch));
        m_pTouchedCell = index == GX_INVALID_INDEX ? nullptr : cellAtIndex(index);
        if (m_pTouchedCell && m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellHighlight(this, m_pTouchedCell);
    } else if (m_pTouchedCell) {
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
    return touchResult;
}

void GxTableView::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    GxScrollView::gxTouchMoved(touch, event);
    // Once the base view sees a drag, the touch is no longer a tap.
    if (m_pTouchedCell && isTouchMoved()) {
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

void GxTableView::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    if (!isVisible())
        return;
    if (m_pTouchedCell) {
        // Only the origin goes to world space; the size stays in the parent's units.
        GxRect box = getBoundingBox();
        if (m_pParent)
            box.origin = m_pParent->convertToWorldSpace(box.origin);
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
            // A tap counts only when released inside the view.
            if (box.containsPoint(touch->getLocation()))
                m_pTableViewDelegate->tableCellTouched(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
    GxScrollView::gxTouchEnded(touch, event);
}

void GxTableView::gxTouchCancelled(GxTouch* touch, GxEvent* event)
{
    GxScrollView::gxTouchCancelled(touch, event);
    // Cancelled touches unhighlight but never report a tap.
    if (m_pTouchedCell) {
        if (m_pTableViewDelegate)
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

}  // namespace extension
}  // namespace g2d
