// Moves its target to a position: the delta is taken from where the node is at each start.
#pragma once

#include "engine/actions/GxMoveBy.h"

namespace g2d {

class GxMoveTo : public GxMoveBy {
public:
    static GxMoveTo* create(float duration, const GxPoint& position);
    bool initWithDuration(float duration, const GxPoint& position);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;

protected:
    GxPoint m_endPosition;
};

}  // namespace g2d
