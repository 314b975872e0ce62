/*
 * Passes the inner action's progress through the inherited bounceTime, so the bounce comes at the
 * end; its reverse is the in-bounce around the inner action's reverse, which is why the in-bounce
 * header is included.
 */
#include "engine/actions/GxEaseBounceOut.h"

#include "engine/actions/GxEaseBounceIn.h"

namespace g2d {

GxEaseBounceOut* GxEaseBounceOut::create(GxActionInterval* action)
{
    GxEaseBounceOut* ease = new GxEaseBounceOut();
    // On a failed init the half-built object is deleted and nullptr returned; only an object whose
    // init succeeds is autoreleased.
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBounceOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBounceOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBounceOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBounceOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBounceOut::update(float t)
{
    m_pInner->update(bounceTime(t));
}

GxFiniteTimeAction* GxEaseBounceOut::reverse()
{
    return GxEaseBounceIn::create(innerReverse());
}

}  // namespace g2d
