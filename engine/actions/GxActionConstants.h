// Single-precision constants of the action arithmetic: pi, pi/2 and the degree factors.
#pragma once

namespace g2d {

constexpr float kGxPi = 3.1415927f;
constexpr float kGxHalfPi = 1.5707964f;
constexpr float kGxDegreesToRadians = 0.017453292f;
constexpr float kGxRadiansToDegrees = 57.29578f;

}  // namespace g2d
