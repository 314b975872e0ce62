/*
 * Supplies the shrinking amplitude: with rate 2, t 0.5 gives 0.25 and t 1 gives 0.
 */
#include "engine/actions/GxDeccelAmplitude.h"

#include <cmath>

namespace g2d {

float GxDeccelAmplitude::amplitudeFor(float t) const
{
    return std::pow(1.0f - t, m_fRate);
}

}  // namespace g2d
