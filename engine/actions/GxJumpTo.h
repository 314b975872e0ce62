// Jumps its target to a position: the delta is taken from where the node is at each start.
#pragma once

#include "engine/actions/GxJumpBy.h"

namespace g2d {

class GxJumpTo : public GxJumpBy {
public:
    static GxJumpTo* create(float duration, const GxPoint& position, float height, unsigned int jumps);
    // The delta is the end position until the first start.
    bool initWithDuration(float duration, const GxPoint& position, float height, unsigned int jumps);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;

protected:
    GxPoint m_endPosition;
};

}  // namespace g2d
