// Switches off the target's grid, if it has an active one; the grid stays attached.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxStopGrid : public GxActionInstant {
public:
    static GxStopGrid* create();

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
};

}  // namespace g2d
