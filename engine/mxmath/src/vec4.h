// Four-component float vectors.
#pragma once

// Only declared: the transforms take the matrix by pointer.
struct mxMat4;

struct mxVec4 {
    float x, y, z, w;
};

mxVec4* mxVec4Fill(mxVec4* pOut, float x, float y, float z, float w);
mxVec4* mxVec4Add(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2);
mxVec4* mxVec4Subtract(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2);
float mxVec4Dot(const mxVec4* pV1, const mxVec4* pV2);
float mxVec4Length(const mxVec4* pIn);
float mxVec4LengthSq(const mxVec4* pIn);
// The input must have nonzero length.
mxVec4* mxVec4Normalize(mxVec4* pOut, const mxVec4* pIn);
// Normalises, then scales: the result has length s.
mxVec4* mxVec4Scale(mxVec4* pOut, const mxVec4* pIn, float s);
mxVec4* mxVec4Lerp(mxVec4* pOut, const mxVec4* pV1, const mxVec4* pV2, float t);
// pOut must be a different object from pV, or the program stops.
mxVec4* mxVec4Transform(mxVec4* pOut, const mxVec4* pV, const mxMat4* pM);
mxVec4* mxVec4TransformArray(mxVec4* pOut, unsigned int outStride, const mxVec4* pV, unsigned int vStride,
                             const mxMat4* pM, unsigned int count);
// True when each component is within mxEpsilon.
bool mxVec4AreEqual(const mxVec4* p1, const mxVec4* p2);
// Unlike mxVec3Assign, passing the same vector for both stops the program instead of returning it.
mxVec4* mxVec4Assign(mxVec4* pOut, const mxVec4* pIn);
