/*
 * Three-component vector operations, each writing its result into pOut and returning that pointer
 * so that calls can nest. Every result is computed before pOut is written, so pOut may be one of
 * the inputs. The transforms read a float[16] with elements 12 to 14 as the translation. The
 * inverse transforms undo this by subtracting that translation and then applying the transposed
 * 3×3 block.
 */
#include "engine/mxmath/src/vec3.h"

#include <cmath>

#include "engine/mxmath/src/mat4.h"
#include "engine/mxmath/src/utility.h"
#include "engine/mxmath/src/vec4.h"

mxVec3* mxVec3Fill(mxVec3* pOut, float x, float y, float z) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

mxVec3* mxVec3Zero(mxVec3* pOut) { return mxVec3Fill(pOut, 0.0f, 0.0f, 0.0f); }

mxVec3* mxVec3Assign(mxVec3* pOut, const mxVec3* pIn) {
    if (pOut == pIn) return pOut;
    *pOut = *pIn;
    return pOut;
}

float mxVec3LengthSq(const mxVec3* pIn) { return mxSQR(pIn->x) + mxSQR(pIn->y) + mxSQR(pIn->z); }
float mxVec3Length(const mxVec3* pIn) { return sqrtf(mxVec3LengthSq(pIn)); }

mxVec3* mxVec3Normalize(mxVec3* pOut, const mxVec3* pIn) {
    // A zero vector makes l infinite and every component NaN, so callers must pass a nonzero
    // length.
    float l = 1.0f / mxVec3Length(pIn);
    mxVec3 v;
    v.x = pIn->x * l;
    v.y = pIn->y * l;
    v.z = pIn->z * l;
    *pOut = v;
    return pOut;
}

mxVec3* mxVec3Cross(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2) {
    mxVec3 v;
    v.x = pV1->y * pV2->z - pV1->z * pV2->y;
    v.y = pV1->z * pV2->x - pV1->x * pV2->z;
    v.z = pV1->x * pV2->y - pV1->y * pV2->x;
    *pOut = v;
    return pOut;
}

float mxVec3Dot(const mxVec3* pV1, const mxVec3* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

mxVec3* mxVec3Add(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2) {
    return mxVec3Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
}

mxVec3* mxVec3Subtract(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2) {
    return mxVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

mxVec3* mxVec3Scale(mxVec3* pOut, const mxVec3* pIn, float s) {
    return mxVec3Fill(pOut, pIn->x * s, pIn->y * s, pIn->z * s);
}

bool mxVec3AreEqual(const mxVec3* p1, const mxVec3* p2) {
    return mxAlmostEqual(p1->x, p2->x) && mxAlmostEqual(p1->y, p2->y) && mxAlmostEqual(p1->z, p2->z);
}

mxVec3* mxVec3Transform(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM) {
    const float* m = pM->mat;
    // Example: with an identity 3×3 block and m[12..14] = (5, 0, 0), the point (1, 2, 3) maps to
    // (6, 2, 3).
    return mxVec3Fill(pOut, pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + m[12],
                      pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + m[13],
                      pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + m[14]);
}

// Ignores m[12..14], so a direction is turned and scaled but never moved.
mxVec3* mxVec3TransformNormal(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM) {
    const float* m = pM->mat;
    return mxVec3Fill(pOut, pV->x * m[0] + pV->y * m[4] + pV->z * m[8],
                      pV->x * m[1] + pV->y * m[5] + pV->z * m[9],
                      pV->x * m[2] + pV->y * m[6] + pV->z * m[10]);
}

mxVec3* mxVec3TransformCoord(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM) {
    mxVec4 in, out;
    mxVec4Fill(&in, pV->x, pV->y, pV->z, 1.0f);
    mxVec4Transform(&out, &in, pM);
    // Projects by the transformed w; a w of zero gives infinite or NaN components.
    return mxVec3Fill(pOut, out.x / out.w, out.y / out.w, out.z / out.w);
}

mxVec3* mxVec3InverseTransform(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM) {
    const float* m = pM->mat;
    // The translation is removed before the 3×3 part is undone, the reverse of the order in which
    // mxVec3Transform applies them.
    mxVec3 d = {pV->x - m[12], pV->y - m[13], pV->z - m[14]};
    return mxVec3InverseTransformNormal(pOut, &d, pM);
}

mxVec3* mxVec3InverseTransformNormal(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM) {
    const float* m = pM->mat;
    mxVec3 v = *pV;
    // Multiplies by the transpose of the 3×3 block, which inverts that block only when it is
    // orthonormal.
    return mxVec3Fill(pOut, v.x * m[0] + v.y * m[1] + v.z * m[2], v.x * m[4] + v.y * m[5] + v.z * m[6],
                      v.x * m[8] + v.y * m[9] + v.z * m[10]);
}
