/*
 * A menu item that holds a retained array of sub-items and shows one of them as its child under
 * kGxCurrentItemTag. setSelectedIndex swaps which sub-item is that child and resizes the toggle to
 * it. activate steps the index around the array. selected and unselected are passed to the shown
 * sub-item, and setEnabled to every sub-item. Both init paths set the index to UINT32_MAX before
 * calling setSelectedIndex(0), so the first call is never taken as "same index". With no sub-items
 * that sentinel remains and nothing is shown.
 */
#include "engine/menu_nodes/GxMenuItemToggle.h"

#include "engine/base/GxArray.h"

namespace g2d {

GxMenuItemToggle::GxMenuItemToggle() : m_uSelectedIndex(0), m_pSubItems(nullptr) {}

GxMenuItemToggle::~GxMenuItemToggle()
{
    // Drops the reference taken when the array was stored.
    if (m_pSubItems)
        m_pSubItems->release();
}

GxMenuItemToggle* GxMenuItemToggle::createWithTarget(GxObject* target, MenuItemSelector selector, GxMenuItem* item,
                                                     ...)
{
    va_list args;
    // The variable list must end with a null item, because init reads it until then.
    va_start(args, item);
    GxMenuItemToggle* toggle = new GxMenuItemToggle();
    toggle->initWithTarget(target, selector, item, args);
    toggle->autorelease();
    // va_end comes after init has used up the list.
    va_end(args);
    return toggle;
}

GxMenuItemToggle* GxMenuItemToggle::create()
{
    // A toggle with an empty array shows nothing until sub-items are added.
    return create(nullptr);
}

GxMenuItemToggle* GxMenuItemToggle::create(GxMenuItem* item)
{
    GxMenuItemToggle* toggle = new GxMenuItemToggle();
    toggle->initWithItem(item);
    toggle->autorelease();
    return toggle;
}

bool GxMenuItemToggle::initWithTarget(GxObject* target, MenuItemSelector selector, GxMenuItem* item, va_list args)
{
    GxMenuItem::initWithTarget(target, selector);
    // The new array is retained and replaces any array from an earlier init.
    GxArray* items = GxArray::create();
    items->retain();
    if (m_pSubItems)
        m_pSubItems->release();
    m_pSubItems = items;
    // The loop starts with item itself and ends at the first null. A null item gives an empty
    // array.
    for (GxMenuItem* i = item; i; i = va_arg(args, GxMenuItem*))
        m_pSubItems->addObject(i);
    // With an empty array, setSelectedIndex returns early and the index stays at this sentinel.
    m_uSelectedIndex = UINT32_MAX;
    setSelectedIndex(0);
    return true;
}

bool GxMenuItemToggle::initWithItem(GxMenuItem* item)
{
    GxMenuItem::initWithTarget(nullptr, nullptr);
    // setSubItems retains the array.
    setSubItems(GxArray::create());
    if (item)
        m_pSubItems->addObject(item);
    m_uSelectedIndex = UINT32_MAX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void GxMenuItemToggle::addSubItem(GxMenuItem* item)
{
    // Without an array the call does nothing. The index and the shown sub-item stay.
    if (m_pSubItems)
        m_pSubItems->addObject(item);
}

GxMenuItem* GxMenuItemToggle::getSelectedItem()
{
    // Covers a missing array and any index past the end, including the UINT32_MAX sentinel.
    if (!m_pSubItems || m_uSelectedIndex >= m_pSubItems->count())
        return nullptr;
    return static_cast<GxMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

unsigned int GxMenuItemToggle::getSelectedIndex()
{
    return m_uSelectedIndex;
}

void GxMenuItemToggle::setSelectedIndex(unsigned int index)
{
    // With an empty array, the index is not stored.
    if (index == m_uSelectedIndex || !m_pSubItems || m_pSubItems->count() == 0)
        return;
    m_uSelectedIndex = index;
    // The array still holds the sub-item. Removing it without cleanup keeps its actions for when
    // it is shown again.
    if (GxNode* shown = getChildByTag(kGxCurrentItemTag))
        shown->removeFromParentAndCleanup(false);
    // An index past the array shows nothing.
    GxMenuItem* item = getSelectedItem();
    if (!item)
        return;
    // The tag lets the next switch find this child.
    addChild(item, 0, kGxCurrentItemTag);
    const GxSize size = item->getContentSize();
    setContentSize(size);
    // Placed at the middle of the new size; for example, 100 by 40 gives (50, 20).
    item->setPosition(GxPoint(size.width / 2, size.height / 2));
}

GxArray* GxMenuItemToggle::getSubItems()
{
    return m_pSubItems;
}

void GxMenuItemToggle::setSubItems(GxArray* items)
{
    // Retain before release, so passing the current array again keeps it alive.
    if (items)
        items->retain();
    if (m_pSubItems)
        m_pSubItems->release();
    m_pSubItems = items;
}

void GxMenuItemToggle::activate()
{
    // Wraps around the array; for example, with 3 items, 2 steps to 0. The UINT32_MAX sentinel
    // plus 1 wraps to 0, so the first activation after an empty start shows item 0.
    if (m_bEnabled && m_pSubItems && m_pSubItems->count() > 0)
        setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
    // The base activation runs after the step, so it sees the new index.
    GxMenuItem::activate();
}

void GxMenuItemToggle::selected()
{
    GxMenuItem::selected();
    // Only the shown sub-item is told.
    if (GxMenuItem* item = getSelectedItem())
        item->selected();
}

void GxMenuItemToggle::unselected()
{
    GxMenuItem::unselected();
    if (GxMenuItem* item = getSelectedItem())
        item->unselected();
}

void GxMenuItemToggle::setEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    GxMenuItem::setEnabled(enabled);
    if (!m_pSubItems)
        return;
    // Every sub-item changes, not only the shown one, so a hidden sub-item is already in step when
    // it is shown.
    for (uint32_t i = 0; i < m_pSubItems->count(); ++i)
        static_cast<GxMenuItem*>(m_pSubItems->objectAtIndex(i))->setEnabled(enabled);
}

// The value is ignored.
void GxMenuItemToggle::setOpacityModifyRGB(bool) {}

bool GxMenuItemToggle::isOpacityModifyRGB()
{
    // Always false.
    return false;
}

}  // namespace g2d
