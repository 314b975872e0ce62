// Runs another interval action over its own duration; the amplitude rate it hands the action
// shrinks as (1 - t) to the rate.
#pragma once

#include "engine/actions/GxAmplitudeWrapper.h"

namespace g2d {

class GxDeccelAmplitude : public GxAmplitudeWrapper<GxDeccelAmplitude> {
public:
    float amplitudeFor(float t) const;
};

}  // namespace g2d
