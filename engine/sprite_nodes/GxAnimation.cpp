/*
 * Holds a list of animation frames with a delay per unit and a loop count. Initialisation copies
 * each given frame into a new array, keeps that array through setFrames, and sums the frames'
 * delay units into m_fTotalDelayUnits. copyWithZone initialises another animation from this one's
 * frame array, so that animation holds copies of these frames.
 */
#include "engine/sprite_nodes/GxAnimation.h"

#include "engine/base/GxArray.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"

namespace g2d {

GxAnimation::GxAnimation()
    : m_fTotalDelayUnits(0.0f), m_fDelayPerUnit(0.0f), m_pFrames(nullptr), m_bRestoreOriginalFrame(false), m_uLoops(0)
{
}

GxAnimation::~GxAnimation()
{
    // Releases the array that setFrames retained.
    if (m_pFrames)
        m_pFrames->release();
}

GxAnimation* GxAnimation::create(GxArray* animationFrames, float delayPerUnit, uint32_t loops)
{
    GxAnimation* animation = new GxAnimation();
    // Fails only for a null frame array; the object is then deleted rather than autoreleased.
    if (!animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool GxAnimation::initWithAnimationFrames(GxArray* animationFrames, float delayPerUnit, uint32_t loops)
{
    if (!animationFrames)
        return false;
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;

    GxArray* copies = GxArray::createWithCapacity(animationFrames->count());
    for (uint32_t i = 0; i < animationFrames->count(); ++i) {
        GxObject* copy = animationFrames->objectAtIndex(i)->copy();
        // A frame whose copy is null is skipped, so the animation may hold fewer frames than it
        // was given.
        if (!copy)
            continue;
        copies->addObject(copy);
        copy->release();
    }
    // setFrames retains the new array and releases any previous one.
    setFrames(copies);

    // Every element is treated as a GxAnimationFrame. For example, frames of 1, 2 and 1 delay
    // units sum to 4 units, each worth m_fDelayPerUnit.
    for (uint32_t i = 0; i < m_pFrames->count(); ++i)
        m_fTotalDelayUnits += static_cast<GxAnimationFrame*>(m_pFrames->objectAtIndex(i))->getDelayUnits();
    return true;
}

void GxAnimation::setFrames(GxArray* frames)
{
    // Setting the held array again returns before any retain or release, so that array is never
    // released by the call.
    if (frames == m_pFrames)
        return;
    if (frames)
        frames->retain();
    if (m_pFrames)
        m_pFrames->release();
    m_pFrames = frames;
}

GxObject* GxAnimation::copyWithZone(GxZone* zone)
{
    // When the zone carries a copy object, that object is initialised in place; otherwise a new
    // animation is made. The result is not autoreleased here.
    GxAnimation* copy =
        zone && zone->m_pCopyObject ? static_cast<GxAnimation*>(zone->m_pCopyObject) : new GxAnimation();
    // The restore flag is set after initialisation, which does not carry it over.
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

}  // namespace g2d
