/*
 * Tests the 4 x 4 matrix and vector functions of mxmath: column-major layout, multiplication
 * order, and results written over an input. It checks inversion against random, known and singular
 * matrices, perspective and orthographic projection values, look-at, pitch-yaw-roll and plane
 * extraction. Functions that fail are expected to return null and leave their output untouched,
 * which the tests show by filling the output with a marker value beforehand. A death test checks
 * that aliased arguments, an invalid plane index and a zero quaternion stop with their assertions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/mxmath/mxmath.h"

namespace {

// With a tolerance of 0 this demands exact equality, used to show that in-place results match the
// out-of-place ones.
void expectMatNear(const mxMat4& a, const mxMat4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.mat[i], b.mat[i], tol) << "element " << i;
}

// Translation sits in elements 12 to 14, and mat[3], the bottom of column 0, stays 0.
TEST(MxMat4, ColumnMajorLayoutTranslationAndTransform) {
    mxMat4 t;
    mxMat4Translation(&t, 1, 2, 3);
    EXPECT_EQ(t.mat[12], 1);
    EXPECT_EQ(t.mat[13], 2);
    EXPECT_EQ(t.mat[14], 3);
    EXPECT_EQ(t.mat[3], 0);

    // Rotation about z by 90 degrees: x axis goes to y, i.e. column 0 holds (c, s).
    mxMat4 r;
    mxMat4RotationZ(&r, 1.5707964f);
    EXPECT_NEAR(r.mat[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r.mat[4], -1.0f, 1e-6f);

    // (translate * rotate) applies the rotation first: (1,0,0) -> (0,1,0) -> (1,3,3).
    mxMat4 m;
    mxMat4Multiply(&m, &t, &r);
    mxVec3 v = {1, 0, 0}, out;
    mxVec3Transform(&out, &v, &m);
    EXPECT_NEAR(out.x, 1, 1e-6f);
    EXPECT_NEAR(out.y, 3, 1e-6f);
    EXPECT_NEAR(out.z, 3, 1e-6f);

    // Multiply may write over either input.
    mxMat4 m2 = t;
    mxMat4Multiply(&m2, &m2, &r);
    expectMatNear(m2, m, 0);
    mxMat4 r2 = r;
    mxMat4Multiply(&r2, &t, &r2);
    expectMatNear(r2, m, 0);
}

TEST(MxMat4, InverseTimesMatrixIsIdentityOnRandomWellConditionedMatrices) {
    // The fixed seed gives the same 200 matrices on every run.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    mxMat4 identity;
    mxMat4Identity(&identity);
    for (int n = 0; n < 200; ++n) {
        mxMat4 m;
        for (float& e : m.mat) e = d(rng);
        // Off-diagonal entries are below 1 in size, so the three in a row sum to under 3, while
        // each diagonal entry is at least 4, which keeps every matrix invertible.
        for (int i = 0; i < 4; ++i) m.mat[i * 5] += 5.0f;  // diagonally dominant
        mxMat4 inv, product;
        // On success the inverse returns its output pointer.
        ASSERT_EQ(mxMat4Inverse(&inv, &m), &inv);
        mxMat4Multiply(&product, &inv, &m);
        expectMatNear(product, identity, 1e-5f);
        mxMat4Multiply(&product, &m, &inv);
        expectMatNear(product, identity, 1e-5f);
        // In place gives the same result.
        mxMat4 same = m;
        mxMat4Inverse(&same, &same);
        expectMatNear(same, inv, 0);
    }
}

TEST(MxMat4, InverseOfKnownMatrices) {
    mxMat4 in, out, expect;
    mxMat4Scaling(&in, 0.5f, 0.5f, 0.5f);
    ASSERT_NE(mxMat4Inverse(&out, &in), nullptr);
    mxMat4Scaling(&expect, 2, 2, 2);
    expectMatNear(out, expect, 1e-6f);

    mxMat4RotationZ(&in, mxDegreesToRadians(45));
    ASSERT_NE(mxMat4Inverse(&out, &in), nullptr);
    mxMat4RotationZ(&expect, mxDegreesToRadians(-45));
    expectMatNear(out, expect, 1e-6f);

    // A permutation forces row swaps and the column unscrambling.
    const float perm[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0};
    // Every diagonal element (0, 5, 10, 15) is zero, and columns 2 and 3 carry the factors 3 and
    // 2.
    mxMat4Fill(&in, perm);
    ASSERT_NE(mxMat4Inverse(&out, &in), nullptr);
    mxMat4 product, identity;
    mxMat4Multiply(&product, &out, &in);
    expectMatNear(product, *mxMat4Identity(&identity), 1e-6f);
}

TEST(MxMat4, SingularInverseReturnsNullAndLeavesOutputUntouched) {
    // In column-major order row 1 is mat[1], mat[5], mat[9] and mat[13], all zero; in the
    // dependent matrix column 1 is twice column 0.
    const float zeroRow[16] = {1, 0, 5, 0, 2, 0, 6, 0, 3, 0, 7, 0, 4, 0, 8, 1};  // row 1 is all zero
    const float dependent[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 1, 0};
    const float nan[16] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
    for (const float* values : {zeroRow, dependent, nan}) {
        mxMat4 in, out;
        mxMat4Fill(&in, values);
        for (float& e : out.mat) e = 42.0f;
        EXPECT_EQ(mxMat4Inverse(&out, &in), nullptr);
        for (float e : out.mat) EXPECT_EQ(e, 42.0f);
    }
}

TEST(MxMat4, PerspectiveAndOrthographicValues) {
    mxMat4 p;
    // A 60 degree field of view has a half-angle of 30 degrees, so mat[5] = cot 30 (about 1.732)
    // and mat[0] divides it by the aspect 1.5.
    ASSERT_EQ(mxMat4PerspectiveProjection(&p, 60, 1.5f, 0.1f, 1500), &p);
    float cot = 1.0f / tanf(mxDegreesToRadians(30));
    EXPECT_NEAR(p.mat[0], cot / 1.5f, 1e-4f);
    EXPECT_NEAR(p.mat[5], cot, 1e-4f);
    EXPECT_NEAR(p.mat[10], -(1500 + 0.1f) / (1500 - 0.1f), 1e-6f);
    EXPECT_EQ(p.mat[11], -1.0f);
    EXPECT_NEAR(p.mat[14], -2 * 0.1f * 1500 / (1500 - 0.1f), 1e-5f);
    EXPECT_EQ(p.mat[15], 0.0f);
    EXPECT_EQ(p.mat[1], 0.0f);
    EXPECT_EQ(p.mat[12], 0.0f);

    // Near equal to far, an aspect of 0 and a field of view of 0 each return null and leave the 7s
    // in place.
    struct Degenerate { float fov, aspect, n, f; } cases[] = {{60, 1, 5, 5}, {60, 0, 1, 10}, {0, 1, 1, 10}};
    for (const auto& c : cases) {
        mxMat4 out;
        for (float& e : out.mat) e = 7.0f;
        EXPECT_EQ(mxMat4PerspectiveProjection(&out, c.fov, c.aspect, c.n, c.f), nullptr);
        for (float e : out.mat) EXPECT_EQ(e, 7.0f);
    }

    mxMat4 o;
    mxMat4OrthographicProjection(&o, 0, 480, 0, 320, -1024, 1024);
    // Scales are 2 / (480 - 0), 2 / (320 - 0) and -2 / 2048, and the offsets are -(r + l) / (r -
    // l) = -1, -1 for x and y and -(f + n) / (f - n) = 0 for z.
    const float expect[16] = {2.0f / 480, 0, 0, 0, 0, 2.0f / 320, 0, 0, 0, 0, -2.0f / 2048, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(o.mat[i], expect[i], 1e-7f) << i;
    // Corner (480, 320) of the view lands in the clip-space corner (1, 1).
    mxVec3 corner = {480, 320, 0}, clip;
    // 480 * 2 / 480 - 1 = 1, and likewise 320 * 2 / 320 - 1 = 1.
    mxVec3TransformCoord(&clip, &corner, &o);
    EXPECT_NEAR(clip.x, 1, 1e-6f);
    EXPECT_NEAR(clip.y, 1, 1e-6f);
}

// The eye is 10 units from the centre along z, so the centre lands at (0, 0, -10).
TEST(MxMat4, LookAtMapsEyeToOriginAndCentreOntoNegativeZ) {
    mxVec3 eye = {3, 4, 10}, centre = {3, 4, 0}, up = {0, 1, 0}, out;
    mxMat4 m;
    mxMat4LookAt(&m, &eye, &centre, &up);
    mxVec3Transform(&out, &eye, &m);
    EXPECT_NEAR(mxVec3Length(&out), 0, 1e-5f);
    mxVec3Transform(&out, &centre, &m);
    EXPECT_NEAR(out.x, 0, 1e-5f);
    EXPECT_NEAR(out.y, 0, 1e-5f);
    EXPECT_NEAR(out.z, -10, 1e-5f);
}

TEST(MxMat4, PitchYawRollIsAPureRotationWhateverTheOutputHeld) {
    mxMat4 m;
    // Filling with 99 shows that the function writes the translation column and mat[15] as well.
    for (float& e : m.mat) e = 99.0f;
    mxMat4RotationPitchYawRoll(&m, 0.3f, -0.7f, 1.1f);
    EXPECT_EQ(m.mat[12], 0.0f);
    EXPECT_EQ(m.mat[13], 0.0f);
    EXPECT_EQ(m.mat[14], 0.0f);
    EXPECT_EQ(m.mat[15], 1.0f);
    mxMat4 t, product, identity;
    // The transpose times the matrix giving the identity shows that the columns are orthonormal.
    mxMat4Transpose(&t, &m);
    mxMat4Multiply(&product, &t, &m);
    expectMatNear(product, *mxMat4Identity(&identity), 1e-6f);
}

TEST(MxMat4, EqualityIdentityAndPlanes) {
    mxMat4 a, b;
    mxMat4Identity(&a);
    mxMat4Identity(&b);
    EXPECT_TRUE(mxMat4IsIdentity(&a));
    b.mat[1] = -0.0f;  // byte-wise comparison: -0 is not 0
    EXPECT_FALSE(mxMat4IsIdentity(&b));
    // Unlike mxMat4IsIdentity, mxMat4AreEqual compares with a tolerance, so -0 and 0 count as
    // equal.
    EXPECT_TRUE(mxMat4AreEqual(&a, &b));
    b.mat[5] = 1.0f + mxEpsilon;  // the tolerance is strict
    EXPECT_FALSE(mxMat4AreEqual(&a, &b));

    // Left clipping plane of an orthographic box [-2, 2]: x + 2 = 0 after normalising.
    mxMat4 o;
    // Plane 0 has a = 1 and d = 2, i.e. x + 2 = 0 at the left edge; plane 1 has a = -1 and d = 2,
    // i.e. x = 2 at the right edge.
    mxMat4OrthographicProjection(&o, -2, 2, -1, 1, -1, 1);
    mxPlane p;
    mxMat4ExtractPlane(&p, &o, 0);
    EXPECT_NEAR(p.a, 1, 1e-6f);
    EXPECT_NEAR(p.d, 2, 1e-6f);
    mxMat4ExtractPlane(&p, &o, 1);
    EXPECT_NEAR(p.a, -1, 1e-6f);
    EXPECT_NEAR(p.d, 2, 1e-6f);
}

TEST(MxVec, NormalizeTransformAndScale) {
    // (0, 3, 0, 4) has length 5, so it normalises to (0, 0.6, 0, 0.8), and the 100s in the output
    // are all overwritten.
    mxVec4 out = {100, 100, 100, 100}, in = {0, 3, 0, 4};
    mxVec4Normalize(&out, &in);
    EXPECT_NEAR(out.y, 0.6f, 1e-6f);
    EXPECT_NEAR(out.w, 0.8f, 1e-6f);
    EXPECT_EQ(out.x, 0.0f);
    mxVec4Scale(&out, &in, 10);  // a vector of length 10
    EXPECT_NEAR(mxVec4Length(&out), 10, 1e-5f);

    mxMat4 t;
    mxMat4Translation(&t, 5, 6, 7);
    mxVec3 v = {1, 1, 1}, r;
    // Transform returns its output, which feeds the inverse: (1, 1, 1) goes to (6, 7, 8) and back;
    // TransformNormal ignores translation, so v is unchanged.
    mxVec3InverseTransform(&r, mxVec3Transform(&r, &v, &t), &t);
    EXPECT_TRUE(mxVec3AreEqual(&r, &v));
    mxVec3TransformNormal(&r, &v, &t);
    EXPECT_TRUE(mxVec3AreEqual(&r, &v));
}

using MxDeathTest = ::testing::Test;

// Each call passes one object as two of its arguments or gives invalid input, and the message is a
// regular expression, so the parentheses in the quaternion check are escaped.
TEST(MxDeathTest, EachMisuseStopsWithItsAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mxMat4 m;
    mxMat4Identity(&m);
    EXPECT_DEATH(mxMat4Assign(&m, &m), "You have tried to self-assign!!");
    EXPECT_DEATH(mxMat4AreEqual(&m, &m), "You are comparing the same thing!");
    mxPlane p;
    EXPECT_DEATH(mxMat4ExtractPlane(&p, &m, 6), "Invalid plane index");
    mxVec4 v = {1, 2, 3, 4};
    EXPECT_DEATH(mxVec4Assign(&v, &v), "pOut != pIn");
    EXPECT_DEATH(mxVec4Lerp(&v, &v, &v, 0.5f), "Assertion `0' failed");
    mxQuaternion zero = {0, 0, 0, 0}, q;
    EXPECT_DEATH(mxQuaternionNormalize(&q, &zero), "fabs\\(length\\) > mxEpsilon");
    EXPECT_DEATH(mxQuaternionExp(&q, &zero), "Assertion `0' failed");
    EXPECT_DEATH(mxQuaternionLn(&q, &zero), "Assertion `0' failed");
}

}  // namespace
