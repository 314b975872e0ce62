/*
 * Folds t at 0.5 before the power: t 0.75 gives f 0.5, and rate 2 then gives 0.25.
 */
#include "engine/actions/GxAccelDeccelAmplitude.h"

#include <cmath>

namespace g2d {

float GxAccelDeccelAmplitude::amplitudeFor(float t) const
{
    float f = t * 2.0f;
    if (f > 1.0f)
        f = 1.0f - (f - 1.0f);
    return std::pow(f, m_fRate);
}

}  // namespace g2d
