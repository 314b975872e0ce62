/*
 * A layer that turns single touches on its items into activations and lays out its children.
 * gxTouchBegan claims a touch only while waiting, enabled and visible up through every ancestor,
 * and only over an item; it selects that item and enters the tracking state. gxTouchMoved moves
 * the selection to the item under the finger, gxTouchEnded activates whatever is still selected,
 * and gxTouchCancelled or onExit drop it, each returning to waiting. trackedItem first checks that
 * the stored item is still a child. The grid layouts fit their zero-terminated counts to the
 * number of node children, then measure in one pass and place in a second.
 */
#include "engine/menu_nodes/GxMenu.h"

#include <cstdint>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxInteger.h"
#include "engine/director/GxDirector.h"
#include "engine/director/GxDispatchers.h"
#include "engine/input/GxTouch.h"
#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {

namespace {

// Gap used by the single-column and single-row layouts when none is given.
const float kDefaultPadding = 5.0f;

// Reads each element as a GxInteger and keeps its value. A null array gives an empty list, which
// coveringCounts turns into one row or column holding every child.
std::vector<uint32_t> integerArrayToVector(GxArray* array)
{
    std::vector<uint32_t> out;
    if (!array)
        return out;
    for (uint32_t i = 0; i < array->count(); ++i)
        out.push_back(static_cast<uint32_t>(static_cast<GxInteger*>(array->objectAtIndex(i))->getValue()));
    return out;
}

// Counts that place exactly `children` items: a row (or column) of count 0 still takes one item,
// as the placement loops end it after one. Counts past the last child are dropped, a shortfall
// becomes one last row of the remaining children; either mismatch is logged once.
std::vector<uint32_t> coveringCounts(const std::vector<uint32_t>& counts, uint32_t children, const char* what)
{
    std::vector<uint32_t> out;
    uint32_t remaining = children;
    for (uint32_t c : counts) {
        if (remaining == 0)
            break;
        // For counts {2, 0, 3} and 4 children: 2 takes 2 (2 left), 0 takes 1 (1 left), and 3 wants
        // more than the 1 left, so 1 is stored instead. The result is {2, 0, 1} plus a log line.
        const uint32_t takes = c == 0 ? 1 : c;
        if (takes > remaining) {
            out.push_back(remaining);
            remaining = 0;
            break;
        }
        out.push_back(c);
        remaining -= takes;
    }
    if (remaining > 0)
        out.push_back(remaining);
    // Both a truncation and an appended row make the result differ from the input, so this one
    // check logs either case; an exact fit logs nothing.
    if (out != counts)
        engineLog("GxMenu: %s counts do not add up to the %u children; the rest form a last %s", what, children,
                  what[0] == 'r' ? "row" : "column");
    return out;
}

// Collects counts from the first argument up to, and not including, the terminating 0; a first
// count of 0 gives an empty list. va_arg cannot tell where the arguments stop, so callers must end
// them with a 0.
std::vector<uint32_t> boxedCounts(unsigned int first, va_list args)
{
    std::vector<uint32_t> out;
    for (unsigned int c = first; c; c = va_arg(args, unsigned int))
        out.push_back(c);
    return out;
}

GxArray* boxCounts(const std::vector<uint32_t>& counts)
{
    GxArray* array = GxArray::create();
    for (uint32_t c : counts)
        array->addObject(GxInteger::create(static_cast<int>(c)));
    return array;
}

// Every child that is a node, in children order.
template <class Fn>
void forEachNode(GxArray* children, Fn fn)
{
    if (!children)
        return;
    for (uint32_t i = 0; i < children->count(); ++i) {
        GxObject* object = children->objectAtIndex(i);
        // A null entry ends the walk, so children after it are not visited; objects that are not
        // nodes are skipped.
        if (!object)
            break;
        if (GxNode* node = dynamic_cast<GxNode*>(object))
            fn(node);
    }
}

// Drops the fraction, so a height of 20.7 becomes 20; the grid layouts compare and sum these
// whole-number sizes.
uint32_t truncated(float value)
{
    return static_cast<uint32_t>(value);
}

}  // namespace

// Disabled until initWithArray runs, so a menu that was never initialised claims no touches.
GxMenu::GxMenu() : m_bEnabled(false), m_eState(kGxMenuStateWaiting), m_pSelectedItem(nullptr) {}

GxMenu::~GxMenu() {}

GxMenu* GxMenu::create()
{
    // With a null first item no argument list is read, so the result is an empty menu.
    return create(nullptr, nullptr);
}

