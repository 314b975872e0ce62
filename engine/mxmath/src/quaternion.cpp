/*
 * Quaternion arithmetic with x, y, z as the vector part and w as the scalar, plus conversions to
 * and from axis-angle pairs, 3x3 rotation matrices and rotated vectors. Functions write into pOut
 * and return it; Assign tolerates overlap through memmove, while Multiply asserts that the output
 * is neither input. Rotations take radians, except mxQuaternionRotationYawPitchRoll, which takes
 * degrees.
 */
#include "engine/mxmath/src/quaternion.h"

#include <cmath>
#include <cstring>

#include "engine/mxmath/src/mat3.h"
#include "engine/mxmath/src/utility.h"
#include "engine/mxmath/src/vec3.h"

static mxQuaternion* fill(mxQuaternion* q, float x, float y, float z, float w) {
    q->x = x;
    q->y = y;
    q->z = z;
    q->w = w;
    return q;
}

mxQuaternion* mxQuaternionIdentity(mxQuaternion* pOut) { return fill(pOut, 0.0f, 0.0f, 0.0f, 1.0f); }

bool mxQuaternionIsIdentity(const mxQuaternion* pIn) {
    return pIn->x == 0.0f && pIn->y == 0.0f && pIn->z == 0.0f && pIn->w == 1.0f;
}

mxQuaternion* mxQuaternionAssign(mxQuaternion* pOut, const mxQuaternion* pIn) {
    std::memmove(pOut, pIn, sizeof(float) * 4);
    return pOut;
}

