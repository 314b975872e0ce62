// A menu item that shows one of its sub-items at a time (the child tagged 0xC0C05001, centred,
// its size taken by the toggle) and steps to the next one when activated, before its own target
// is called. The sub-items' own targets are never called. Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {

class GxArray;

enum {
    kGxCurrentItemTag = static_cast<int>(0xC0C05001u),
};

class GxMenuItemToggle : public GxMenuItem {
public:
    // Index 0, no sub-item array.
    GxMenuItemToggle();
    // Releases the sub-item array.
    ~GxMenuItemToggle() override;

    // Sub-items up to a terminating null.
    static GxMenuItemToggle* createWithTarget(GxObject* target, MenuItemSelector selector, GxMenuItem* item, ...);
    static GxMenuItemToggle* create();
    static GxMenuItemToggle* create(GxMenuItem* item);
    // Shows sub-item 0. Always true.
    bool initWithTarget(GxObject* target, MenuItemSelector selector, GxMenuItem* item, va_list args);
    bool initWithItem(GxMenuItem* item);

    // Appended; the shown sub-item stays.
    void addSubItem(GxMenuItem* item);
    // The sub-item at the index; null when the index names none.
    GxMenuItem* getSelectedItem();

    // Steps to the next sub-item while enabled, then the base activation.
    void activate() override;
    // The base operation, then the shown sub-item's.
    void selected() override;
    void unselected() override;
    // A change reaches every sub-item.
    void setEnabled(bool enabled) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual unsigned int getSelectedIndex();
    // A different index with sub-items present: the shown sub-item is taken out without cleanup
    // (its actions survive) and the one at the index, when there is one, shown instead.
    virtual void setSelectedIndex(unsigned int index);
    virtual GxArray* getSubItems();
    // Retained; the shown sub-item stays.
    virtual void setSubItems(GxArray* items);

protected:
    uint32_t m_uSelectedIndex;
    GxArray* m_pSubItems;  // retained
};

}  // namespace g2d
