// The grid actions that bend a lattice of shared vertices (GxGrid3D).
#pragma once

#include "engine/actions/GxGridAction.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxGrid3D;

class GxGrid3DAction : public GxGridAction {
public:
    static GxGrid3DAction* create(float duration, const GxSize& gridSize);

    GxGridBase* getGrid() override;

    // The target's lattice, at whole-number positions. When the target holds no vertex grid of
    // this action's size they read zeros and write nothing.
    _gxVertex3F vertex(const GxPoint& position);
    _gxVertex3F originalVertex(const GxPoint& position);
    void setVertex(const GxPoint& position, const _gxVertex3F& vertex);

protected:
    // The target's grid when it is a vertex grid of this action's size and the position lies on
    // its lattice; else null.
    GxGrid3D* targetGrid(const GxPoint& position);
};

}  // namespace g2d
