// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c; translation in 12..14.
#pragma once

struct mxMat3;
struct mxPlane;
struct mxQuaternion;
struct mxVec3;

struct mxMat4 {
    float mat[16];
};

mxMat4* mxMat4Fill(mxMat4* pOut, const float* pMat);
mxMat4* mxMat4Identity(mxMat4* pOut);
// Returns null (output untouched) when the matrix is singular. The output may be the input.
mxMat4* mxMat4Inverse(mxMat4* pOut, const mxMat4* pM);
bool mxMat4IsIdentity(const mxMat4* pIn);
mxMat4* mxMat4Transpose(mxMat4* pOut, const mxMat4* pIn);
mxMat4* mxMat4Multiply(mxMat4* pOut, const mxMat4* pM1, const mxMat4* pM2);
mxMat4* mxMat4Assign(mxMat4* pOut, const mxMat4* pIn);
bool mxMat4AreEqual(const mxMat4* pM1, const mxMat4* pM2);
mxMat4* mxMat4RotationAxisAngle(mxMat4* pOut, const mxVec3* axis, float radians);
mxMat4* mxMat4RotationX(mxMat4* pOut, float radians);
mxMat4* mxMat4RotationY(mxMat4* pOut, float radians);
mxMat4* mxMat4RotationZ(mxMat4* pOut, float radians);
mxMat4* mxMat4RotationPitchYawRoll(mxMat4* pOut, float pitch, float yaw, float roll);
mxMat4* mxMat4RotationQuaternion(mxMat4* pOut, const mxQuaternion* pQ);
mxMat4* mxMat4RotationTranslation(mxMat4* pOut, const mxMat3* rotation, const mxVec3* translation);
mxMat4* mxMat4Scaling(mxMat4* pOut, float x, float y, float z);
mxMat4* mxMat4Translation(mxMat4* pOut, float x, float y, float z);
mxVec3* mxMat4GetUpVec3(mxVec3* pOut, const mxMat4* pIn);
mxVec3* mxMat4GetRightVec3(mxVec3* pOut, const mxMat4* pIn);
mxVec3* mxMat4GetForwardVec3(mxVec3* pOut, const mxMat4* pIn);
// Field of view in degrees. Returns null (output untouched) for a degenerate frustum.
mxMat4* mxMat4PerspectiveProjection(mxMat4* pOut, float fovY, float aspect, float zNear, float zFar);
mxMat4* mxMat4OrthographicProjection(mxMat4* pOut, float left, float right, float bottom, float top,
                                     float nearVal, float farVal);
mxMat4* mxMat4LookAt(mxMat4* pOut, const mxVec3* pEye, const mxVec3* pCenter, const mxVec3* pUp);
mxMat3* mxMat4ExtractRotation(mxMat3* pOut, const mxMat4* pIn);
mxPlane* mxMat4ExtractPlane(mxPlane* pOut, const mxMat4* pIn, int row);
mxVec3* mxMat4RotationToAxisAngle(mxVec3* pAxis, float* radians, const mxMat4* pIn);
