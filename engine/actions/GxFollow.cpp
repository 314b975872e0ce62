/*
 * Keeps a followed node at the screen centre by moving the action's target each step. If a
 * boundary was given, the target is clamped to limits computed once from the window size at init.
 * The followed node is retained for the action's lifetime and released in the destructor. The
 * action is done once the followed node stops running.
 */
#include "engine/actions/GxFollow.h"

#include "engine/base/GxPointFunctions.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxFollow::GxFollow()
    : m_pobFollowedNode(nullptr),
      m_bBoundarySet(false),
      m_bBoundaryFullyCovered(false),
      m_fLeftBoundary(0.0f),
      m_fRightBoundary(0.0f),
      m_fTopBoundary(0.0f),
      m_fBottomBoundary(0.0f)
{
}

GxFollow::~GxFollow()
{
    if (m_pobFollowedNode)
        m_pobFollowedNode->release();
}

GxFollow* GxFollow::create(GxNode* followedNode, const GxRect& rect)
{
    GxFollow* follow = new GxFollow();
    if (!follow->initWithTarget(followedNode, rect)) {
        delete follow;
        return nullptr;
    }
    follow->autorelease();
    return follow;
}

bool GxFollow::initWithTarget(GxNode* followedNode, const GxRect& rect)
{
    // This retain is balanced by the release in the destructor, or by the release when a copy
    // replaces its node.
    followedNode->retain();
    m_pobFollowedNode = followedNode;
    m_bBoundarySet = !rect.equals(GxRectZero);
    m_bBoundaryFullyCovered = false;

    // The window size is read once. Later resizes do not change the half-screen offset or the
    // boundaries.
    const GxSize winSize = GxDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = GxPoint(winSize.width, winSize.height);
    m_obHalfScreenSize = pointMultiply(m_obFullScreenSize, 0.5f);

    if (m_bBoundarySet) {
        // The boundaries are limits on the target's position, not on the node's. Example: on a
        // 480x320 screen with rect (0,0,1000,800), left=-520, right=0, top=0, bottom=-480.
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);

        // A boundary narrower (lower) than the screen leaves one position: the middle.
        if (m_fRightBoundary < m_fLeftBoundary)
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        if (m_fTopBoundary < m_fBottomBoundary)
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;

        // With both axes collapsed, step returns at once and the target is never moved.
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary)
            m_bBoundaryFullyCovered = true;
    }
    return true;
}

GxObject* GxFollow::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFollow* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFollow*>(zone->m_pCopyObject);
    } else {
        copy = new GxFollow();
        zone = newZone = new GxZone(copy);
    }
    GxAction::copyWithZone(zone);
    // The new node is retained before the old one is released. If the copy already holds the same
    // node, it is not freed in between.
    if (m_pobFollowedNode)
        m_pobFollowedNode->retain();
    if (copy->m_pobFollowedNode)
        copy->m_pobFollowedNode->release();
    copy->m_pobFollowedNode = m_pobFollowedNode;
    copy->m_bBoundarySet = m_bBoundarySet;
    copy->m_bBoundaryFullyCovered = m_bBoundaryFullyCovered;
    copy->m_obHalfScreenSize = m_obHalfScreenSize;
    copy->m_obFullScreenSize = m_obFullScreenSize;
    copy->m_fLeftBoundary = m_fLeftBoundary;
    copy->m_fRightBoundary = m_fRightBoundary;
    copy->m_fTopBoundary = m_fTopBoundary;
    copy->m_fBottomBoundary = m_fBottomBoundary;
    delete newZone;
    return copy;
}

void GxFollow::step(float dt)
{
    if (m_bBoundarySet) {
        if (m_bBoundaryFullyCovered)
            return;
        // Example: with a half screen of (240,160) and the followed node at (600,400),
        // p=(-360,-240). That lies within the bounds above, so the target is placed there.
        const GxPoint p = pointSubtract(m_obHalfScreenSize, m_pobFollowedNode->getPosition());
        m_pTarget->setPosition(GxPoint(clampFloat(p.x, m_fLeftBoundary, m_fRightBoundary),
                                       clampFloat(p.y, m_fBottomBoundary, m_fTopBoundary)));
    } else {
        // Without a boundary, the target can move anywhere the followed node leads.
        m_pTarget->setPosition(pointSubtract(m_obHalfScreenSize, m_pobFollowedNode->getPosition()));
    }
}

bool GxFollow::isDone()
{
    // The action ends only when the followed node stops running, never on elapsed time.
    return !m_pobFollowedNode->isRunning();
}

void GxFollow::stop()
{
    // The target is cleared first, so the base stop runs with a null target.
    m_pTarget = nullptr;
    GxAction::stop();
}

}  // namespace g2d
