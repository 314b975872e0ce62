/*
 * The rate is t raised to the rate: with rate 2, t 0.5 gives 0.25.
 */
#include "engine/actions/GxAccelAmplitude.h"

#include <cmath>

namespace g2d {

float GxAccelAmplitude::amplitudeFor(float t) const
{
    return std::pow(t, m_fRate);
}

}  // namespace g2d
