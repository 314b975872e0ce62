// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "engine/base/GxGeometry.h"

namespace g2d {

struct GxAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

GxAffineTransform GxAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
GxAffineTransform GxAffineTransformMakeIdentity();
GxPoint GxPointApplyAffineTransform(const GxPoint& point, const GxAffineTransform& t);
GxSize GxSizeApplyAffineTransform(const GxSize& size, const GxAffineTransform& t);
// Bounding rectangle of the four transformed corners.
GxRect GxRectApplyAffineTransform(const GxRect& rect, const GxAffineTransform& t);
GxAffineTransform GxAffineTransformTranslate(const GxAffineTransform& t, float tx, float ty);
GxAffineTransform GxAffineTransformScale(const GxAffineTransform& t, float sx, float sy);
GxAffineTransform GxAffineTransformRotate(const GxAffineTransform& t, float angle);
// t1 followed by t2.
GxAffineTransform GxAffineTransformConcat(const GxAffineTransform& t1, const GxAffineTransform& t2);
bool GxAffineTransformEqualToTransform(const GxAffineTransform& t1, const GxAffineTransform& t2);
// No singularity test.
GxAffineTransform GxAffineTransformInvert(const GxAffineTransform& t);
// Column-major 4x4.
void affineToGLMatrix(const GxAffineTransform& t, float* m);
void glMatrixToAffine(const float* m, GxAffineTransform* t);

extern const GxAffineTransform GxAffineTransformIdentity;

}  // namespace g2d
