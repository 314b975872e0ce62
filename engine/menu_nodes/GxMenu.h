// A layer of menu items: it claims a single touch that begins on one of its items, keeps the
// item under the finger highlighted while the touch moves and activates it where the touch
// ends. It also lays its children out in a column, a row or a grid. Registered targeted at
// priority -128 and swallowing, so it is asked before the layers at their default priority.
// Main thread only.
#pragma once

#include <cstdarg>

#include "engine/scene/GxLayerRGBA.h"

namespace g2d {

class GxArray;
class GxMenuItem;

enum GxMenuState {
    kGxMenuStateWaiting = 0,
    kGxMenuStateTrackingTouch = 1,
};

enum {
    kGxMenuHandlerPriority = -128,
};

class GxMenu : public GxLayerRGBA {
public:
    GxMenu();
    ~GxMenu() override;

    // Autoreleased; null only when the layer cannot be initialised.
    static GxMenu* create();
    // Items up to a terminating null, as children in that order.
    static GxMenu* create(GxMenuItem* item, ...);
    static GxMenu* createWithItem(GxMenuItem* item);
    static GxMenu* createWithItems(GxMenuItem* firstItem, va_list args);
    static GxMenu* createWithArray(GxArray* items);

    bool init() override;
    // Window-sized, centred; touch on; each item (up to a null) a child with z order = its index.
    bool initWithArray(GxArray* items);

    // Straight to the node's forms: any node may be a child.
    void addChild(GxNode* child) override;
    void addChild(GxNode* child, int zOrder) override;
    void addChild(GxNode* child, int zOrder, int tag) override;
    // Forgets the selected item when it is the one removed.
    void removeChild(GxNode* child, bool cleanup) override;
    using GxNode::removeChild;
    // A tracked touch ends without activation; then the layer unregisters.
    void onExit() override;

    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;
    void registerWithTouchDispatcher() override;

    // Nothing to premultiply.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // While false no touch is claimed; a touch already tracked goes on to its end.
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);

    // Changes the dispatcher's priority of this menu's handler; the layer's stored priority stays.
    void setTouchHandlerPriority(int priority);

    // The first visible, enabled item (in children order) whose content rectangle holds the
    // touch, edges included; scale, rotation and skew through the node-space conversion.
    GxMenuItem* itemUnderTouch(GxTouch* touch);

    int getState() const { return m_eState; }
    GxMenuItem* getSelectedItem() const { return m_pSelectedItem; }

    // A column centred on the origin, the first child on top; heights times scale Y.
    void alignItemsVertically();
    void alignItemsVerticallyWithGap(float gap);
    // A row centred on the origin, the first child leftmost; widths times scale X.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithGap(float gap);
    // Items per row, top row first, terminated by a 0; rows spread across the window width.
    void alignItemsInColumns(unsigned int columns, ...);
    // The argument-list form (a separate name: a literal 0 would also convert to a va_list).
    void alignItemsInColumnsWithList(unsigned int columns, va_list args);
    void alignItemsInColumnsWithArray(GxArray* rows);
    // Items per column, left column first, terminated by a 0.
    void alignItemsInRows(unsigned int rows, ...);
    void alignItemsInRowsWithList(unsigned int rows, va_list args);
    void alignItemsInRowsWithArray(GxArray* columns);

protected:
    // The selected item while it is still a child; forgotten otherwise (children removed
    // through removeAllChildren do not pass through removeChild).
    GxMenuItem* trackedItem();

    bool m_bEnabled;
    int m_eState;
    GxMenuItem* m_pSelectedItem;  // not retained: a child
};

}  // namespace g2d
