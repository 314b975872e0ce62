/*
 * Builds and combines column-major 4x4 matrices; the functions that produce one write it into pOut
 * and return it, so calls chain. The rotation, scaling, translation and projection builders
 * overwrite the whole output, and callers combine them with mxMat4Multiply. mxMat4Multiply works
 * in a local buffer, so its output may be either input, while Assign and Transpose assert that
 * input and output differ. The projection, look-at and plane helpers follow GL conventions: a
 * camera looking down -z and clip space of -w..w.
 */
#include "engine/mxmath/src/mat4.h"

#include <cmath>
#include <cstring>

#include "engine/mxmath/src/mat3.h"
#include "engine/mxmath/src/plane.h"
#include "engine/mxmath/src/quaternion.h"
#include "engine/mxmath/src/utility.h"
#include "engine/mxmath/src/vec3.h"

static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

mxMat4* mxMat4Fill(mxMat4* pOut, const float* pMat) {
    std::memcpy(pOut->mat, pMat, sizeof(float) * 16);
    return pOut;
}

mxMat4* mxMat4Identity(mxMat4* pOut) { return mxMat4Fill(pOut, kIdentity); }

// a(r, c) of a column-major 4x4.
static inline float& at(float* m, int r, int c) { return m[r + 4 * c]; }

