// Runs another interval action over its own duration; the amplitude rate it hands the action
// grows as t to the rate.
#pragma once

#include "engine/actions/GxAmplitudeWrapper.h"

namespace g2d {

class GxAccelAmplitude : public GxAmplitudeWrapper<GxAccelAmplitude> {
public:
    float amplitudeFor(float t) const;
};

}  // namespace g2d