GxMenu* GxMenu::create(GxMenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    GxMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

GxMenu* GxMenu::createWithItem(GxMenuItem* item)
{
    return create(item, nullptr);
}

GxMenu* GxMenu::createWithItems(GxMenuItem* firstItem, va_list args)
{
    GxArray* items = nullptr;
    if (firstItem) {
        items = GxArray::createWithObjects(firstItem, nullptr);
        // Pulls item pointers until the first null, so the list must end with one.
        for (GxMenuItem* item = va_arg(args, GxMenuItem*); item; item = va_arg(args, GxMenuItem*))
            items->addObject(item);
    }
    return createWithArray(items);
}

GxMenu* GxMenu::createWithArray(GxArray* items)
{
    GxMenu* menu = new GxMenu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool GxMenu::init()
{
    return initWithArray(nullptr);
}

bool GxMenu::initWithArray(GxArray* items)
{
    if (!GxLayerRGBA::init())
        return false;
    // registerWithTouchDispatcher reads this priority back through getTouchPriority.
    setTouchPriority(kGxMenuHandlerPriority);
    setTouchMode(kGxTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    setContentSize(win);
    // The grid layouts subtract half the window width or height from their positions, matching
    // this window-sized, centred placement.
    setPosition(GxPoint(win.width / 2, win.height / 2));

    if (items && items->count() > 0) {
        for (uint32_t i = 0; i < items->count(); ++i) {
            GxObject* object = items->objectAtIndex(i);
            if (!object)
                break;
            // Each item's index becomes its z order; a null entry ends the loop and leaves later
            // items out.
            addChild(static_cast<GxNode*>(object), static_cast<int>(i));
        }
    }
    m_pSelectedItem = nullptr;
    m_eState = kGxMenuStateWaiting;
    // Colour and opacity set on the menu pass on to its children, so tinting or fading the menu
    // reaches every item.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void GxMenu::addChild(GxNode* child)
{
    GxNode::addChild(child);
}

void GxMenu::addChild(GxNode* child, int zOrder)
{
    GxNode::addChild(child, zOrder);
}

void GxMenu::addChild(GxNode* child, int zOrder, int tag)
{
    GxNode::addChild(child, zOrder, tag);
}

void GxMenu::removeChild(GxNode* child, bool cleanup)
{
    // The selection is cleared before removal so later touch callbacks cannot reach the removed
    // item. The state is left as it is, and trackedItem yields null for the rest of the touch.
    if (child && static_cast<GxNode*>(m_pSelectedItem) == child)
        m_pSelectedItem = nullptr;
    GxNode::removeChild(child, cleanup);
}

void GxMenu::onExit()
{
    // Only a tracked touch has an item to reset. It is unselected without activation, and the
    // state returns to waiting so touches can be claimed again.
    if (m_eState == kGxMenuStateTrackingTouch) {
        if (GxMenuItem* item = trackedItem()) {
            item->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kGxMenuStateWaiting;
    }
    GxLayer::onExit();
}

void GxMenu::registerWithTouchDispatcher()
{
    if (GxTouchDispatcher* dispatcher = GxDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
}

void GxMenu::setTouchHandlerPriority(int priority)
{
    // Only the dispatcher's record changes. getTouchPriority keeps the old value, so a later
    // registerWithTouchDispatcher uses that old value.
    if (GxTouchDispatcher* dispatcher = GxDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->setPriority(priority, this);
}

void GxMenu::setOpacityModifyRGB(bool) {}

bool GxMenu::isOpacityModifyRGB()
{
    return false;
}

bool GxMenu::isEnabled()
{
    return m_bEnabled;
}

void GxMenu::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

GxMenuItem* GxMenu::trackedItem()
{
    // An item removed by a path that skips removeChild is forgotten here instead of being used.
    if (m_pSelectedItem && !(m_pChildren && m_pChildren->containsObject(m_pSelectedItem)))
        m_pSelectedItem = nullptr;
    return m_pSelectedItem;
}

GxMenuItem* GxMenu::itemUnderTouch(GxTouch* touch)
{
    const GxPoint location = touch->getLocation();
    if (!m_pChildren)
        return nullptr;
    // Children order settles overlaps: the first hit wins whatever the z order. Hidden or disabled
    // items are passed over, so an item below one can still be hit.
    for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
        GxObject* object = m_pChildren->objectAtIndex(i);
        if (!object)
            break;
        GxMenuItem* item = dynamic_cast<GxMenuItem*>(object);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const GxPoint local = item->convertToNodeSpace(location);
        GxRect r = item->rect();
        // The touch is taken into the item's own space and tested against (0, 0, width, height). A
        // 40 by 20 item is therefore tested against (0, 0, 40, 20) wherever the item sits.
        r.origin = GxPointZero;
        if (r.containsPoint(local))
            return item;
    }
    return nullptr;
}

bool GxMenu::gxTouchBegan(GxTouch* touch, GxEvent*)
{
    // Returning false leaves the touch to other handlers; a second finger during tracking is
    // declined too.
    if (m_eState != kGxMenuStateWaiting || !isVisible() || !m_bEnabled)
        return false;
    // An item under a hidden ancestor is not drawn, so it must not be hit either.
    for (GxNode* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    m_pSelectedItem = itemUnderTouch(touch);
    if (!m_pSelectedItem)
        return false;
    m_eState = kGxMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

void GxMenu::gxTouchMoved(GxTouch* touch, GxEvent*)
{
    GxMenuItem* current = itemUnderTouch(touch);
    GxMenuItem* previous = trackedItem();
    // Sliding off every item makes current null. The old item is unselected and nothing stays
    // selected, so lifting the finger there activates nothing; sliding back reselects an item.
    if (current == previous)
        return;
    if (previous)
        previous->unselected();
    m_pSelectedItem = current;
    if (current)
        current->selected();
}

void GxMenu::gxTouchEnded(GxTouch*, GxEvent*)
{
    // The item's selector may remove the item, or this menu with the layer that holds it; both
    // are still used until the touch is done.
    retain();
    // This is null when the touch slid off every item or the item left the menu, and the touch
    // then ends with no activation.
    if (GxMenuItem* item = trackedItem()) {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    // The state is reset while this menu is still held, because the release below may destroy it.
    m_eState = kGxMenuStateWaiting;
    release();
}

void GxMenu::gxTouchCancelled(GxTouch*, GxEvent*)
{
    if (GxMenuItem* item = trackedItem())
        item->unselected();
    m_eState = kGxMenuStateWaiting;
}

// --- Layout ---------------------------------------------------------------------------------

void GxMenu::alignItemsVertically()
{
    alignItemsVerticallyWithGap(kDefaultPadding);
}

void GxMenu::alignItemsVerticallyWithGap(float gap)
{
    // Starting at minus one gap gives n - 1 gaps for n children. Heights 20 and 30 with gap 5 give
    // 55, so y starts at 27.5 and the centres fall at 17.5 and -12.5.
    float total = -gap;
    forEachNode(m_pChildren, [&](GxNode* n) { total += n->getContentSize().height * n->getScaleY() + gap; });
    float y = total / 2.0f;
    forEachNode(m_pChildren, [&](GxNode* n) {
        const float h = n->getContentSize().height * n->getScaleY();
        n->setPosition(GxPoint(0.0f, y - h / 2.0f));
        y -= h + gap;
    });
}

void GxMenu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithGap(kDefaultPadding);
}

void GxMenu::alignItemsHorizontallyWithGap(float gap)
{
    float total = -gap;
    forEachNode(m_pChildren, [&](GxNode* n) { total += n->getContentSize().width * n->getScaleX() + gap; });
    // Widths 40 and 60 with gap 5 give a total of 105. x starts at -52.5, and the centres fall at
    // -32.5 and 22.5.
    float x = -total / 2.0f;
    forEachNode(m_pChildren, [&](GxNode* n) {
        const float w = n->getContentSize().width * n->getScaleX();
        n->setPosition(GxPoint(x + w / 2.0f, 0.0f));
        x += w + gap;
    });
}

void GxMenu::alignItemsInColumns(unsigned int columns, ...)
{
    va_list args;
    va_start(args, columns);
    alignItemsInColumnsWithList(columns, args);
    va_end(args);
}

void GxMenu::alignItemsInColumnsWithList(unsigned int columns, va_list args)
{
    alignItemsInColumnsWithArray(boxCounts(boxedCounts(columns, args)));
}

void GxMenu::alignItemsInColumnsWithArray(GxArray* rows)
{
    uint32_t nodes = 0;
    forEachNode(m_pChildren, [&](GxNode*) { ++nodes; });
    // Fitting the counts to the node count keeps counts[row] in range in both passes. It also
    // completes the last row, which leaves placed at 0 for the second pass.
    const std::vector<uint32_t> counts = coveringCounts(integerArrayToVector(rows), nodes, "row");

    // Heights here are unscaled content sizes. Starting at -5 gives n - 1 gaps: rows whose tallest
    // items are 30 and 20 give 55.
    int32_t height = -5;
    uint32_t row = 0, rowHeight = 0, placed = 0, rowCount = 0;
    forEachNode(m_pChildren, [&](GxNode* n) {
        rowCount = counts[row];
        const float h = n->getContentSize().height;
        if (h > static_cast<float>(rowHeight))
            rowHeight = truncated(h);
        if (++placed >= rowCount) {
            height += static_cast<int32_t>(rowHeight + 5);
            placed = 0;
            rowHeight = 0;
            ++row;
        }
    });

    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    row = 0;
    rowHeight = 0;
    rowCount = 0;
    float w = 0.0f, x = 0.0f;
    // Integer halving turns 55 into 27, the top of the first row. Subtracting h / 2 below lines up
    // the items of a row at their tops when their anchor is in the middle.
    float y = static_cast<float>(height / 2);
    forEachNode(m_pChildren, [&](GxNode* n) {
        if (rowCount == 0) {
            rowCount = counts[row];
            // Items share the window width evenly. With width 480 and 3 items, w is 120 and they
            // land at 120, 240 and 360, which become -120, 0 and 120 after the half-width shift.
            w = win.width / static_cast<float>(rowCount + 1);
            x = w;
        }
        const float h = n->getContentSize().height;
        if (h > static_cast<float>(rowHeight))
            rowHeight = truncated(h);
        n->setPosition(GxPoint(x - win.width / 2.0f, y - h / 2.0f));
        x += w;
        if (++placed >= rowCount) {
            y -= static_cast<float>(rowHeight + 5);
            placed = 0;
            rowCount = 0;
            rowHeight = 0;
            ++row;
        }
    });
}

void GxMenu::alignItemsInRows(unsigned int rows, ...)
{
    va_list args;
    va_start(args, rows);
    alignItemsInRowsWithList(rows, args);
    va_end(args);
}

void GxMenu::alignItemsInRowsWithList(unsigned int rows, va_list args)
{
    alignItemsInRowsWithArray(boxCounts(boxedCounts(rows, args)));
}

void GxMenu::alignItemsInRowsWithArray(GxArray* columns)
{
    uint32_t nodes = 0;
    forEachNode(m_pChildren, [&](GxNode*) { ++nodes; });
    // As with rows, the fitted counts keep counts[column], widths and heights in range and leave
    // placed at 0 for the second pass.
    const std::vector<uint32_t> counts = coveringCounts(integerArrayToVector(columns), nodes, "column");

    std::vector<uint32_t> widths, heights;
    // Width starts at -10 and each column adds its widest item plus 10, so columns 40 and 60 wide
    // give 110. A column's height starts at -5 and adds each item's height plus 5, so heights 20
    // and 30 give 55.
    int32_t width = -10, columnHeight = -5;
    uint32_t column = 0, columnWidth = 0, placed = 0, columnCount = 0;
    forEachNode(m_pChildren, [&](GxNode* n) {
        columnCount = counts[column];
        const GxSize& size = n->getContentSize();
        if (size.width > static_cast<float>(columnWidth))
            columnWidth = truncated(size.width);
        columnHeight += static_cast<int32_t>(size.height + 5.0f);
        if (++placed >= columnCount) {
            widths.push_back(columnWidth);
            heights.push_back(static_cast<uint32_t>(columnHeight));
            width += static_cast<int32_t>(columnWidth + 10);
            placed = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    });

    const GxSize win = GxDirector::sharedDirector()->getWinSize();
    column = 0;
    columnWidth = 0;
    columnCount = 0;
    // A total width of 110 puts x at -55; with widths[0] of 40, the first column's items sit at x
    // = -35.
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    forEachNode(m_pChildren, [&](GxNode* n) {
        if (columnCount == 0) {
            columnCount = counts[column];
            // Each column starts from its own recorded height, shifted down by half the window
            // height as its items are placed.
            y = static_cast<float>(heights[column]);
        }
        const GxSize& size = n->getContentSize();
        if (size.width > static_cast<float>(columnWidth))
            columnWidth = truncated(size.width);
        n->setPosition(GxPoint(x + static_cast<float>(widths[column] / 2), y - win.height / 2.0f));
        y -= size.height + 10.0f;
        if (++placed >= columnCount) {
            x += static_cast<float>(columnWidth + 5);
            placed = 0;
            columnCount = 0;
            columnWidth = 0;
            ++column;
        }
    });
}

}  // namespace g2d
