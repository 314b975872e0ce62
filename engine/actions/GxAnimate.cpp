/*
 * Plays a GxAnimation on a sprite target over the animation's duration times its loops.
 * Initialization turns each frame's delay units into a split, the fraction of one loop at which
 * that frame begins. update scales progress by the loop count, restarts the frame index when a new
 * loop begins, and shows every frame whose split has been reached. Start records the sprite's
 * current frame when the animation asks for restoration, and stop puts it back before the base
 * stop.
 */
#include "engine/actions/GxAnimate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/GxArray.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"

namespace g2d {

namespace {

// The loop a scaled progress lies in, truncated; progress below 0 is the first loop.
uint32_t loopOf(float t)
{
    // The negated test also sends NaN to loop 0.
    if (!(t > 0.0f))
        return 0;
    // Values at or above the largest uint32 are clamped, because converting them to uint32 would
    // be out of range.
    if (t >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(t);
}

}  // namespace

GxAnimate::GxAnimate()
    : m_pAnimation(nullptr), m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0)
{
}

GxAnimate::~GxAnimate()
{
    if (m_pAnimation)
        m_pAnimation->release();
    if (m_pOrigFrame)
        m_pOrigFrame->release();
}

GxAnimate* GxAnimate::create(GxAnimation* animation)
{
    GxAnimate* action = new GxAnimate();
    if (!action->initWithAnimation(animation)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxAnimate::initWithAnimation(GxAnimation* animation)
{
    if (!animation)
        return false;
    const float singleDuration = animation->getDuration();
    if (!GxActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops())))
        return false;

    m_nNextFrame = 0;
    setAnimation(animation);
    if (m_pOrigFrame)
        m_pOrigFrame->release();
    m_pOrigFrame = nullptr;
    m_uExecutedLoops = 0;

    GxArray* frames = animation->getFrames();
    const uint32_t count = frames ? frames->count() : 0;
    m_splitTimes.clear();
    m_splitTimes.reserve(count);
    // Example: a single duration of 1.2 s, a total of 4 delay units and frames of 1, 1 and 2 units
    // give a unit of 0.3 and splits of 0, 0.25 and 0.5.
    const float unit = singleDuration / animation->getTotalDelayUnits();
    float accumulated = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        GxAnimationFrame* frame = static_cast<GxAnimationFrame*>(frames->objectAtIndex(i));
        // A null frame ends the list, so splits are kept only for the frames before it.
        if (!frame)
            break;
        const float split = (accumulated * unit) / singleDuration;
        accumulated += frame->getDelayUnits();
        m_splitTimes.push_back(split);
    }
    return true;
}

GxAnimation* GxAnimate::getAnimation()
{
    return m_pAnimation;
}

void GxAnimate::setAnimation(GxAnimation* animation)
{
    if (animation == m_pAnimation)
        return;
    if (animation)
        animation->retain();
    if (m_pAnimation)
        m_pAnimation->release();
    m_pAnimation = animation;
}

GxObject* GxAnimate::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxAnimate* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxAnimate*>(zone->m_pCopyObject);
    } else {
        copy = new GxAnimate();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // The copy plays its own copy of the animation; autoreleasing it leaves the retain taken by
    // setAnimation as the lasting reference.
    copy->initWithAnimation(static_cast<GxAnimation*>(m_pAnimation->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxAnimate::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    GxSprite* sprite = dynamic_cast<GxSprite*>(target);

    if (m_pOrigFrame)
        m_pOrigFrame->release();
    m_pOrigFrame = nullptr;
    // Only a sprite has a display frame to restore. The retain keeps that frame alive until the
    // next start or the destructor releases it.
    if (m_pAnimation->getRestoreOriginalFrame() && sprite) {
        m_pOrigFrame = sprite->displayFrame();
        if (m_pOrigFrame)
            m_pOrigFrame->retain();
    }
    // Reset here so that a restarted action plays from the first frame of the first loop.
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void GxAnimate::stop()
{
    if (m_pAnimation->getRestoreOriginalFrame() && m_pTarget) {
        GxSprite* sprite = dynamic_cast<GxSprite*>(m_pTarget);
        if (sprite && m_pOrigFrame)
            sprite->setDisplayFrame(m_pOrigFrame);
    }
    GxActionInterval::stop();
}

void GxAnimate::update(float t)
{
    // Only sprites show frames; any other target is left alone.
    GxSprite* sprite = dynamic_cast<GxSprite*>(m_pTarget);
    if (!sprite)
        return;

    // At 1 the progress stays 1, so the last update shows the rest of the loop in progress.
    if (t < 1.0f) {
        // Example: with 3 loops, t = 0.5 becomes 1.5, which is loop 1. The frame index returns to
        // 0 once for that new loop, and 0.5 within the loop is compared with the splits.
        t *= static_cast<float>(m_pAnimation->getLoops());
        const uint32_t loopNumber = loopOf(t);
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;  // by one, however many loops the step skipped
        }
        t = fmodf(t, 1.0f);
    }

    GxArray* frames = m_pAnimation->getFrames();
    // The animation may be shared and its frames replaced since the splits were taken.
    const uint32_t count = std::min<uint32_t>(frames ? frames->count() : 0,
                                              static_cast<uint32_t>(m_splitTimes.size()));
    // Starting at m_nNextFrame skips frames already shown in this loop; the walk stops at the
    // first split not yet reached.
    for (uint32_t i = static_cast<uint32_t>(m_nNextFrame); i < count; ++i) {
        if (m_splitTimes[i] <= t) {
            GxAnimationFrame* frame = static_cast<GxAnimationFrame*>(frames->objectAtIndex(i));
            // A frame without a sprite frame is passed over but still counted as shown.
            if (GxSpriteFrame* spriteFrame = frame->getSpriteFrame())
                sprite->setDisplayFrame(spriteFrame);
            m_nNextFrame = static_cast<int32_t>(i) + 1;
        } else {
            break;
        }
    }
}

GxFiniteTimeAction* GxAnimate::reverse()
{
    GxArray* oldFrames = m_pAnimation->getFrames();
    const uint32_t count = oldFrames ? oldFrames->count() : 0;
    GxArray* newFrames = GxArray::createWithCapacity(count);
    // Walks from the last index down, and a null frame stops the walk. Each kept frame is added as
    // a copy.
    for (uint32_t i = count; i > 0; --i) {
        GxAnimationFrame* frame = static_cast<GxAnimationFrame*>(oldFrames->objectAtIndex(i - 1));
        if (!frame)
            break;
        newFrames->addObject(frame->copy()->autorelease());
    }

    // Delay per unit and loops are kept, and each copied frame carries its own delay units, so the
    // timing weights follow the frames in reverse order.
    GxAnimation* newAnim = GxAnimation::create(newFrames, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    newAnim->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return GxAnimate::create(newAnim);
}

}  // namespace g2d
