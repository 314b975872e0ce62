// The base of the selectable nodes a menu tracks under the finger and that keyboard navigation
// moves between. Activation calls a member function of a target object with the item as sender.
// The target is never retained: whoever sets it keeps it alive while the item can be activated.
// Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxNodeRGBA.h"

namespace g2d {

// A member function of the target's class that takes the sender.
typedef void (GxObject::*MenuItemSelector)(GxObject* sender);
#define menu_selector(_SELECTOR) static_cast<g2d::MenuItemSelector>(&_SELECTOR)

class GxMenuItem : public GxNodeRGBA {
public:
    // Not selected, not enabled, no target, no selector, no script handler.
    GxMenuItem();
    // Unregisters the script tap handler.
    ~GxMenuItem() override;

    static GxMenuItem* create();
    static GxMenuItem* create(GxObject* target, MenuItemSelector selector);
    // Anchor in the middle; enabled, not selected. Always true.
    bool initWithTarget(GxObject* target, MenuItemSelector selector);

    // Position and content size; scale and rotation are not applied.
    GxRect rect();
    // Replaces both; the target is not retained.
    void setTarget(GxObject* target, MenuItemSelector selector);
    GxObject* getTarget() const { return m_pListener; }

    // Nothing to premultiply.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // Calls the selector on the target (both set), then the script engine; nothing while disabled.
    // The item holds itself meanwhile, so the selector may remove it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);
    virtual bool isSelected();

    int getScriptTapHandler() const { return m_nScriptTapHandler; }

protected:
    bool m_bSelected;
    bool m_bEnabled;
    GxObject* m_pListener;  // not retained
    MenuItemSelector m_pfnSelector;
    int m_nScriptTapHandler;
};

}  // namespace g2d
