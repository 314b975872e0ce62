// Quaternions (x, y, z, w), w being the scalar part.
#pragma once

// Only declared: this header uses mxMat3 and mxVec3 solely through pointers, so a caller that
// reads their members must include their own headers.
struct mxMat3;
struct mxVec3;

// A plain aggregate of four floats in the order x, y, z, w, so brace initialisation and assignment
// work on it directly.
struct mxQuaternion {
    float x, y, z, w;
};

// Builders take the destination first and return a pointer of the same type as that destination;
// the queries below return bool or float instead.
mxQuaternion* mxQuaternionIdentity(mxQuaternion* pOut);
bool mxQuaternionIsIdentity(const mxQuaternion* pIn);
mxQuaternion* mxQuaternionAssign(mxQuaternion* pOut, const mxQuaternion* pIn);
mxQuaternion* mxQuaternionAdd(mxQuaternion* pOut, const mxQuaternion* pQ1, const mxQuaternion* pQ2);
mxQuaternion* mxQuaternionScale(mxQuaternion* pOut, const mxQuaternion* pIn, float s);
float mxQuaternionDot(const mxQuaternion* pQ1, const mxQuaternion* pQ2);
float mxQuaternionLengthSq(const mxQuaternion* pIn);
float mxQuaternionLength(const mxQuaternion* pIn);
mxQuaternion* mxQuaternionConjugate(mxQuaternion* pOut, const mxQuaternion* pIn);
mxQuaternion* mxQuaternionNormalize(mxQuaternion* pOut, const mxQuaternion* pIn);
mxQuaternion* mxQuaternionInverse(mxQuaternion* pOut, const mxQuaternion* pIn);
mxQuaternion* mxQuaternionMultiply(mxQuaternion* pOut, const mxQuaternion* pQ1, const mxQuaternion* pQ2);
mxQuaternion* mxQuaternionRotationAxis(mxQuaternion* pOut, const mxVec3* pV, float angle);
// Angles in degrees.
mxQuaternion* mxQuaternionRotationYawPitchRoll(mxQuaternion* pOut, float yaw, float pitch, float roll);
mxQuaternion* mxQuaternionRotationMatrix(mxQuaternion* pOut, const mxMat3* pIn);
// The one declaration here with no return value: the axis and the angle come back through the two
// out-pointers.
void mxQuaternionToAxisAngle(const mxQuaternion* pIn, mxVec3* pVector, float* pAngle);
mxQuaternion* mxQuaternionSlerp(mxQuaternion* pOut, const mxQuaternion* q1, const mxQuaternion* q2, float t);
mxQuaternion* mxQuaternionRotationBetweenVec3(mxQuaternion* pOut, const mxVec3* vec1, const mxVec3* vec2,
                                              const mxVec3* fallback);
// Yields a vector, not a quaternion, through its mxVec3 out-parameter.
mxVec3* mxQuaternionMultiplyVec3(mxVec3* pOut, const mxQuaternion* q, const mxVec3* v);
mxQuaternion* mxQuaternionExp(mxQuaternion* pOut, const mxQuaternion* pIn);
mxQuaternion* mxQuaternionLn(mxQuaternion* pOut, const mxQuaternion* pIn);
