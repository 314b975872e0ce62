#include "engine/actions/GxFlipY.h"

namespace g2d {

GxFlipY* GxFlipY::create(bool flip)
{
    GxFlipY* action = new GxFlipY();
    if (!action->initWithFlip(flip)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxFlipY::initWithFlip(bool flip)
{
    m_bFlipY = flip;
    return true;
}

GxObject* GxFlipY::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFlipY* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFlipY*>(zone->m_pCopyObject);
    } else {
        copy = new GxFlipY();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    copy->initWithFlip(m_bFlipY);
    delete newZone;
    return copy;
}

void GxFlipY::update(float t)
{
    // Only sprites can flip, and the engine has no sprite class yet: nothing to change.
}

GxFiniteTimeAction* GxFlipY::reverse()
{
    return create(!m_bFlipY);
}

}  // namespace g2d
