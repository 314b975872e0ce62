/*
 * A selectable node that keeps selected and enabled flags. On activation it calls a member
 * function on an unretained target, then notifies the script engine. rect gives the item's box in
 * its parent's space from position, anchor and content size; GxMenu uses only its size.
 */
#include "engine/menu_nodes/GxMenuItem.h"

#include "engine/base/GxScriptSupport.h"

namespace g2d {

// Disabled until initWithTarget runs, so activate does nothing before then.
GxMenuItem::GxMenuItem()
    : m_bSelected(false), m_bEnabled(false), m_pListener(nullptr), m_pfnSelector(nullptr), m_nScriptTapHandler(0)
{
}

GxMenuItem::~GxMenuItem()
{
    unregisterScriptTapHandler();
}

GxMenuItem* GxMenuItem::create()
{
    return create(nullptr, nullptr);
}

GxMenuItem* GxMenuItem::create(GxObject* target, MenuItemSelector selector)
{
    GxMenuItem* item = new GxMenuItem();
    // The result is not checked; initWithTarget always returns true.
    item->initWithTarget(target, selector);
    item->autorelease();
    return item;
}

bool GxMenuItem::initWithTarget(GxObject* target, MenuItemSelector selector)
{
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_pListener = target;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

GxRect GxMenuItem::rect()
{
    const GxSize& size = getContentSize();
    const GxPoint& anchor = getAnchorPoint();
    const GxPoint& position = getPosition();
    // Position (100, 50), size 40 by 20 and anchor (0.5, 0.5) give (80, 40, 40, 20).
    return GxRect(position.x - size.width * anchor.x, position.y - size.height * anchor.y, size.width,
                  size.height);
}

void GxMenuItem::setTarget(GxObject* target, MenuItemSelector selector)
{
    m_pListener = target;
    m_pfnSelector = selector;
}

void GxMenuItem::setOpacityModifyRGB(bool) {}

bool GxMenuItem::isOpacityModifyRGB()
{
    return false;
}

void GxMenuItem::activate()
{
    if (!m_bEnabled)
        return;
    // The selector may take this item out of its menu, or the menu out of the scene; the item
    // is still read below.
    retain();
    if (m_pListener && m_pfnSelector)
        (m_pListener->*m_pfnSelector)(this);
    // This is independent of the target check above, so a scripted item with no selector still
    // reaches the script engine.
    if (m_eScriptType != kGxScriptTypeNone) {
        if (GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine())
            engine->runMenuItemEvent(this);
    }
    release();
}

void GxMenuItem::selected()
{
    m_bSelected = true;
}

void GxMenuItem::unselected()
{
    m_bSelected = false;
}

void GxMenuItem::registerScriptTapHandler(int handler)
{
    // Any previous handler is released from the script engine before the new one is stored; 0
    // means none.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = handler;
}

void GxMenuItem::unregisterScriptTapHandler()
{
    if (!m_nScriptTapHandler)
        return;
    if (GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine())
        engine->removeScriptHandler(m_nScriptTapHandler);
    m_nScriptTapHandler = 0;
}

bool GxMenuItem::isEnabled()
{
    return m_bEnabled;
}

void GxMenuItem::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

bool GxMenuItem::isSelected()
{
    return m_bSelected;
}

}  // namespace g2d