// Each pass picks the largest remaining element among rows and columns not yet used as pivots and
// swaps its row onto the diagonal. It then scales that row by the pivot's reciprocal and clears
// the column elsewhere. The pivot slot is set to 1 first, so the same operations build the inverse
// in place of the copy.
mxMat4* mxMat4Inverse(mxMat4* pOut, const mxMat4* pM) {
    // Gauss-Jordan elimination with full pivoting.
    float a[16];
    std::memcpy(a, pM->mat, sizeof a);
    int indxc[4], indxr[4], ipiv[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        int irow = -1, icol = -1;
        for (int j = 0; j < 4; ++j) {
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < 4; ++k) {
                if (ipiv[k] != 0) continue;
                // Using >= lets a column of zeros still be chosen; its zero pivot then makes the
                // function return null below.
                if (fabsf(at(a, j, k)) >= big) {
                    big = fabsf(at(a, j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        if (irow < 0) return nullptr;  // only not-a-number candidates left
        ++ipiv[icol];
        if (irow != icol)
            for (int l = 0; l < 4; ++l) std::swap(at(a, irow, l), at(a, icol, l));
        indxr[i] = irow;
        indxc[i] = icol;
        // pOut is written only after every pivot succeeds, which is why a failed inverse leaves it
        // untouched.
        if (at(a, icol, icol) == 0.0f) return nullptr;
        float pivinv = 1.0f / at(a, icol, icol);
        at(a, icol, icol) = 1.0f;
        for (int l = 0; l < 4; ++l) at(a, icol, l) *= pivinv;
        for (int ll = 0; ll < 4; ++ll) {
            if (ll == icol) continue;
            float dum = at(a, ll, icol);
            at(a, ll, icol) = 0.0f;
            for (int l = 0; l < 4; ++l) at(a, ll, l) -= at(a, icol, l) * dum;
        }
    }
    // Row swaps during elimination permute the inverse's columns, so the recorded swaps are undone
    // as column swaps in reverse order.
    for (int l = 3; l >= 0; --l) {
        if (indxr[l] == indxc[l]) continue;
        for (int k = 0; k < 4; ++k) std::swap(at(a, k, indxr[l]), at(a, k, indxc[l]));
    }
    std::memcpy(pOut->mat, a, sizeof a);
    return pOut;
}

// This is an exact bitwise compare: -0.0 in place of 0, or a 1 off by one rounding step, does not
// count as identity.
bool mxMat4IsIdentity(const mxMat4* pIn) { return std::memcmp(kIdentity, pIn->mat, sizeof kIdentity) == 0; }

mxMat4* mxMat4Transpose(mxMat4* pOut, const mxMat4* pIn) {
    mxAssert(pOut != pIn && "You have tried to self-assign!!");
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) pOut->mat[z + 4 * x] = pIn->mat[x + 4 * z];
    return pOut;
}

mxMat4* mxMat4Multiply(mxMat4* pOut, const mxMat4* pM1, const mxMat4* pM2) {
    float mat[16];
    const float* m1 = pM1->mat;
    const float* m2 = pM2->mat;
    // Each element is row r of m1 dotted with column c of m2, so the result is m1 x m2; with
    // column vectors, m2 acts on a point first.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            mat[r + 4 * c] = m1[r] * m2[4 * c] + m1[r + 4] * m2[4 * c + 1] + m1[r + 8] * m2[4 * c + 2] +
                             m1[r + 12] * m2[4 * c + 3];
    std::memcpy(pOut->mat, mat, sizeof mat);
    return pOut;
}

mxMat4* mxMat4Assign(mxMat4* pOut, const mxMat4* pIn) {
    mxAssert(pOut != pIn && "You have tried to self-assign!!");
    std::memcpy(pOut->mat, pIn->mat, sizeof(float) * 16);
    return pOut;
}

bool mxMat4AreEqual(const mxMat4* pMat1, const mxMat4* pMat2) {
    mxAssert(pMat1 != pMat2 && "You are comparing the same thing!");
    for (int i = 0; i < 16; ++i)
        if (!(pMat1->mat[i] + mxEpsilon > pMat2->mat[i] && pMat2->mat[i] > pMat1->mat[i] - mxEpsilon)) return false;
    return true;
}

// The axis is normalized first, so (0,0,2) and (0,0,1) give the same matrix. For the z axis at
// pi/2, c is 0 and s is 1, leaving m[1] = 1 and m[4] = -1, so x turns into y.
mxMat4* mxMat4RotationAxisAngle(mxMat4* pOut, const mxVec3* axis, float radians) {
    float c = cosf(radians), s = sinf(radians);
    mxVec3 n;
    mxVec3Normalize(&n, axis);
    float* m = pOut->mat;
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = c + n.x * n.x * (1 - c);
    m[1] = n.z * s + n.y * n.x * (1 - c);
    m[2] = -n.y * s + n.z * n.x * (1 - c);
    m[4] = -n.z * s + n.x * n.y * (1 - c);
    m[5] = c + n.y * n.y * (1 - c);
    m[6] = n.x * s + n.z * n.y * (1 - c);
    m[8] = n.y * s + n.x * n.z * (1 - c);
    m[9] = -n.x * s + n.y * n.z * (1 - c);
    m[10] = c + n.z * n.z * (1 - c);
    m[15] = 1.0f;
    return pOut;
}

// These rotations turn counter-clockwise seen from the positive axis: at pi/2 about x, column 1
// becomes (0,0,1), so y turns into z.
mxMat4* mxMat4RotationX(mxMat4* pOut, float radians) {
    float* m = pOut->mat;
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = 1.0f;
    m[5] = cosf(radians);
    m[6] = sinf(radians);
    m[9] = -sinf(radians);
    m[10] = cosf(radians);
    m[15] = 1.0f;
    return pOut;
}

mxMat4* mxMat4RotationY(mxMat4* pOut, float radians) {
    float* m = pOut->mat;
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = cosf(radians);
    m[2] = -sinf(radians);
    m[5] = 1.0f;
    m[8] = sinf(radians);
    m[10] = cosf(radians);
    m[15] = 1.0f;
    return pOut;
}

mxMat4* mxMat4RotationZ(mxMat4* pOut, float radians) {
    float* m = pOut->mat;
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = cosf(radians);
    m[1] = sinf(radians);
    m[4] = -sinf(radians);
    m[5] = cosf(radians);
    m[10] = 1.0f;
    m[15] = 1.0f;
    return pOut;
}

// Angles are in radians here, unlike mxQuaternionRotationYawPitchRoll, which takes degrees; the
// trigonometry runs in double and each element is narrowed on store.
mxMat4* mxMat4RotationPitchYawRoll(mxMat4* pOut, float pitch, float yaw, float roll) {
    double cp = cos(pitch), sp = sin(pitch);
    double cy = cos(yaw), sy = sin(yaw);
    double cr = cos(roll), sr = sin(roll);
    float* m = pOut->mat;
    m[0] = (float)(cy * cr);
    m[4] = (float)(cy * sr);
    m[8] = (float)(-sy);
    m[1] = (float)(sp * sy * cr - cp * sr);
    m[5] = (float)(sp * sy * sr + cp * cr);
    m[9] = (float)(sp * cy);
    m[2] = (float)(cp * sy * cr + sp * sr);
    m[6] = (float)(cp * sy * sr - sp * cr);
    m[10] = (float)(cp * cy);
    m[3] = m[7] = m[11] = 0.0f;
    // A pure rotation: no translation, whatever the output held before.
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return pOut;
}

// The 1 - 2(...) diagonal is the unit-quaternion form, so only a unit quaternion gives a pure
// rotation; (0,0,0,1) yields the identity.
mxMat4* mxMat4RotationQuaternion(mxMat4* pOut, const mxQuaternion* q) {
    float* m = pOut->mat;
    float x = q->x, y = q->y, z = q->z, w = q->w;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (x * z - y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y - z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (z * y + x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z + y * w);
    m[9] = 2.0f * (y * z - x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return pOut;
}

mxMat4* mxMat4RotationTranslation(mxMat4* pOut, const mxMat3* rotation, const mxVec3* translation) {
    float* m = pOut->mat;
    const float* r = rotation->mat;
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) m[row + 4 * c] = r[row + 3 * c];
        m[3 + 4 * c] = 0.0f;
    }
    m[12] = translation->x;
    m[13] = translation->y;
    m[14] = translation->z;
    m[15] = 1.0f;
    return pOut;
}

mxMat4* mxMat4Scaling(mxMat4* pOut, float x, float y, float z) {
    std::memset(pOut->mat, 0, sizeof(float) * 16);
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

mxMat4* mxMat4Translation(mxMat4* pOut, float x, float y, float z) {
    mxMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

// Each axis is the matching column normalized, so a scale of 3 in the matrix still gives a unit
// vector.
static mxVec3* column(mxVec3* pOut, const mxMat4* pIn, int c) {
    mxVec3Fill(pOut, pIn->mat[4 * c], pIn->mat[4 * c + 1], pIn->mat[4 * c + 2]);
    return mxVec3Normalize(pOut, pOut);
}

mxVec3* mxMat4GetUpVec3(mxVec3* pOut, const mxMat4* pIn) { return column(pOut, pIn, 1); }
mxVec3* mxMat4GetRightVec3(mxVec3* pOut, const mxMat4* pIn) { return column(pOut, pIn, 0); }
mxVec3* mxMat4GetForwardVec3(mxVec3* pOut, const mxMat4* pIn) { return column(pOut, pIn, 2); }

// A fovY of 90 gives r of 45 degrees and a cotangent of 1, so mat[0] is 1 / aspect. Setting
// mat[11] to -1 and mat[15] to 0 copies -z into w for the perspective divide.
mxMat4* mxMat4PerspectiveProjection(mxMat4* pOut, float fovY, float aspect, float zNear, float zFar) {
    float r = mxDegreesToRadians(fovY / 2);
    float deltaZ = zFar - zNear;
    float s = sinf(r);
    // Returns null for a zero depth range, a zero aspect, or a half-angle whose sine computes to
    // exactly 0.
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;
    float cotangent = cosf(r) / s;
    mxMat4Identity(pOut);
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    pOut->mat[11] = -1.0f;
    pOut->mat[14] = -2 * zNear * zFar / deltaZ;
    pOut->mat[15] = 0.0f;
    return pOut;
}

mxMat4* mxMat4OrthographicProjection(mxMat4* pOut, float left, float right, float bottom, float top,
                                     float nearVal, float farVal) {
    // Maps left..right, bottom..top and -near..-far to -1..1. With left 0 and right 480, mat[0] is
    // 2/480 and tx is -1, so x = 0 lands at -1 and x = 480 at 1.
    float tx = -((right + left) / (right - left));
    float ty = -((top + bottom) / (top - bottom));
    float tz = -((farVal + nearVal) / (farVal - nearVal));
    mxMat4Identity(pOut);
    pOut->mat[0] = 2 / (right - left);
    pOut->mat[5] = 2 / (top - bottom);
    pOut->mat[10] = -2 / (farVal - nearVal);
    pOut->mat[12] = tx;
    pOut->mat[13] = ty;
    pOut->mat[14] = tz;
    return pOut;
}

// f points from eye to centre, s = f x up is the right vector, and u = s x f is an up at right
// angles to both. These become the rotation's rows, and the trailing translation by -eye applies
// first. Eye (0,0,5), centre at the origin and up y give an identity rotation, and the origin ends
// at (0,0,-5).
mxMat4* mxMat4LookAt(mxMat4* pOut, const mxVec3* pEye, const mxVec3* pCenter, const mxVec3* pUp) {
    mxVec3 f, up, s, u;
    mxVec3Subtract(&f, pCenter, pEye);
    mxVec3Normalize(&f, &f);
    mxVec3Assign(&up, pUp);
    mxVec3Normalize(&up, &up);
    mxVec3Cross(&s, &f, &up);
    mxVec3Normalize(&s, &s);
    mxVec3Cross(&u, &s, &f);
    mxMat4Identity(pOut);
    pOut->mat[0] = s.x;
    pOut->mat[4] = s.y;
    pOut->mat[8] = s.z;
    pOut->mat[1] = u.x;
    pOut->mat[5] = u.y;
    pOut->mat[9] = u.z;
    pOut->mat[2] = -f.x;
    pOut->mat[6] = -f.y;
    pOut->mat[10] = -f.z;
    mxMat4 translate;
    mxMat4Translation(&translate, -pEye->x, -pEye->y, -pEye->z);
    return mxMat4Multiply(pOut, pOut, &translate);
}

// Takes the upper-left 3x3 as is, so any scale in the matrix stays in the result.
mxMat3* mxMat4ExtractRotation(mxMat3* pOut, const mxMat4* pIn) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) pOut->mat[r + 3 * c] = pIn->mat[r + 4 * c];
    return pOut;
}

// Each plane is the bottom row plus or minus row 0, 1 or 2. For a GL projection, where a visible
// point has -w <= x,y,z <= w, indices 0..5 give the left, right, bottom, top, near and far planes,
// with inside points on the non-negative side. Dividing by the normal's length makes d a signed
// distance.
mxPlane* mxMat4ExtractPlane(mxPlane* pOut, const mxMat4* pIn, int row) {
    const float* m = pIn->mat;
    int k;
    float sign;
    switch (row) {
        case 0: k = 0; sign = 1.0f; break;
        case 1: k = 0; sign = -1.0f; break;
        case 2: k = 1; sign = 1.0f; break;
        case 3: k = 1; sign = -1.0f; break;
        case 4: k = 2; sign = 1.0f; break;
        case 5: k = 2; sign = -1.0f; break;
        default: mxAssert(0 && "Invalid plane index"); return pOut;
    }
    pOut->a = m[3] + sign * m[k];
    pOut->b = m[7] + sign * m[k + 4];
    pOut->c = m[11] + sign * m[k + 8];
    pOut->d = m[15] + sign * m[k + 12];
    float t = sqrtf(pOut->a * pOut->a + pOut->b * pOut->b + pOut->c * pOut->c);
    pOut->a /= t;
    pOut->b /= t;
    pOut->c /= t;
    pOut->d /= t;
    return pOut;
}

mxVec3* mxMat4RotationToAxisAngle(mxVec3* pAxis, float* radians, const mxMat4* pIn) {
    mxQuaternion temp;
    mxMat3 rotation;
    mxMat4ExtractRotation(&rotation, pIn);
    mxQuaternionRotationMatrix(&temp, &rotation);
    mxQuaternionToAxisAngle(&temp, pAxis, radians);
    return pAxis;
}
