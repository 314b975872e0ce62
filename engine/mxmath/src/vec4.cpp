/*
 * Four-component vector operations that follow the same pattern of writing into pOut and returning
 * it. The transform forms out[i] as the sum of in[k] * m[i + 4k], and the array form applies it to
 * count elements at separate strides. Unlike the vec3 helpers, Transform and Assign stop the
 * program through mxAssert when the output is the same object as the input.
 */
#include "engine/mxmath/src/vec4.h"

#include <cmath>
#include <cstring>

#include "engine/mxmath/src/mat4.h"
#include "engine/mxmath/src/utility.h"

mxVec4* mxVec4Fill(mxVec4* pOut, float x, float y, float z, float w) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    pOut->w = w;
    return pOut;
}

mxVec4* mxVec4Add(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2) {
    return mxVec4Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z, pV1->w + pV2->w);
}

mxVec4* mxVec4Subtract(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2) {
    return mxVec4Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z, pV1->w - pV2->w);
}

float mxVec4Dot(const mxVec4* pV1, const mxVec4* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

float mxVec4LengthSq(const mxVec4* pIn) { return mxVec4Dot(pIn, pIn); }
float mxVec4Length(const mxVec4* pIn) { return sqrtf(mxVec4LengthSq(pIn)); }

mxVec4* mxVec4Normalize(mxVec4* pOut, const mxVec4* pIn) {
    float l = 1.0f / mxVec4Length(pIn);
    return mxVec4Fill(pOut, pIn->x * l, pIn->y * l, pIn->z * l, pIn->w * l);
}

mxVec4* mxVec4Scale(mxVec4* pOut, const mxVec4* pIn, float s) {
    // Normalises into pOut, then scales pOut in place: (3, 0, 4, 0) with s = 10 becomes (0.6, 0,
    // 0.8, 0), then (6, 0, 8, 0).
    mxVec4Normalize(pOut, pIn);
    return mxVec4Fill(pOut, pOut->x * s, pOut->y * s, pOut->z * s, pOut->w * s);
}

mxVec4* mxVec4Lerp(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2, float t) {
    mxAssert(0);
    return pOut;
}

mxVec4* mxVec4Transform(mxVec4* pOut, const mxVec4* pV, const mxMat4* pM) {
    mxAssert(pOut != pV);
    const float* m = pM->mat;
    float in[4] = {pV->x, pV->y, pV->z, pV->w};
    float out[4];
    // For w = 1, m[12..14] add a translation, matching mxVec3Transform.
    for (int i = 0; i < 4; ++i) out[i] = in[0] * m[i] + in[1] * m[i + 4] + in[2] * m[i + 8] + in[3] * m[i + 12];
    return mxVec4Fill(pOut, out[0], out[1], out[2], out[3]);
}

mxVec4* mxVec4TransformArray(mxVec4* pOut, unsigned int outStride, const mxVec4* pV, unsigned int vStride,
                             const mxMat4* pM, unsigned int count) {
    // Strides count whole mxVec4 elements, not bytes; with count nonzero, passing the same pointer
    // for pOut and pV stops the program on the first element.
    for (unsigned int i = 0; i < count; ++i) mxVec4Transform(pOut + i * outStride, pV + i * vStride, pM);
    return pOut;
}

bool mxVec4AreEqual(const mxVec4* p1, const mxVec4* p2) {
    return mxAlmostEqual(p1->x, p2->x) && mxAlmostEqual(p1->y, p2->y) && mxAlmostEqual(p1->z, p2->z) &&
           mxAlmostEqual(p1->w, p2->w);
}

mxVec4* mxVec4Assign(mxVec4* pOut, const mxVec4* pIn) {
    mxAssert(pOut != pIn);
    std::memcpy(pOut, pIn, sizeof(float) * 4);
    return pOut;
}
