/*
 * Base control layer. Its enabled, selected and highlighted flags each call needsLayout, and a
 * dispatch table maps each single event bit to an array of GxInvocation target-action pairs.
 * Adding, removing and sending with an event set split the set into single bits, lowest first, and
 * work on each bit's list. Lists are created on first lookup, so the table must exist, and init
 * makes it before any add, remove or send.
 */
#include "extensions/GxControl.h"

#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxTouchDispatcher.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

// Calls the function for each event bit 0 to 8 of the set, lowest first.
template <typename Function>
void forEachEvent(GxControlEvent controlEvents, Function function)
{
    // Bits at or above kGxControlEventTotalNumber are ignored.
    for (int i = 0; i < kGxControlEventTotalNumber; ++i)
        if (controlEvents & (1u << i))
            function(static_cast<GxControlEvent>(1u << i));
}

}  // namespace

GxControl::GxControl()
    : m_bOpacityModifyRGB(false),
      m_eState(GxControlStateNormal),
      m_bEnabled(false),
      m_bSelected(false),
      m_bHighlighted(false),
      m_pDispatchTable(nullptr)
{
}

GxControl::~GxControl()
{
    if (m_pDispatchTable)
        m_pDispatchTable->release();
}

GxControl* GxControl::create()
{
    return gxCreateWith<GxControl>([](GxControl* c) { return c->init(); });
}

bool GxControl::init()
{
    if (!GxLayer::init())
        return false;
    m_eState = GxControlStateNormal;
    // Besides the flag, setEnabled(true) resets the state to normal; each of the three setters
    // calls needsLayout.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    // registerWithTouchDispatcher reads this priority when it adds the control as a targeted
    // delegate.
    setTouchPriority(1);
    // An existing table is kept, so a repeated init makes no second one; the destructor releases
    // it.
    if (!m_pDispatchTable)
        m_pDispatchTable = new GxDictionary();
    return true;
}

void GxControl::onEnter()
{
    GxLayer::onEnter();
}

void GxControl::onExit()
{
    GxLayer::onExit();
}

void GxControl::registerWithTouchDispatcher()
{
    if (GxTouchDispatcher* dispatcher = GxDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
}

void GxControl::setOpacityModifyRGB(bool value)
{
    m_bOpacityModifyRGB = value;
    if (!m_pChildren)
        return;
    for (uint32_t i = 0; i < m_pChildren->count(); ++i)
        if (GxRGBAProtocol* child = dynamic_cast<GxRGBAProtocol*>(m_pChildren->objectAtIndex(i)))
            child->setOpacityModifyRGB(value);
}

bool GxControl::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

void GxControl::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    // Enabling sets the state to normal and disabling to disabled, whatever the state was before.
    m_eState = enabled ? GxControlStateNormal : GxControlStateDisabled;
    needsLayout();
}

void GxControl::setSelected(bool selected)
{
    m_bSelected = selected;
    needsLayout();
}

void GxControl::setHighlighted(bool highlighted)
{
    m_bHighlighted = highlighted;
    needsLayout();
}

void GxControl::sendActionsForControlEvents(GxControlEvent controlEvents)
{
    // An action may add or remove pairs, release a target or drop the control itself: the pass
    // walks a snapshot that holds the control, each invocation and each target until it ends, and
    // skips invocations removed from the list in the meantime.
    retain();
    // For the set 0b101, the whole list of bit 0 runs before that of bit 2.
    forEachEvent(controlEvents, [this](GxControlEvent event) {
        GxArray* list = dispatchListForControlEvent(event);
        std::vector<GxInvocation*> snapshot;
        snapshot.reserve(list->count());
        for (uint32_t i = 0; i < list->count(); ++i) {
            GxInvocation* invocation = static_cast<GxInvocation*>(list->objectAtIndex(i));
            invocation->retain();
            // A null target is not retained, and the release loop skips it the same way.
            if (invocation->getTarget())
                invocation->getTarget()->retain();
            snapshot.push_back(invocation);
        }
        for (GxInvocation* invocation : snapshot) {
            // The list is looked up again: an action may have emptied the table's entry.
            if (dispatchListForControlEvent(event)->containsObject(invocation))
                invocation->invoke(this);
        }
        for (GxInvocation* invocation : snapshot) {
            if (invocation->getTarget())
                invocation->getTarget()->release();
            invocation->release();
        }
    });
    release();
}

void GxControl::addTargetWithActionForControlEvents(GxObject* target, SEL_GxControlHandler action,
                                                    GxControlEvent controlEvents)
{
    forEachEvent(controlEvents,
                 [&](GxControlEvent event) { addTargetWithActionForControlEvent(target, action, event); });
}

void GxControl::addTargetWithActionForControlEvent(GxObject* target, SEL_GxControlHandler action,
                                                   GxControlEvent controlEvent)
{
    // Each call appends a new invocation tagged with its single event bit.
    dispatchListForControlEvent(controlEvent)->addObject(GxInvocation::create(target, action, controlEvent));
}

void GxControl::removeTargetWithActionForControlEvents(GxObject* target, SEL_GxControlHandler action,
                                                       GxControlEvent controlEvents)
{
    forEachEvent(controlEvents,
                 [&](GxControlEvent event) { removeTargetWithActionForControlEvent(target, action, event); });
}

void GxControl::removeTargetWithActionForControlEvent(GxObject* target, SEL_GxControlHandler action,
                                                      GxControlEvent controlEvent)
{
    GxArray* list = dispatchListForControlEvent(controlEvent);
    // A null target and a null action together clear the event's list. A null for just one of them
    // acts as a wildcard, so (t, null) removes every action of t.
    if (!target && !action) {
        list->removeAllObjects();
        return;
    }
    // Walking from the end means removing at i does not shift the indices still to visit.
    for (uint32_t i = list->count(); i-- > 0;) {
        GxInvocation* invocation = static_cast<GxInvocation*>(list->objectAtIndex(i));
        const bool targetMatches = !target || invocation->getTarget() == target;
        const bool actionMatches = !action || invocation->getAction() == action;
        if (targetMatches && actionMatches)
            list->removeObjectAtIndex(i, true);
    }
}

GxArray* GxControl::dispatchListForControlEvent(GxControlEvent controlEvent)
{
    const intptr_t key = static_cast<intptr_t>(controlEvent);
    // The event bit itself is the key, so bit 3 uses key 8.
    GxArray* list = static_cast<GxArray*>(m_pDispatchTable->objectForKey(key));
    if (!list) {
        // Created on demand and held by the table, so add, remove and send all find the same list
        // afterwards.
        list = GxArray::createWithCapacity(1);
        m_pDispatchTable->setObject(list, key);
    }
    return list;
}

GxPoint GxControl::getTouchLocation(GxTouch* touch)
{
    // In the control's own space, unlike isTouchInside, which tests in the parent's space.
    return convertToNodeSpace(touch->getLocation());
}

bool GxControl::isTouchInside(GxTouch* touch)
{
    GxPoint location = touch->getLocation();
    // Without a parent the parent's space is the world's.
    if (m_pParent)
        location = m_pParent->convertToNodeSpace(location);
    // getBoundingBox is in the parent's coordinates, hence the conversion above.
    return getBoundingBox().containsPoint(location);
}

bool GxControl::hasVisibleParents()
{
    // Only ancestors are checked; the control's own visibility is not considered.
    for (GxNode* parent = getParent(); parent; parent = parent->getParent())
        if (!parent->isVisible())
            return false;
    return true;
}

}  // namespace extension
}  // namespace g2d
