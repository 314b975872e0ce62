// Lets the next grid actions on the target start from the mesh its active grid shows: each of
// the given times lets one start take the moved mesh over as its reference.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxReuseGrid : public GxActionInstant {
public:
    GxReuseGrid() : m_nTimes(0) {}

    static GxReuseGrid* create(int times);
    bool initWithTimes(int times);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;

protected:
    int m_nTimes;
};

}  // namespace g2d
