/*
 * Checks mxmath's quaternion routines against each other. The inverse is checked against the
 * conjugate and against a product. Slerp is checked at its ends, its midpoint and for nearly equal
 * inputs. The tests convert between quaternion, matrix and axis-angle forms, and rotate a vector
 * by the rotation between two vectors. Inputs come mostly from mxQuaternionRotationAxis, and
 * results are compared component by component through expectQuatNear.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/mxmath/mxmath.h"

namespace {

// Compares each component on its own so a failure names the component that is off; a tolerance of
// 0 demands exact equality.
void expectQuatNear(const mxQuaternion& a, const mxQuaternion& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

TEST(MxQuaternion, InverseIsConjugateOverLengthSquared) {
    // out starts at 9s so the check proves the inverse of the zero quaternion wrote zero into
    // every component rather than leaving out untouched.
    mxQuaternion zero = {0, 0, 0, 0}, out = {9, 9, 9, 9};
    mxQuaternionInverse(&out, &zero);
    expectQuatNear(out, zero, 0);

    mxQuaternion unit;
    mxVec3 axis = {0, 0, 1};
    mxQuaternionRotationAxis(&unit, &axis, 0.8f);
    mxQuaternion conj;
    mxQuaternionInverse(&out, &unit);
    // A unit quaternion has length squared 1, so its inverse must equal its conjugate; the
    // conjugate call's returned output pointer is dereferenced for the comparison.
    expectQuatNear(out, *mxQuaternionConjugate(&conj, &unit), 1e-6f);

    // Non-unit: q * q^-1 must be the identity.
    mxQuaternion q = {1, 2, 3, 4}, product, identity;
    // For {1, 2, 3, 4} the length squared is 30, so the inverse is the conjugate divided by 30,
    // and multiplying back must give the identity within rounding.
    mxQuaternionInverse(&out, &q);
    mxQuaternionMultiply(&product, &q, &out);
    expectQuatNear(product, *mxQuaternionIdentity(&identity), 1e-6f);
}

TEST(MxQuaternion, SlerpEndpointsMidpointAndNearlyEqualInputs) {
    mxQuaternion a, b, out;
    mxVec3 axis = {0, 1, 0};
    // Angle 0 makes a the identity rotation and b turns 1 radian about y, so the slerp midpoint
    // must match the 0.5 radian rotation built as half.
    mxQuaternionRotationAxis(&a, &axis, 0.0f);
    mxQuaternionRotationAxis(&b, &axis, 1.0f);
    mxQuaternionSlerp(&out, &a, &b, 0.0f);
    expectQuatNear(out, a, 1e-6f);
    mxQuaternionSlerp(&out, &a, &b, 1.0f);
    expectQuatNear(out, b, 1e-6f);
    mxQuaternion half;
    mxQuaternionRotationAxis(&half, &axis, 0.5f);
    mxQuaternionSlerp(&out, &a, &b, 0.5f);
    expectQuatNear(out, half, 1e-5f);

    // Quaternions one rounding step apart: no division by a vanishing sine.
    mxQuaternion c = b;
    // Moves w one float step upward, so c differs from b only by rounding.
    c.w = std::nextafter(c.w, 2.0f);
    for (float t : {0.0f, 0.25f, 1.0f}) {
        mxQuaternionSlerp(&out, &b, &c, t);
        ASSERT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) && std::isfinite(out.w));
        // Every t must land on b within 1e-5, since the two inputs are one rounding step apart.
        expectQuatNear(out, b, 1e-5f);
    }
}

TEST(MxQuaternion, MatrixRoundTripAndAxisAngle) {
    mxVec3 axis = {1, 2, -2}, unitAxis, outAxis;
    mxVec3Normalize(&unitAxis, &axis);
    mxQuaternion q, back;
    mxQuaternionRotationAxis(&q, &unitAxis, 1.2f);
    mxMat4 m, fromAxis;
    mxMat4RotationQuaternion(&m, &q);
    mxMat4RotationAxisAngle(&fromAxis, &axis, 1.2f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.mat[i], fromAxis.mat[i], 1e-6f) << i;

    mxMat3 r;
    mxQuaternionRotationMatrix(&back, mxMat4ExtractRotation(&r, &m));
    expectQuatNear(back, q, 1e-6f);
    EXPECT_EQ(mxQuaternionRotationMatrix(&back, nullptr), nullptr);

    float angle = 0;
    mxMat4RotationToAxisAngle(&outAxis, &angle, &m);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    EXPECT_TRUE(mxVec3AreEqual(&outAxis, &unitAxis));

    mxQuaternion identity;
    mxQuaternionIdentity(&identity);
    mxQuaternionToAxisAngle(&identity, &outAxis, &angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(outAxis.z, 1.0f);
    EXPECT_EQ(outAxis.x, 0.0f);
}

TEST(MxQuaternion, RotationBetweenVectorsAndRotatingAVector) {
    mxVec3 from = {1, 0, 0}, to = {0, 3, 0}, out, fallback = {0, 0, 0};
    mxQuaternion q;
    mxQuaternionRotationBetweenVec3(&q, &from, &to, &fallback);
    mxQuaternionMultiplyVec3(&out, &q, &from);
    EXPECT_NEAR(out.x, 0, 1e-6f);
    EXPECT_NEAR(out.y, 1, 1e-6f);

    // Opposite vectors turn half way round.
    mxVec3 opposite = {-1, 0, 0};
    mxQuaternionRotationBetweenVec3(&q, &from, &opposite, &fallback);
    mxQuaternionMultiplyVec3(&out, &q, &from);
    EXPECT_NEAR(out.x, -1, 1e-5f);

    mxQuaternionRotationBetweenVec3(&q, &from, &from, &fallback);
    EXPECT_TRUE(mxQuaternionIsIdentity(&q));
}

}  // namespace
