/*
 * A menu item that wraps a label node as its child, zooms it while selected and recolours it while
 * disabled. Selection runs a tagged zoom toward 1.2 times the resting scale, unselection scales
 * back to that resting scale, and activation stops every action and snaps to it. The three share
 * m_fOriginalScale, which is read only when no zoom runs. Disabling stores the label's colour in
 * m_tColorBackup, and enabling puts it back. The create functions run initWithLabel, which sets
 * the starting scale and colours.
 */
#include "engine/menu_nodes/GxMenuItemLabel.h"

#include "engine/actions/GxScaleTo.h"
#include "engine/label_nodes/GxLabelProtocol.h"

namespace g2d {

namespace {
// Seconds taken by each zoom, in or out.
const float kZoomDuration = 0.1f;
// The selected scale is the resting scale times this factor; for example, resting 0.5 zooms to
// 0.6.
const float kZoomFactor = 1.2f;
}  // namespace

GxMenuItemLabel::GxMenuItemLabel()
    : m_tDisabledColor{0, 0, 0}, m_pLabel(nullptr), m_tColorBackup{0, 0, 0}, m_fOriginalScale(0.0f)
{
}

GxMenuItemLabel::~GxMenuItemLabel() {}

// initWithLabel always returns true, so its result is not checked. The item is returned
// autoreleased.
GxMenuItemLabel* GxMenuItemLabel::create(GxNode* label, GxObject* target, MenuItemSelector selector)
{
    GxMenuItemLabel* item = new GxMenuItemLabel();
    item->initWithLabel(label, target, selector);
    item->autorelease();
    return item;
}

GxMenuItemLabel* GxMenuItemLabel::create(GxNode* label)
{
    // No target and no selector.
    return create(label, nullptr, nullptr);
}

bool GxMenuItemLabel::initWithLabel(GxNode* label, GxObject* target, MenuItemSelector selector)
{
    initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    // The backup starts white, so an enable that follows no earlier disable paints the label
    // white.
    m_tColorBackup = gxColor3B{255, 255, 255};
    setDisabledColor(gxColor3B{126, 126, 126});
    setLabel(label);
    // The item's colour and opacity reach the label through the cascade.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void GxMenuItemLabel::setString(const char* text)
{
    // Only labels that implement the label protocol take the text. Any other node ignores the call
    // and keeps the item's size.
    if (GxLabelProtocol* label = dynamic_cast<GxLabelProtocol*>(m_pLabel)) {
        label->setString(text);
        // The item takes the label's new size, so its area follows the text.
        setContentSize(m_pLabel->getContentSize());
    }
}

void GxMenuItemLabel::activate()
{
    if (!m_bEnabled)
        return;
    // Stops a running zoom, so no later frame undoes the snap. This also stops every other action
    // on the item.
    stopAllActions();
    setScale(m_fOriginalScale);
    GxMenuItem::activate();
}

void GxMenuItemLabel::selected()
{
    if (!m_bEnabled)
        return;
    GxMenuItem::selected();
    // The resting scale is read only while no zoom runs, so that a second select inside the
    // zoom does not take the zoomed scale for the resting one.
    if (GxAction* zoom = getActionByTag(kGxZoomActionTag))
        stopAction(zoom);
    else
        m_fOriginalScale = getScale();
    // For example, a resting scale of 1 reaches 1.2 after 0.1 seconds.
    GxAction* zoom = GxScaleTo::create(kZoomDuration, m_fOriginalScale * kZoomFactor);
    zoom->setTag(kGxZoomActionTag);
    runAction(zoom);
}

void GxMenuItemLabel::unselected()
{
    if (!m_bEnabled)
        return;
    GxMenuItem::unselected();
    // Stops the zoom-in, so two scale actions never run at once. The way back starts from wherever
    // the zoom-in stopped.
    stopActionByTag(kGxZoomActionTag);
    GxAction* zoom = GxScaleTo::create(kZoomDuration, m_fOriginalScale);
    zoom->setTag(kGxZoomActionTag);
    runAction(zoom);
}

void GxMenuItemLabel::setEnabled(bool enabled)
{
    // Colours swap only on a real change. A second disable would otherwise copy the grey into the
    // backup.
    if (m_bEnabled != enabled) {
        // A label without the RGBA interface keeps its colour, but the item's state still changes.
        if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pLabel)) {
            if (enabled) {
                rgba->setColor(m_tColorBackup);
            } else {
                m_tColorBackup = rgba->getColor();
                rgba->setColor(m_tDisabledColor);
            }
        }
    }
    GxMenuItem::setEnabled(enabled);
}

const gxColor3B& GxMenuItemLabel::getDisabledColor()
{
    return m_tDisabledColor;
}

void GxMenuItemLabel::setDisabledColor(const gxColor3B& color)
{
    m_tDisabledColor = color;
}

GxNode* GxMenuItemLabel::getLabel()
{
    return m_pLabel;
}

void GxMenuItemLabel::setLabel(GxNode* label)
{
    // Adding the current label again would put it in the children twice.
    if (label && label == m_pLabel)
        return;
    // The new label is added before the old one is removed. A null label removes the old one,
    // keeps the item's size and leaves no label.
    if (label) {
        addChild(label);
        label->setAnchorPoint(GxPoint(0.0f, 0.0f));
        setContentSize(label->getContentSize());
    }
    if (m_pLabel)
        removeChild(m_pLabel, true);
    m_pLabel = label;
}

}  // namespace g2d
