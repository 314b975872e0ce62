// The base of the grid effects: at start it gives its target a grid of its own size (or lets the
// target keep the grid a reuse action marked), and its subclasses move the grid's mesh in their
// update. The grid stays on the node, active, after the action ends, until a stop-grid action or
// the next grid action's start.
#pragma once

#include "engine/actions/GxActionInterval.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

class GxGridBase;

class GxGridAction : public GxActionInterval {
public:
    GxGridAction();

    static GxGridAction* create(float duration, const GxSize& gridSize);
    virtual bool initWithDuration(float duration, const GxSize& gridSize);
    // A new grid for this action, autoreleased; none here.
    virtual GxGridBase* getGrid();

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    // The effect played backwards in time.
    GxFiniteTimeAction* reverse() override;

    const GxSize& getGridSize() const { return m_sGridSize; }

protected:
    using GxActionInterval::initWithDuration;

    GxSize m_sGridSize;
};

}  // namespace g2d
