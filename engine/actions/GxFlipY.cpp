/*
 * An instant action. When it runs, it sets a sprite target's vertical flip flag to the stored
 * value. Its reverse builds a new action with the opposite flag.
 */
#include "engine/actions/GxFlipY.h"

#include "engine/sprite_nodes/GxSprite.h"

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

// Always succeeds, so create never returns null.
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
    // The copy carries over only the flag; the base copy handles the rest.
    copy->initWithFlip(m_bFlipY);
    delete newZone;
    return copy;
}

// Instant, so t is not read. Every run sets the same flag.
void GxFlipY::update(float t)
{
    // Only sprites can flip; any other target is left as it is.
    if (GxSprite* sprite = dynamic_cast<GxSprite*>(m_pTarget))
        sprite->setFlipY(m_bFlipY);
}

GxFiniteTimeAction* GxFlipY::reverse()
{
    // The reverse does not depend on the sprite's state beforehand. FlipY(true) reversed always
    // sets false, even if the sprite was unflipped before.
    return create(!m_bFlipY);
}

}  // namespace g2d
