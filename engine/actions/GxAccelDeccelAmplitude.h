// Runs another interval action over its own duration; the amplitude rate it hands the action
// rises as t to the rate up to the midpoint, then falls back to 0.
#pragma once

#include "engine/actions/GxAmplitudeWrapper.h"

namespace g2d {

class GxAccelDeccelAmplitude : public GxAmplitudeWrapper<GxAccelDeccelAmplitude> {
public:
    float amplitudeFor(float t) const;
};

}  // namespace g2d
