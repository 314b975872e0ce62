// Three-component float vectors.
#pragma once

// Only declared: the transforms take the matrix by pointer.
struct mxMat4;

// A plain aggregate, which lets vec3.cpp build one with {x, y, z}.
struct mxVec3 {
    float x, y, z;
};

mxVec3* mxVec3Fill(mxVec3* pOut, float x, float y, float z);
mxVec3* mxVec3Zero(mxVec3* pOut);
mxVec3* mxVec3Assign(mxVec3* pOut, const mxVec3* pIn);
float mxVec3Length(const mxVec3* pIn);
float mxVec3LengthSq(const mxVec3* pIn);
// The input must have nonzero length.
mxVec3* mxVec3Normalize(mxVec3* pOut, const mxVec3* pIn);
mxVec3* mxVec3Cross(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2);
float mxVec3Dot(const mxVec3* pV1, const mxVec3* pV2);
mxVec3* mxVec3Add(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2);
mxVec3* mxVec3Subtract(mxVec3* pOut, const mxVec3* pV1, const mxVec3* pV2);
mxVec3* mxVec3Scale(mxVec3* pOut, const mxVec3* pIn, float s);
// True when each component is within mxEpsilon, so (0, 0, 0) equals (0.01, 0, 0).
bool mxVec3AreEqual(const mxVec3* p1, const mxVec3* p2);
mxVec3* mxVec3Transform(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM);
mxVec3* mxVec3TransformNormal(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM);
mxVec3* mxVec3TransformCoord(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM);
// Undoes mxVec3Transform only when the matrix's 3×3 block is orthonormal.
mxVec3* mxVec3InverseTransform(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM);
mxVec3* mxVec3InverseTransformNormal(mxVec3* pOut, const mxVec3* pV, const mxMat4* pM);
