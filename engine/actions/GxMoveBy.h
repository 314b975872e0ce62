// Moves its target by a delta, relative to wherever the node is moved meanwhile.
#pragma once

#include "engine/actions/GxActionInterval.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

class GxMoveBy : public GxActionInterval {
public:
    static GxMoveBy* create(float duration, const GxPoint& deltaPosition);
    bool initWithDuration(float duration, const GxPoint& deltaPosition);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

protected:
    GxPoint m_positionDelta;
    GxPoint m_startPosition;
    GxPoint m_previousPosition;
};

}  // namespace g2d
