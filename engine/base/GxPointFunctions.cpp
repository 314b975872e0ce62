/*
 * Free functions for 2D vector arithmetic, angles and line intersection on GxPoint, with angles in
 * radians as the math library takes them. The angle helpers normalise their inputs first and snap
 * any result whose magnitude is below FLT_EPSILON to zero. Intersection rests on
 * lineIntersectParameters: segmentsIntersect range-checks its two parameters, and
 * lineIntersectPoint turns the first one into coordinates.
 */
#include "engine/base/GxPointFunctions.h"

#include <cfloat>
#include <cmath>

namespace g2d {

GxPoint pointAdd(const GxPoint& a, const GxPoint& b) { return GxPoint(a.x + b.x, a.y + b.y); }
GxPoint pointSubtract(const GxPoint& a, const GxPoint& b) { return GxPoint(a.x - b.x, a.y - b.y); }
GxPoint pointMultiply(const GxPoint& p, float s) { return GxPoint(p.x * s, p.y * s); }
GxPoint pointComponentProduct(const GxPoint& a, const GxPoint& b) { return GxPoint(a.x * b.x, a.y * b.y); }
float pointDot(const GxPoint& a, const GxPoint& b) { return a.x * b.x + a.y * b.y; }
float pointLengthSquared(const GxPoint& p) { return pointDot(p, p); }
float pointLength(const GxPoint& p) { return sqrtf(pointLengthSquared(p)); }
float pointDistance(const GxPoint& a, const GxPoint& b) { return pointLength(pointSubtract(a, b)); }
GxPoint pointNormalize(const GxPoint& p) { return pointMultiply(p, 1.0f / pointLength(p)); }
GxPoint pointForAngle(float angle) { return GxPoint(cosf(angle), sinf(angle)); }
float pointToAngle(const GxPoint& p) { return atan2f(p.y, p.x); }

// Alpha is not clamped: 0 gives a, 1 gives b, and 2 extrapolates past b.
GxPoint pointLerp(const GxPoint& a, const GxPoint& b, float alpha) {
    return pointAdd(pointMultiply(a, 1.0f - alpha), pointMultiply(b, alpha));
}

float clampFloat(float value, float minInclusive, float maxInclusive) {
    // Swapping makes the bound order irrelevant: clampFloat(15, 10, 0) gives 10.
    if (minInclusive > maxInclusive) {
        float t = minInclusive;
        minInclusive = maxInclusive;
        maxInclusive = t;
    }
    if (value < minInclusive) return minInclusive;
    return value < maxInclusive ? value : maxInclusive;
}

GxPoint pointClamp(const GxPoint& p, const GxPoint& minInclusive, const GxPoint& maxInclusive) {
    return GxPoint(clampFloat(p.x, minInclusive.x, maxInclusive.x), clampFloat(p.y, minInclusive.y, maxInclusive.y));
}

GxPoint pointFromSize(const GxSize& size) { return GxPoint(size.width, size.height); }
GxPoint pointComponentOp(const GxPoint& p, float (*opFunc)(float)) { return GxPoint(opFunc(p.x), opFunc(p.y)); }

bool pointFuzzyEqual(const GxPoint& a, const GxPoint& b, float variance) {
    // An inclusive box test, not a distance: each axis may differ by up to variance.
    return a.x - variance <= b.x && b.x <= a.x + variance && a.y - variance <= b.y && b.y <= a.y + variance;
}

// Rotates counter-clockwise about the pivot in a y-up frame: (1, 0) turned about the origin by
// pi/2 gives (0, 1).
GxPoint pointRotateByAngle(const GxPoint& p, const GxPoint& pivot, float angle) {
    GxPoint r = pointSubtract(p, pivot);
    float c = cosf(angle), s = sinf(angle);
    return GxPoint(r.x * c - r.y * s + pivot.x, r.x * s + r.y * c + pivot.y);
}

float pointAngle(const GxPoint& a, const GxPoint& b) {
    // The unsigned angle in [0, pi], taken from the cosine of the normalised vectors.
    float angle = acosf(pointDot(pointNormalize(a), pointNormalize(b)));
    return fabsf(angle) < FLT_EPSILON ? 0.0f : angle;
}

float pointSignedAngle(const GxPoint& a, const GxPoint& b) {
    GxPoint a2 = pointNormalize(a), b2 = pointNormalize(b);
    // atan2 of cross and dot gives a value in [-pi, pi], positive when b lies counter-clockwise of
    // a.
    float angle = atan2f(a2.x * b2.y - a2.y * b2.x, pointDot(a2, b2));
    return fabsf(angle) < FLT_EPSILON ? 0.0f : angle;
}

bool lineIntersectParameters(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4, float* S,
                             float* T) {
    // A zero-length segment defines no line, so it fails at once.
    if ((p1.x == p2.x && p1.y == p2.y) || (p3.x == p4.x && p3.y == p4.y)) return false;
    const float BAx = p2.x - p1.x, BAy = p2.y - p1.y;
    const float DCx = p4.x - p3.x, DCy = p4.y - p3.y;
    const float ACx = p1.x - p3.x, ACy = p1.y - p3.y;
    // Example: p1 (0,0), p2 (2,0), p3 (1,-1) and p4 (1,1) give a denominator of 4 and numerators
    // of 2 and 2, so S = T = 0.5, the midpoint of both.
    const float denom = DCy * BAx - DCx * BAy;
    *S = DCx * ACy - DCy * ACx;
    *T = BAx * ACy - BAy * ACx;
    // A zero denominator means parallel lines; a zero numerator then marks them as collinear,
    // otherwise they never meet.
    if (denom == 0.0f) return *S == 0.0f || *T == 0.0f;
    *S = *S / denom;
    *T = *T / denom;
    return true;
}

bool segmentsIntersect(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4) {
    float s, t;
    // Both parameters must lie in [0, 1], ends included, for the crossing to fall on both
    // segments.
    return lineIntersectParameters(p1, p2, p3, p4, &s, &t) && s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

GxPoint lineIntersectPoint(const GxPoint& p1, const GxPoint& p2, const GxPoint& p3, const GxPoint& p4) {
    float s, t;
    if (lineIntersectParameters(p1, p2, p3, p4, &s, &t))
        return GxPoint(p1.x + s * (p2.x - p1.x), p1.y + s * (p2.y - p1.y));
    // Failure also yields the origin, the same result as a real crossing at (0, 0).
    return GxPointZero;
}

}  // namespace g2d
