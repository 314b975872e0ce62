/*
 * An instant action. When it runs, it sets a sprite target's horizontal flip flag to the stored
 * value. Its reverse builds a new action with the opposite flag.
 */
#include "engine/actions/GxFlipX.h"

#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

GxFlipX* GxFlipX::create(bool flip)
{
    GxFlipX* action = new GxFlipX();
    if (!action->initWithFlip(flip)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Always succeeds, so create never returns null.
bool GxFlipX::initWithFlip(bool flip)
{
    m_bFlipX = flip;
    return true;
}

GxObject* GxFlipX::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFlipX* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFlipX*>(zone->m_pCopyObject);
    } else {
        copy = new GxFlipX();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    // The copy carries over only the flag; the base copy handles the rest.
    copy->initWithFlip(m_bFlipX);
    delete newZone;
    return copy;
}

// Instant, so t is not read. Every run sets the same flag.
void GxFlipX::update(float t)
{
    // Only sprites can flip; any other target is left as it is.
    if (GxSprite* sprite = dynamic_cast<GxSprite*>(m_pTarget))
        sprite->setFlipX(m_bFlipX);
}

GxFiniteTimeAction* GxFlipX::reverse()
{
    // The reverse does not depend on the sprite's state beforehand. FlipX(true) reversed always
    // sets false, even if the sprite was unflipped before.
    return create(!m_bFlipX);
}

}  // namespace g2d
