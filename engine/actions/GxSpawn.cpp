/*
 * Combines two finite-time actions into one interval action that drives both with the same
 * progress. initWithTwoActions takes the longer duration and wraps the shorter action in a
 * sequence that ends with a delay, so a single progress value fits both. The create overloads fold
 * longer lists into nested pairs through the fold helpers. startWithTarget, update and stop are
 * forwarded to both children, and reverse builds a new spawn from the children's reverses.
 */
#include "engine/actions/GxSpawn.h"

#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxPairFold.h"
#include "engine/actions/GxSequence.h"

namespace g2d {

GxSpawn::GxSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}

GxSpawn::~GxSpawn()
{
    if (m_pOne)
        m_pOne->release();
    if (m_pTwo)
        m_pTwo->release();
}

GxSpawn* GxSpawn::create(GxFiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    GxSpawn* spawn = createWithVariableList(action1, args);
    va_end(args);
    return spawn;
}

GxSpawn* GxSpawn::createWithVariableList(GxFiniteTimeAction* action1, va_list args)
{
    return gxFoldActionList<GxSpawn>(action1, args);
}

GxSpawn* GxSpawn::create(GxArray* actions)
{
    return gxFoldActionArray<GxSpawn>(actions);
}

GxSpawn* GxSpawn::createWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two)
{
    GxSpawn* spawn = new GxSpawn();
    spawn->initWithTwoActions(one, two);
    spawn->autorelease();
    return spawn;
}

bool GxSpawn::initWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two)
{
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    initWithDuration(d1 > d2 ? d1 : d2);
    // Example: durations 2 and 0.5 give a spawn of 2 whose second action becomes the 0.5 action
    // followed by a 1.5 delay. Equal durations add no padding.
    if (d1 > d2)
        two = GxSequence::createWithTwoActions(two, GxDelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = GxSequence::createWithTwoActions(one, GxDelayTime::create(d2 - d1));
    // Take the new references first: a copy filled in place may hand back the same actions.
    one->retain();
    two->retain();
    if (m_pOne)
        m_pOne->release();
    if (m_pTwo)
        m_pTwo->release();
    m_pOne = one;
    m_pTwo = two;
    return true;
}

GxObject* GxSpawn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSpawn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSpawn*>(zone->m_pCopyObject);
    } else {
        copy = new GxSpawn();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Each child is copied and autoreleased, and initWithTwoActions then retains it, so that
    // retain is the reference the copy keeps. Children that are already padded have equal lengths,
    // so the copy adds no further padding.
    copy->initWithTwoActions(static_cast<GxFiniteTimeAction*>(m_pOne->copy()->autorelease()),
                             static_cast<GxFiniteTimeAction*>(m_pTwo->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxSpawn::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void GxSpawn::stop()
{
    m_pOne->stop();
    m_pTwo->stop();
    // Children are stopped before the base stop runs.
    GxActionInterval::stop();
}

void GxSpawn::update(float t)
{
    if (m_pOne)
        m_pOne->update(t);
    if (m_pTwo)
        m_pTwo->update(t);
}

GxFiniteTimeAction* GxSpawn::reverse()
{
    GxFiniteTimeAction* one = m_pOne->reverse();
    GxFiniteTimeAction* two = m_pTwo->reverse();
    if (!one || !two)
        return nullptr;
    return createWithTwoActions(one, two);
}

}  // namespace g2d
