// Camera actions run with fixed deltas: the orbit's eye at its ends in single precision, NaN
// parameters taken from the camera at start, the spherical coordinates of degenerate and
// left-hand eyes, an orbit about a centre off the origin, reverses, copies, and the plain camera
// action that changes nothing.
#include <cfloat>
#include <cmath>
#include <typeinfo>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxActionCamera.h"
#include "engine/actions/GxActionConstants.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxReverseTime.h"
#include "engine/scene/GxCamera.h"

namespace g2d {
// Reads the orbit's radius and angles, which the tests compare after start and across copies.
struct GxOrbitCameraTestAccess {
    static float radius(GxOrbitCamera* a) { return a->m_fRadius; }
    static float angleZ(GxOrbitCamera* a) { return a->m_fAngleZ; }
    static float angleX(GxOrbitCamera* a) { return a->m_fAngleX; }
};
}  // namespace g2d

namespace {

using namespace actiontest;
using g2d::GxCamera;
using g2d::GxOrbitCamera;
using Access = g2d::GxOrbitCameraTestAccess;

struct Vec3 {
    float x, y, z;
};

// The eye of the node's camera.
Vec3 eyeOf(g2d::GxNode* n)
{
    Vec3 v;
    n->getCamera()->getEyeXYZ(&v.x, &v.y, &v.z);
    return v;
}

class CameraActionTest : public ActionTest {
protected:
    // Runs the action with a fixed delta; the camera's eye after each frame.
    std::vector<Vec3> run(g2d::GxNode* n, g2d::GxAction* a, float dt, int frames)
    {
        // One eye per frame, taken after that frame's step.
        std::vector<Vec3> out;
        n->runAction(a);
        for (int i = 0; i < frames; ++i) {
            frame(dt);
            out.push_back(eyeOf(n));
        }
        // The action must have ended within the given frames.
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        return out;
    }
};

// Each coordinate must lie within tol of the expected one; the do-while lets the macro be used as
// one statement.
#define EXPECT_EYE_NEAR(v, ex, ey, ez, tol) \
    do {                                    \
        EXPECT_NEAR((v).x, (ex), (tol));    \
        EXPECT_NEAR((v).y, (ey), (tol));    \
        EXPECT_NEAR((v).z, (ez), (tol));    \
    } while (0)

TEST_F(CameraActionTest, OrbitEndsWhereTheSinglePrecisionFormulaPutsIt)
{
    g2d::GxNode* n = node("n");
    // Radius 1, zenith 0 turning by 90 degrees, azimuth 0.
    GxOrbitCamera* orbit = GxOrbitCamera::create(1.0f, 1, 0, 0, 90, 0, 0);
    g2d::GxFiniteTimeAction* back = orbit->reverse();
    // The reverse is a time-reversing wrapper around the orbit, not another orbit.
    EXPECT_EQ(typeid(*back), typeid(g2d::GxReverseTime));
    // The reverse is kept alive by this reference until its own run at the end of the test, where
    // it is released.
    back->retain();
    // t = 0, 0.5, 1.
    const std::vector<Vec3> eye = run(n, orbit, 0.5f, 3);
    EXPECT_EQ(eye[0].x, 0.0f);
    EXPECT_EQ(eye[0].y, 0.0f);
    // At t = 0 with zenith 0 the whole distance lies on z; with radius 1 that distance is
    // FLT_EPSILON.
    EXPECT_EQ(eye[0].z, FLT_EPSILON);
    const float quarter = 90.0f * 0.017453292f;  // pi/2 as the orbit forms it
    // The same single-precision product the orbit forms, so the match is exact.
    EXPECT_EQ(eye[2].x, sinf(quarter) * cosf(0.0f) * FLT_EPSILON);
    EXPECT_EQ(eye[2].y, 0.0f);
    EXPECT_EQ(eye[2].z, cosf(quarter) * FLT_EPSILON);
    EXPECT_FLOAT_EQ(eye[2].x, FLT_EPSILON);
    // The float cosine of this quarter turn is not exactly 0, so z is tiny but need not be zero.
    EXPECT_LT(std::fabs(eye[2].z), FLT_EPSILON * 1e-6f);
    // The reverse runs the same orbit back in time, from where it now starts.
    const std::vector<Vec3> backEye = run(n, back, 0.5f, 3);
    EXPECT_FLOAT_EQ(backEye.back().z, FLT_EPSILON);
    EXPECT_LT(std::fabs(backEye.back().x), FLT_EPSILON * 1e-6f);
    back->release();
    drain();
}

TEST_F(CameraActionTest, NaNParametersTakeTheCameraAtStartAndKeepTheEye)
{
    g2d::GxNode* n = node("n");
    n->getCamera()->setEyeXYZ(3, 4, 5);
    // The NaN radius, zenith and azimuth are taken from the camera when the action starts.
    GxOrbitCamera* orbit = GxOrbitCamera::create(1.0f, NAN, 0, NAN, 0, NAN, 0);
    orbit->retain();
    // Five frames of 0.25 s: t = 0 to 1, with no change in any angle.
    for (const Vec3& v : run(n, orbit, 0.25f, 5))
        EXPECT_EYE_NEAR(v, 3, 4, 5, 1e-5f);
    // Replaced for good: a copy carries the camera's values.
    EXPECT_FALSE(std::isnan(Access::radius(orbit)));
    GxOrbitCamera* copy = static_cast<GxOrbitCamera*>(orbit->copy());
    EXPECT_EQ(Access::radius(copy), Access::radius(orbit));
    EXPECT_EQ(Access::angleZ(copy), Access::angleZ(orbit));
    EXPECT_EQ(Access::angleX(copy), Access::angleX(orbit));
    // The eye (3, 4, 5) is sqrt(9 + 16 + 25) = sqrt(50) from the centre, and radius times getZEye
    // gives that distance.
    EXPECT_FLOAT_EQ(Access::radius(copy) * GxCamera::getZEye(), std::sqrt(50.0f));
    copy->release();
    orbit->release();
    drain();
}

TEST_F(CameraActionTest, SphericalCoordinatesOfDegenerateAndLeftHandEyes)
{
    struct Case {
        const char* what;
        Vec3 centre, eye;
    };
    // The eye sits on the centre, at the origin and away from it.
    const Case onCentre[] = {{"origin", {0, 0, 0}, {0, 0, 0}}, {"off origin", {2, 3, 4}, {2, 3, 4}}};
    for (const Case& c : onCentre) {
        SCOPED_TRACE(c.what);
        g2d::GxNode* n = node("n");
        n->getCamera()->setCenterXYZ(c.centre.x, c.centre.y, c.centre.z);
        n->getCamera()->setEyeXYZ(c.eye.x, c.eye.y, c.eye.z);
        GxOrbitCamera* orbit = GxOrbitCamera::create(1.0f, 0, 0, 0, 0, 0, 0);
        orbit->startWithTarget(n);
        float r, zenith, azimuth;
        orbit->sphericalRadius(&r, &zenith, &azimuth);
        // A zero distance is reported as radius 1, zenith pi/2 and azimuth 0.
        EXPECT_EQ(r, 1.0f);
        EXPECT_FLOAT_EQ(zenith, g2d::kGxHalfPi);
        EXPECT_EQ(azimuth, 0.0f);
        orbit->stop();
    }
    // Each eye has x < 0, with y positive, negative or zero, and with z zero, positive or
    // negative.
    const Vec3 leftEyes[] = {{-1, 0.5f, 0}, {-1, -0.5f, 2}, {-1, 0, 0}, {-0.001f, 1, 0}, {-0.001f, -1, 0}, {-5, 0, -3}};
    for (const Vec3& e : leftEyes) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
        g2d::GxNode* n = node("n");
        n->getCamera()->setEyeXYZ(e.x, e.y, e.z);
        GxOrbitCamera* orbit = GxOrbitCamera::create(1.0f, 0, 0, 0, 0, 0, 0);
        orbit->startWithTarget(n);
        float r, zenith, azimuth;
        orbit->sphericalRadius(&r, &zenith, &azimuth);
        // Any eye with x < 0 gets an azimuth strictly between pi/2 and 3pi/2.
        EXPECT_GT(azimuth, g2d::kGxHalfPi);
        EXPECT_LT(azimuth, 3 * g2d::kGxHalfPi);
        orbit->stop();
    }
    drain();
}