mxQuaternion* mxQuaternionAdd(mxQuaternion* pOut, const mxQuaternion* a, const mxQuaternion* b) {
    return fill(pOut, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

mxQuaternion* mxQuaternionScale(mxQuaternion* pOut, const mxQuaternion* pIn, float s) {
    return fill(pOut, pIn->x * s, pIn->y * s, pIn->z * s, pIn->w * s);
}

float mxQuaternionDot(const mxQuaternion* a, const mxQuaternion* b) {
    return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

float mxQuaternionLengthSq(const mxQuaternion* pIn) {
    return pIn->x * pIn->x + pIn->y * pIn->y + pIn->z * pIn->z + pIn->w * pIn->w;
}

float mxQuaternionLength(const mxQuaternion* pIn) { return sqrtf(mxQuaternionLengthSq(pIn)); }

mxQuaternion* mxQuaternionConjugate(mxQuaternion* pOut, const mxQuaternion* pIn) {
    return fill(pOut, -pIn->x, -pIn->y, -pIn->z, pIn->w);
}

mxQuaternion* mxQuaternionNormalize(mxQuaternion* pOut, const mxQuaternion* pIn) {
    float length = mxQuaternionLength(pIn);
    mxAssert(fabs(length) > mxEpsilon);
    return mxQuaternionScale(pOut, pIn, 1.0f / length);
}

mxQuaternion* mxQuaternionInverse(mxQuaternion* pOut, const mxQuaternion* pIn) {
    float length = mxQuaternionLength(pIn);
    if (fabs(length) > mxEpsilon) {
        // q^-1 = conj(q) / |q|^2; for a unit quaternion this is the conjugate.
        mxQuaternion conj;
        mxQuaternionConjugate(&conj, pIn);
        return mxQuaternionScale(pOut, &conj, 1.0f / (length * length));
    }
    // A zero-length input gives the all-zero quaternion rather than dividing by zero.
    return fill(pOut, 0.0f, 0.0f, 0.0f, 0.0f);
}

mxQuaternion* mxQuaternionMultiply(mxQuaternion* pOut, const mxQuaternion* q1, const mxQuaternion* q2) {
    mxAssert(pOut != q1 && pOut != q2);
    float w = q1->w * q2->w - q1->x * q2->x - q1->y * q2->y - q1->z * q2->z;
    float x = q1->w * q2->x + q1->x * q2->w + q1->y * q2->z - q1->z * q2->y;
    float y = q1->w * q2->y + q1->y * q2->w + q1->z * q2->x - q1->x * q2->z;
    float z = q1->w * q2->z + q1->z * q2->w + q1->x * q2->y - q1->y * q2->x;
    return fill(pOut, x, y, z, w);
}

// The axis is used as given, so it must be unit length for a unit result; the z axis at pi gives
// about (0,0,1,0).
mxQuaternion* mxQuaternionRotationAxis(mxQuaternion* pOut, const mxVec3* pV, float angle) {
    float half = angle * 0.5f;
    float s = sinf(half);
    return fill(pOut, pV->x * s, pV->y * s, pV->z * s, cosf(half));
}

// Angles are in degrees and each is halved; the result is normalized before return.
mxQuaternion* mxQuaternionRotationYawPitchRoll(mxQuaternion* pOut, float yaw, float pitch, float roll) {
    float ex = mxDegreesToRadians(pitch) / 2.0f;
    float ey = mxDegreesToRadians(yaw) / 2.0f;
    float ez = mxDegreesToRadians(roll) / 2.0f;
    float cp = cosf(ex), sp = sinf(ex);
    float cy = cosf(ey), sy = sinf(ey);
    float cr = cosf(ez), sr = sinf(ez);
    fill(pOut, sp * cy * cr - cp * sy * sr, cp * sy * cr + sp * cy * sr, cp * cy * sr - sp * sy * cr,
         cp * cy * cr + sp * sy * sr);
    return mxQuaternionNormalize(pOut, pOut);
}

mxQuaternion* mxQuaternionRotationMatrix(mxQuaternion* pOut, const mxMat3* pIn) {
    if (!pIn) return nullptr;
    // M is the transpose of the 3x3 placed in a 4x4.
    float M[16] = {0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) M[r + 4 * c] = pIn->mat[c + 3 * r];
    float x, y, z, w;
    // t is the trace plus one, which is 4w^2 for a rotation; the identity gives t = 4, S = 4, w =
    // 1 and a zero vector part. When t is near zero, the largest diagonal element picks the branch
    // instead, keeping S away from zero.
    float t = M[0] + M[5] + M[10] + 1.0f;
    if (t > mxEpsilon) {
        float S = sqrtf(t) * 2.0f;
        x = (M[9] - M[6]) / S;
        y = (M[2] - M[8]) / S;
        z = (M[4] - M[1]) / S;
        w = 0.25f * S;
    } else if (M[0] > M[5] && M[0] > M[10]) {
        float S = sqrtf(1.0f + M[0] - M[5] - M[10]) * 2.0f;
        x = 0.25f * S;
        y = (M[4] + M[1]) / S;
        z = (M[2] + M[8]) / S;
        w = (M[9] - M[6]) / S;
    } else if (M[5] > M[10]) {
        float S = sqrtf(1.0f + M[5] - M[0] - M[10]) * 2.0f;
        x = (M[4] + M[1]) / S;
        y = 0.25f * S;
        z = (M[9] + M[6]) / S;
        w = (M[2] - M[8]) / S;
    } else {
        float S = sqrtf(1.0f + M[10] - M[0] - M[5]) * 2.0f;
        x = (M[2] + M[8]) / S;
        y = (M[9] + M[6]) / S;
        z = 0.25f * S;
        w = (M[4] - M[1]) / S;
    }
    return fill(pOut, x, y, z, w);
}

void mxQuaternionToAxisAngle(const mxQuaternion* pIn, mxVec3* pAxis, float* pAngle) {
    // For a unit quaternion the vector part's length is sin(angle/2). When that length is within
    // epsilon of zero the axis is undefined, so angle 0 and the z axis are returned.
    float angle = acosf(pIn->w) * 2.0f;
    float scale = sqrtf(mxSQR(pIn->x) + mxSQR(pIn->y) + mxSQR(pIn->z));
    double s = scale;
    if ((s > -mxEpsilon && s < mxEpsilon) ||
        (s < 2.0 * (double)mxPI + mxEpsilon && s > 2.0 * (double)mxPI - mxEpsilon)) {
        *pAngle = 0.0f;
        mxVec3Fill(pAxis, 0.0f, 0.0f, 1.0f);
        return;
    }
    *pAngle = angle;
    mxVec3Fill(pAxis, pIn->x / scale, pIn->y / scale, pIn->z / scale);
    mxVec3Normalize(pAxis, pAxis);
}

mxQuaternion* mxQuaternionSlerp(mxQuaternion* pOut, const mxQuaternion* q1, const mxQuaternion* q2, float t) {
    // Bitwise-equal inputs short-cut to a copy of q1, skipping acos and division.
    if (q1->x == q2->x && q1->y == q2->y && q1->z == q2->z && q1->w == q2->w) return mxQuaternionAssign(pOut, q1);
    float ct = mxQuaternionDot(q1, q2);
    // Rounding can push the inner product of nearly equal unit quaternions past 1.
    if (ct > 1.0f) ct = 1.0f;
    if (ct < -1.0f) ct = -1.0f;
    float theta = acosf(ct);
    float st = sqrtf(1.0f - ct * ct);
    float a, b;
    if (st < 1e-4f) {
        // Nearly parallel: sin(theta) vanishes, the straight blend is the limit.
        a = 1.0f - t;
        b = t;
    } else {
        // With q1 and q2 at dot 0 and t at 0.5, theta is pi/2, st is 1, and a = b = sin(pi/4),
        // about 0.707.
        a = sinf((1.0f - t) * theta) / st;
        b = sinf(t * theta) / st;
    }
    mxQuaternion tmp1, tmp2;
    mxQuaternionScale(&tmp1, q1, a);
    mxQuaternionScale(&tmp2, q2, b);
    return mxQuaternionAdd(pOut, &tmp1, &tmp2);
}

mxQuaternion* mxQuaternionRotationBetweenVec3(mxQuaternion* pOut, const mxVec3* vec1, const mxVec3* vec2,
                                              const mxVec3* fallback) {
    mxVec3 v1, v2;
    mxVec3Normalize(&v1, vec1);
    mxVec3Normalize(&v2, vec2);
    float a = mxVec3Dot(&v1, &v2);
    // Parallel inputs need no rotation.
    if (a >= 1.0f) return mxQuaternionIdentity(pOut);
    // Opposite inputs have no unique axis. A half turn goes about fallback when it is given and
    // non-zero; otherwise it goes about the x axis crossed with vec1, or the y axis crossed with
    // vec1 when vec1 lies along x.
    if (a < (1e-6f - 1.0f)) {
        if (!fallback || fabs(mxVec3LengthSq(fallback)) < mxEpsilon) {
            mxVec3 X, axis;
            mxVec3Fill(&X, 1.0f, 0.0f, 0.0f);
            mxVec3Cross(&axis, &X, vec1);
            if (fabs(mxVec3LengthSq(&axis)) < mxEpsilon) {
                mxVec3 Y;
                mxVec3Fill(&Y, 0.0f, 1.0f, 0.0f);
                mxVec3Cross(&axis, &Y, vec1);
            }
            mxVec3Normalize(&axis, &axis);
            mxQuaternionRotationAxis(pOut, &axis, mxPI);
        } else {
            mxQuaternionRotationAxis(pOut, fallback, mxPI);
        }
        return pOut;
    }
    // s = sqrt(2(1+cos theta)) = 2cos(theta/2), so the cross product sin(theta)*axis divided by s
    // is sin(theta/2)*axis, and s/2 is cos(theta/2). From x to y, a = 0 and s = sqrt 2, giving
    // (0,0,0.707,0.707), a quarter turn about z.
    float s = sqrtf((1.0f + a) * 2.0f);
    float invs = 1.0f / s;
    mxVec3 c;
    mxVec3Cross(&c, &v1, &v2);
    fill(pOut, c.x * invs, c.y * invs, c.z * invs, s * 0.5f);
    return mxQuaternionNormalize(pOut, pOut);
}

// Rotates v by a unit q as v + 2w(q x v) + 2 q x (q x v). The quarter turn (0,0,0.707,0.707) takes
// (1,0,0) through uv = (0,0.707,0) and uuv = (-0.5,0,0) to (0,1,0).
mxVec3* mxQuaternionMultiplyVec3(mxVec3* pOut, const mxQuaternion* q, const mxVec3* v) {
    mxVec3 qv, uv, uuv;
    mxVec3Fill(&qv, q->x, q->y, q->z);
    mxVec3Cross(&uv, &qv, v);
    mxVec3Cross(&uuv, &qv, &uv);
    mxVec3Scale(&uv, &uv, 2.0f * q->w);
    mxVec3Scale(&uuv, &uuv, 2.0f);
    mxVec3 r;
    mxVec3Add(&r, v, &uv);
    mxVec3Add(pOut, &r, &uuv);
    return pOut;
}

mxQuaternion* mxQuaternionExp(mxQuaternion* pOut, const mxQuaternion* pIn) {
    mxAssert(0);
    return pOut;
}

mxQuaternion* mxQuaternionLn(mxQuaternion* pOut, const mxQuaternion* pIn) {
    mxAssert(0);
    return pOut;
}
