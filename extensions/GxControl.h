// The base of the control widgets: a layer with a control state, enabled, selected and
// highlighted flags, touch positions relative to the control, and control events connected to
// target-action pairs. A subclass decides which touches raise which events and sends them; the
// base calls every action registered for them. Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxLayerRGBA.h"
#include "extensions/GxInvocation.h"

namespace g2d {

class GxArray;
class GxDictionary;
class GxTouch;

namespace extension {

// One bit per state.
typedef int GxControlState;
enum {
    GxControlStateNormal = 1 << 0,
    GxControlStateHighlighted = 1 << 1,
    GxControlStateDisabled = 1 << 2,
    GxControlStateSelected = 1 << 3,
};

class GxControl : public GxLayerRGBA {
public:
    GxControl();
    // Releases the dispatch table with its lists and invocations.
    ~GxControl() override;

    // Null when init fails.
    static GxControl* create();
    // The layer's init, state Normal, enabled and neither selected nor highlighted (through the
    // virtual setters, so subclass overrides run), touch priority 1, an empty dispatch table.
    // Touch input stays off: subclasses switch it on.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Targeted at the touch priority, swallowing the touches it claims.
    void registerWithTouchDispatcher() override;

    // Stored, then passed to the direct children that have the colour interface.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual GxControlState getState() { return m_eState; }
    // State Normal when enabled, Disabled when not; then needsLayout.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() { return m_bEnabled; }
    // The flag, then needsLayout; the state is left alone.
    virtual void setSelected(bool selected);
    virtual bool isSelected() { return m_bSelected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() { return m_bHighlighted; }
    // Subclasses rebuild their look from the current state here; it runs during init too.
    virtual void needsLayout() {}

    // For each event bit 0 to 8 in the set, lowest first, the actions registered for it in the
    // order of registration, each given its own single event.
    virtual void sendActionsForControlEvents(GxControlEvent controlEvents);
    // One invocation per event bit of the set.
    virtual void addTargetWithActionForControlEvents(GxObject* target, SEL_GxControlHandler action,
                                                     GxControlEvent controlEvents);
    // For each event bit: both null empties the event's list; otherwise every invocation that
    // matches goes, a null target or a null action matching any.
    virtual void removeTargetWithActionForControlEvents(GxObject* target, SEL_GxControlHandler action,
                                                        GxControlEvent controlEvents);

    // The touch in the control's node space.
    virtual GxPoint getTouchLocation(GxTouch* touch);
    // Whether the touch lies in the control's bounding box, edges included.
    virtual bool isTouchInside(GxTouch* touch);

    // Whether every ancestor is visible; the control's own flag is not looked at.
    bool hasVisibleParents();

protected:
    // The event's list, created on first use.
    GxArray* dispatchListForControlEvent(GxControlEvent controlEvent);
    void addTargetWithActionForControlEvent(GxObject* target, SEL_GxControlHandler action,
                                            GxControlEvent controlEvent);
    void removeTargetWithActionForControlEvent(GxObject* target, SEL_GxControlHandler action,
                                               GxControlEvent controlEvent);

    bool m_bOpacityModifyRGB;
    GxControlState m_eState;
    bool m_bEnabled;
    bool m_bSelected;
    bool m_bHighlighted;
    GxDictionary* m_pDispatchTable;  // owned; event bit -> GxArray of GxInvocation
};

}  // namespace extension
}  // namespace g2d
