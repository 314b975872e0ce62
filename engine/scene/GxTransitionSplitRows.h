// The split transition by three rows.
#pragma once

#include "engine/scene/GxTransitionSplitCols.h"

namespace g2d {

class GxTransitionSplitRows : public GxTransitionSplitCols {
public:
    GxTransitionSplitRows();
    ~GxTransitionSplitRows() override;

    static GxTransitionSplitRows* create(float duration, GxScene* scene);
    GxActionInterval* action() override;
};

}  // namespace g2d