TEST_F(CameraActionTest, OrbitTurnsAboutACentreOffTheOrigin)
{
    g2d::GxNode* n = node("n");
    n->getCamera()->setCenterXYZ(10, 20, 30);
    // One unit above the centre on z.
    n->getCamera()->setEyeXYZ(10, 20, 31);
    // The camera's own radius, zenith 0 turning by 90 degrees, azimuth 0.
    const std::vector<Vec3> eye = run(n, GxOrbitCamera::create(1.0f, NAN, 0, 0, 90, 0, 0), 0.5f, 3);
    EXPECT_EYE_NEAR(eye[0], 10, 20, 31, 1e-5f);
    // At t = 0.5 the zenith is 45 degrees: the offset is (sin 45°, 0, cos 45°) = (sqrt(0.5), 0,
    // sqrt(0.5)).
    EXPECT_EYE_NEAR(eye[1], 10 + std::sqrt(0.5f), 20, 30 + std::sqrt(0.5f), 1e-5f);
    // At t = 1 the zenith is 90 degrees, so the eye is one unit along x from the centre.
    EXPECT_EYE_NEAR(eye[2], 11, 20, 30, 1e-5f);
    float cx, cy, cz;
    n->getCamera()->getCenterXYZ(&cx, &cy, &cz);
    // The orbit moves the eye only; the centre stays.
    EXPECT_EQ(cx, 10.0f);
    EXPECT_EQ(cy, 20.0f);
    EXPECT_EQ(cz, 30.0f);
    drain();
}

TEST_F(CameraActionTest, PlainCameraActionChangesNothing)
{
    g2d::GxNode* n = node("n");
    GxCamera* camera = n->getCamera();
    camera->setEyeXYZ(1, 2, 3);
    camera->setCenterXYZ(4, 5, 6);
    camera->setUpXYZ(0, 0, 1);
    camera->locate();  // clean again
    ASSERT_FALSE(camera->isDirty());
    g2d::GxActionCamera* a = new g2d::GxActionCamera();
    // A camera action made with new and set up by hand; release below drops the reference new gave
    // it.
    a->initWithDuration(1.0f);
    const std::vector<Vec3> eye = run(n, a, 0.5f, 3);
    a->release();
    for (const Vec3& v : eye)
        EXPECT_EYE_NEAR(v, 1, 2, 3, 0);
    float x, y, z;
    camera->getCenterXYZ(&x, &y, &z);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(z, 6.0f);
    camera->getUpXYZ(&x, &y, &z);
    EXPECT_EQ(z, 1.0f);
    // Running the action leaves the camera clean.
    EXPECT_FALSE(camera->isDirty());
    drain();
}

}  // namespace
