// Point and line arithmetic on GxPoint (float throughout).
#pragma once

#include "engine/base/GxGeometry.h"

namespace g2d {

GxPoint pointAdd(const GxPoint& a, const GxPoint& b);
GxPoint pointSubtract(const GxPoint& a, const GxPoint& b);
GxPoint pointMultiply(const GxPoint& p, float s);
GxPoint pointComponentProduct(const GxPoint& a, const GxPoint& b);
float pointDot(const GxPoint& a, const GxPoint& b);
float pointLengthSquared(const GxPoint& p);
float pointLength(const GxPoint& p);
float pointDistance(const GxPoint& a, const GxPoint& b);
// No zero test: a zero vector gives infinite or not-a-number coordinates.
GxPoint pointNormalize(const GxPoint& p);
GxPoint pointForAngle(float angle);
float pointToAngle(const GxPoint& p);
GxPoint pointLerp(const GxPoint& a, const GxPoint& b, float alpha);
// Bounds in either order.
float clampFloat(float value, float minInclusive, float maxInclusive);
GxPoint pointClamp(const GxPoint& p, const GxPoint& minInclusive, const GxPoint& maxInclusive);
GxPoint pointFromSize(const GxSize& size);
GxPoint pointComponentOp(const GxPoint& p, float (*opFunc)(float));
bool pointFuzzyEqual(const GxPoint& a, const GxPoint& b, float variance);
GxPoint pointRotateByAngle(const GxPoint& p, const GxPoint& pivot, float angle);
float pointAngle(const GxPoint& a, const GxPoint& b);
float pointSignedAngle(const GxPoint& a, const GxPoint& b);
// S is the parameter along p1-p2, T along p3-p4. Coincident lines succeed with S, T undivided.
bool lineIntersectParameters(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4, float* S,
                             float* T);
bool segmentsIntersect(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4);
GxPoint lineIntersectPoint(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4);

}  // namespace g2d
