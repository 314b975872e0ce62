/*
 * Scalar helpers and the assertion-failure path: flush standard output, report the failed
 * expression on standard error, then abort.
 */
#include "engine/mxmath/src/utility.h"

#include <cstdio>
#include <cstdlib>

float mxSQR(float s) { return s * s; }
float mxDegreesToRadians(float degrees) { return degrees * mxPIOver180; }
float mxRadiansToDegrees(float radians) { return radians * mxPIUnder180; }
float mxMin(float lhs, float rhs) { return lhs < rhs ? lhs : rhs; }
float mxMax(float lhs, float rhs) { return lhs > rhs ? lhs : rhs; }
// Strict on both sides: 1.0 and 1.015625, exactly mxEpsilon apart, are not almost equal.
bool mxAlmostEqual(float lhs, float rhs) { return lhs + mxEpsilon > rhs && rhs > lhs - mxEpsilon; }

void mxAssertFail(const char* expr, const char* file, int line, const char* func) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, func, expr);
    std::abort();
}
