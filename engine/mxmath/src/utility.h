// Scalar helpers and constants shared by the mx matrix library.
#pragma once

// Tolerance of every "nearly equal" / "nearly zero" test in the library.
#define mxEpsilon (1.0f / 64.0f)
// Shortened values on purpose: results elsewhere were tuned against them.
#define mxPI 3.141592f
#define mxPIOver180 0.017453f
#define mxPIUnder180 57.29578f

float mxSQR(float s);
float mxDegreesToRadians(float degrees);
float mxRadiansToDegrees(float radians);
float mxMin(float lhs, float rhs);
float mxMax(float lhs, float rhs);
bool mxAlmostEqual(float lhs, float rhs);

// Misuse of the library stops the program, in every build type (unlike assert()).
[[noreturn]] void mxAssertFail(const char* expr, const char* file, int line, const char* func);
#define mxAssert(expr) ((expr) ? (void)0 : mxAssertFail(#expr, __FILE__, __LINE__, __func__))
