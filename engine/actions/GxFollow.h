// Moves its target so that another node stays at the centre of the screen, optionally kept
// inside a boundary rectangle. Done when the followed node leaves the running scene.
#pragma once

#include "engine/actions/GxAction.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

class GxFollow : public GxAction {
public:
    GxFollow();
    ~GxFollow() override;

    // Autoreleased. The zero rectangle means no boundary.
    static GxFollow* create(GxNode* followedNode, const GxRect& rect = GxRectZero);
    // Retains the followed node and reads the director's window size. Always true.
    bool initWithTarget(GxNode* followedNode, const GxRect& rect = GxRectZero);

    bool isBoundarySet() const { return m_bBoundarySet; }
    void setBoudarySet(bool value) { m_bBoundarySet = value; }

    GxObject* copyWithZone(GxZone* zone) override;
    bool isDone() override;
    void stop() override;
    // The delta is not used: the target follows the node's current position.
    void step(float dt) override;

protected:
    GxNode* m_pobFollowedNode;
    bool m_bBoundarySet;
    bool m_bBoundaryFullyCovered;
    GxPoint m_obHalfScreenSize;
    GxPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

}  // namespace g2d
