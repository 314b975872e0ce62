/*
 * Plays two finite-time actions back to back on one target, splitting the outer progress at the
 * first action's share of the duration. update maps the outer t to the chosen inner action's own
 * 0..1 progress. When the split is crossed in either direction, it first finishes or rewinds the
 * other action. m_last records the inner action that ran last and is reset at every start. Both
 * inner actions are retained when set and released in the destructor.
 */
#include "engine/actions/GxSequence.h"

#include "engine/actions/GxPairFold.h"

namespace g2d {

GxSequence::GxSequence() : m_pActions{nullptr, nullptr}, m_split(0.0f), m_last(-1) {}

GxSequence::~GxSequence()
{
    if (m_pActions[0])
        m_pActions[0]->release();
    if (m_pActions[1])
        m_pActions[1]->release();
}

GxSequence* GxSequence::create(GxFiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    GxSequence* sequence = createWithVariableList(action1, args);
    va_end(args);
    return sequence;
}

GxSequence* GxSequence::createWithVariableList(GxFiniteTimeAction* action1, va_list args)
{
    return gxFoldActionList<GxSequence>(action1, args);
}

GxSequence* GxSequence::create(GxArray* actions)
{
    return gxFoldActionArray<GxSequence>(actions);
}

GxSequence* GxSequence::createWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two)
{
    GxSequence* sequence = new GxSequence();
    sequence->initWithTwoActions(one, two);
    sequence->autorelease();
    return sequence;
}

bool GxSequence::initWithTwoActions(GxFiniteTimeAction* one, GxFiniteTimeAction* two)
{
    // The total is the sum: 1 s then 3 s gives 4 s and a split of 0.25.
    initWithDuration(one->getDuration() + two->getDuration());
    // Take the new references first: a copy filled in place may hand back the same actions.
    one->retain();
    two->retain();
    if (m_pActions[0])
        m_pActions[0]->release();
    if (m_pActions[1])
        m_pActions[1]->release();
    m_pActions[0] = one;
    m_pActions[1] = two;
    return true;
}

GxObject* GxSequence::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSequence* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSequence*>(zone->m_pCopyObject);
    } else {
        copy = new GxSequence();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Each inner action is copied, so the copy keeps no running state in common with this one.
    // autorelease balances the reference from copy, leaving initWithTwoActions' retain as the
    // owner.
    copy->initWithTwoActions(static_cast<GxFiniteTimeAction*>(m_pActions[0]->copy()->autorelease()),
                             static_cast<GxFiniteTimeAction*>(m_pActions[1]->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxSequence::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // A zero-length first action gives a split of 0, so every t goes to the second action.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

void GxSequence::stop()
{
    if (m_last != -1)
        m_pActions[m_last]->stop();
    GxActionInterval::stop();
}

void GxSequence::update(float t)
{
    int found;
    float newT;
    if (t < m_split) {
        found = 0;
        // Example with split 0.25: t = 0.1 gives 0.4 for the first action.
        newT = m_split != 0.0f ? t / m_split : 1.0f;
    } else {
        found = 1;
        // Example: t = 0.625 gives (0.625 - 0.25) / 0.75 = 0.5 for the second. A split of 1 leaves
        // the second no time, so it is driven straight to its end.
        newT = m_split == 1.0f ? 1.0f : (t - m_split) / (1.0f - m_split);
    }

    // Entering the second action always runs the first to t = 1 and stops it, even when a frame
    // jumped past the split.
    if (found == 1) {
        if (m_last == -1) {
            // The first action was skipped entirely: run it through once.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Time ran backwards (a reversed sequence): leave the second action at its start.
        m_pActions[1]->update(0.0f);
        m_pActions[1]->stop();
    }

    // An instant action that already ran is not run again.
    if (found == m_last && m_pActions[found]->isDone())
        return;
    // Only a change of inner action restarts it, so the running one keeps the start values it
    // read.
    if (found != m_last)
        m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(newT);
    m_last = found;
}

GxFiniteTimeAction* GxSequence::reverse()
{
    GxFiniteTimeAction* second = m_pActions[1]->reverse();
    GxFiniteTimeAction* first = m_pActions[0]->reverse();
    if (!first || !second)
        return nullptr;
    return createWithTwoActions(second, first);
}

}  // namespace g2d
