// A menu item that shows a label node (one that has a text and a colour): it zooms to 1.2 times
// its resting scale while selected and greys its label while disabled. Main thread only.
#pragma once

#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {

enum {
    // The tag of the selection zoom.
    kGxZoomActionTag = static_cast<int>(0xC0C05002u),
};

class GxMenuItemLabel : public GxMenuItem {
public:
    // No label, resting scale 0.
    GxMenuItemLabel();
    ~GxMenuItemLabel() override;

    static GxMenuItemLabel* create(GxNode* label, GxObject* target, MenuItemSelector selector);
    static GxMenuItemLabel* create(GxNode* label);
    // Resting scale 1, disabled colour (126, 126, 126); colour and opacity cascade. Always true.
    bool initWithLabel(GxNode* label, GxObject* target, MenuItemSelector selector);

    // The label's text, then its size as the item's.
    void setString(const char* text);

    // Nothing while disabled. Activation snaps back to the resting scale first.
    void activate() override;
    void selected() override;
    void unselected() override;
    // Disabling keeps the label's colour and shows the disabled one; enabling restores it.
    void setEnabled(bool enabled) override;

    virtual const gxColor3B& getDisabledColor();
    // An already disabled label keeps its present colour.
    virtual void setDisabledColor(const gxColor3B& color);
    virtual GxNode* getLabel();
    // Adds the label as a child anchored at its corner and takes its size, then removes the old
    // label with cleanup. The current label given again changes nothing.
    virtual void setLabel(GxNode* label);

protected:
    gxColor3B m_tDisabledColor;
    GxNode* m_pLabel;  // a child
    gxColor3B m_tColorBackup;
    float m_fOriginalScale;
};

}  // namespace g2d
