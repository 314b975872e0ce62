/*
 * Implements stateless 2-D affine helpers that return every result by value: building, applying to
 * points, sizes and rectangles, and translating, scaling, rotating, concatenating and inverting.
 * It also converts to and from a column-major 4x4 matrix in which z and w pass through unchanged.
 */
#include "engine/base/GxAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace g2d {

GxAffineTransform GxAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    GxAffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

GxAffineTransform GxAffineTransformMakeIdentity() { return GxAffineTransformMake(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); }

// Constant-initialised, so it is valid for initialisers in other files.
const GxAffineTransform GxAffineTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

GxPoint GxPointApplyAffineTransform(const GxPoint& point, const GxAffineTransform& t) {
    GxPoint p;
    // The products are formed in double and narrowed to float once, so rounding happens a single
    // time per coordinate.
    p.x = float(double(t.a) * point.x + double(t.c) * point.y + t.tx);
    p.y = float(double(t.b) * point.x + double(t.d) * point.y + t.ty);
    return p;
}

GxSize GxSizeApplyAffineTransform(const GxSize& size, const GxAffineTransform& t) {
    GxSize s;
    // A size is treated as a vector, so tx and ty are left out.
    s.width = float(double(t.a) * size.width + double(t.c) * size.height);
    s.height = float(double(t.b) * size.width + double(t.d) * size.height);
    return s;
}

GxRect GxRectApplyAffineTransform(const GxRect& rect, const GxAffineTransform& t) {
    // All four corners are mapped because rotation can reorder them. Rotating (0,0,2,1) by pi/2
    // sends the corners to (0,0), (0,2), (-1,0) and (-1,2), giving the bounding rect (-1,0,1,2).
    float top = rect.getMinY(), left = rect.getMinX(), right = rect.getMaxX(), bottom = rect.getMaxY();
    GxPoint topLeft = GxPointApplyAffineTransform(GxPoint(left, top), t);
    GxPoint topRight = GxPointApplyAffineTransform(GxPoint(right, top), t);
    GxPoint bottomLeft = GxPointApplyAffineTransform(GxPoint(left, bottom), t);
    GxPoint bottomRight = GxPointApplyAffineTransform(GxPoint(right, bottom), t);
    float minX = std::min(std::min(topLeft.x, topRight.x), std::min(bottomLeft.x, bottomRight.x));
    float maxX = std::max(std::max(topLeft.x, topRight.x), std::max(bottomLeft.x, bottomRight.x));
    float minY = std::min(std::min(topLeft.y, topRight.y), std::min(bottomLeft.y, bottomRight.y));
    float maxY = std::max(std::max(topLeft.y, topRight.y), std::max(bottomLeft.y, bottomRight.y));
    return GxRect(minX, minY, maxX - minX, maxY - minY);
}

GxAffineTransform GxAffineTransformTranslate(const GxAffineTransform& t, float tx, float ty) {
    // The offset is mapped through t's linear part before it is added, so it applies before t.
    // With t a scale of 2 and tx 1, translating by (3,0) gives tx 1+2*3 = 7.
    return GxAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

GxAffineTransform GxAffineTransformScale(const GxAffineTransform& t, float sx, float sy) {
    // Scaling the (a,b) column by sx and the (c,d) column by sy applies the scale before t; the
    // translation is untouched.
    return GxAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

GxAffineTransform GxAffineTransformRotate(const GxAffineTransform& t, float angle) {
    // The angle is in radians. As with Translate and Scale, the rotation is applied before t.
    float sine = float(std::sin(double(angle)));
    float cosine = float(std::cos(double(angle)));
    return GxAffineTransformMake(t.a * cosine + t.c * sine, t.b * cosine + t.d * sine, t.c * cosine - t.a * sine,
                                 t.d * cosine - t.b * sine, t.tx, t.ty);
}

GxAffineTransform GxAffineTransformConcat(const GxAffineTransform& t1, const GxAffineTransform& t2) {
    // Points use the row-vector form, so t1's translation is carried through t2. With t1
    // translating by (1,0) and t2 scaling by 2, tx becomes 1*2 = 2, and (0,0) ends at (2,0).
    return GxAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
                                 t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                 t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool GxAffineTransformEqualToTransform(const GxAffineTransform& t1, const GxAffineTransform& t2) {
    // Floats are compared exactly, with no tolerance.
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

GxAffineTransform GxAffineTransformInvert(const GxAffineTransform& t) {
    // The variable holds the reciprocal 1/(ad - bc), not the determinant itself; each entry is the
    // adjugate scaled by it.
    float determinant = 1.0f / (t.a * t.d - t.b * t.c);
    return GxAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c, determinant * t.a,
                                 determinant * (t.c * t.ty - t.d * t.tx), determinant * (t.b * t.tx - t.a * t.ty));
}

void affineToGLMatrix(const GxAffineTransform& t, float* m) {
    // Clearing first leaves every entry that is not set to zero. m[10] and m[15] at 1 make z and w
    // pass through unchanged.
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[12] = t.tx;
    m[13] = t.ty;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void glMatrixToAffine(const float* m, GxAffineTransform* t) {
    // Only the 2-D part is read; z, perspective and the other entries are ignored.
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

}  // namespace g2d
