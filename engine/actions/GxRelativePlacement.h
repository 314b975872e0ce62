// The placement shared by the moves, jumps and curves: whatever moved the node since the last
// update (other actions, other code) is added to the path's origin, so moves on one node add up
// and an outside displacement is kept.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxNode.h"

namespace g2d {

inline void gxPlaceRelative(GxNode* target, GxPoint* startPosition, GxPoint* previousPosition, const GxPoint& offset)
{
    const GxPoint current = target->getPosition();
    startPosition->x += current.x - previousPosition->x;
    startPosition->y += current.y - previousPosition->y;
    const GxPoint placed(startPosition->x + offset.x, startPosition->y + offset.y);
    target->setPosition(placed);
    *previousPosition = placed;
}

}  // namespace g2d
