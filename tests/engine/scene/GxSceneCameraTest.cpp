// The scene's geometry from the window size, and the camera's look-up matrix and its cache.
#include <cfloat>

#include "engine/mxmath/mxmath.h"
#include "engine/scene/GxCamera.h"
#include "engine/scene/GxScene.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace g2d {
// The window size; the view adapter writes it in the program.
struct GxDirectorTestAccess {
    // Writes the director's window size field directly, so `getWinSize` and `GxScene::create` see
    // the new size without a view.
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
};
}  // namespace g2d

namespace {

using g2d::GxCamera;
using g2d::GxScene;

// Saves the window size before each test and writes it back afterwards, so a test that changes it
// leaves the next one unaffected. `mxGLFreeAll` runs at both ends so each test starts from fresh
// matrix state.
class SceneCameraTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        savedWinSize = g2d::GxDirector::sharedDirector()->getWinSize();
        // The camera tests need the modelview to start as identity here: after one `locate` it
        // must equal the bare look-at matrix.
        mxGLFreeAll();
    }
    void TearDown() override
    {
        setWinSize(savedWinSize.width, savedWinSize.height);
        // Runs after the restore so matrices left by this test do not reach the next fixture.
        mxGLFreeAll();
        SceneTest::TearDown();
    }
    static void setWinSize(float w, float h)
    {
        g2d::GxDirectorTestAccess::setWinSize(g2d::GxDirector::sharedDirector(), w, h);
    }
    static mxMat4 modelView()
    {
        mxMat4 m;
        // A copy of the current modelview, so a test can compare it before and after `locate`.
        mxGLGetMatrix(MX_GL_MODELVIEW, &m);
        return m;
    }

    g2d::GxSize savedWinSize;
};

TEST_F(SceneCameraTest, ASceneFillsTheWindowItWasCreatedFor)
{
    setWinSize(480, 320);
    GxScene* before = GxScene::create();
    ASSERT_NE(before, nullptr);
    // Portrait after the first scene exists: that scene must keep 480 x 320, so the size is read
    // only at create.
    setWinSize(320, 480);
    GxScene* after = GxScene::create();

    EXPECT_EQ(before->getContentSize().width, 480.0f);
    EXPECT_EQ(before->getContentSize().height, 320.0f);
    EXPECT_EQ(after->getContentSize().width, 320.0f);
    EXPECT_EQ(after->getContentSize().height, 480.0f);
    EXPECT_EQ(before->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(before->getAnchorPoint().y, 0.5f);
    // The anchor is 0.5 but ignored for position, so the bounding box starts at (0, 0) rather than
    // at (-240, -160).
    EXPECT_TRUE(before->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(before->getTag(), -1);
    EXPECT_FALSE(before->isRunning());

    const g2d::GxRect box = before->getBoundingBox();
    EXPECT_EQ(box.origin.x, 0.0f);
    EXPECT_EQ(box.origin.y, 0.0f);
    EXPECT_EQ(box.size.width, 480.0f);
    EXPECT_EQ(box.size.height, 320.0f);
    // Children are laid out in window points.
    g2d::GxNode* child = g2d::GxNode::create();
    child->setPosition(30, 40);
    before->addChild(child);
    // With the scene at the origin and its anchor ignored, the child's (30, 40) maps to world (30,
    // 40) unchanged.
    const g2d::GxPoint world = child->convertToWorldSpace(g2d::GxPoint(0, 0));
    EXPECT_EQ(world.x, 30.0f);
    EXPECT_EQ(world.y, 40.0f);
}

TEST_F(SceneCameraTest, ANewCameraChangesNothing)
{
    GxCamera* camera = new GxCamera();
    EXPECT_FALSE(camera->isDirty());
    // Puts a non-identity matrix on the stack; a clean camera's `locate` must leave it exactly as
    // it was.
    mxGLTranslatef(3, 4, 5);
    const mxMat4 before = modelView();
    camera->locate();
    const mxMat4 after = modelView();
    EXPECT_TRUE(mxMat4AreEqual(&before, &after));
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The default eye sits `FLT_EPSILON` along z from a centre at the origin; this is the same
    // constant `getZEye` returns below.
    EXPECT_EQ(z, FLT_EPSILON);
    camera->getUpXYZ(&x, &y, &z);
    EXPECT_EQ(y, 1.0f);
    EXPECT_STREQ(camera->description(), "<GxCamera | center = (0.00,0.00,0.00)>");
    camera->release();
}

TEST_F(SceneCameraTest, ASetterMakesTheNextLocateRebuildOnce)
{
    GxCamera* camera = new GxCamera();
    // Either setter marks the camera dirty; the next `locate` rebuilds the matrix and clears the
    // flag.
    camera->setEyeXYZ(0, 0, 100);
    camera->setCenterXYZ(1, 2, 0);
    EXPECT_TRUE(camera->isDirty());
    camera->locate();
    EXPECT_FALSE(camera->isDirty());

    mxMat4 lookAt;
    mxVec3 eye{0, 0, 100}, centre{1, 2, 0}, up{0, 1, 0};
    // The expected matrix is built independently from the same eye and centre with up (0, 1, 0).
    mxMat4LookAt(&lookAt, &eye, &centre, &up);
    mxMat4 once = modelView();
    EXPECT_TRUE(mxMat4AreEqual(&once, &lookAt));
    // Reused: a second locate multiplies by the same matrix.
    camera->locate();
    mxMat4 twice, want;
    twice = modelView();
    // The matrix is not rebuilt, and the stack is not reset between calls, so two locates give
    // lookAt · lookAt.
    mxMat4Multiply(&want, &lookAt, &lookAt);
    EXPECT_TRUE(mxMat4AreEqual(&twice, &want));
    EXPECT_STREQ(camera->description(), "<GxCamera | center = (1.00,2.00,0.00)>");

    // restore gives back a clean identity camera.
    camera->setUpXYZ(1, 0, 0);
    // Resets all nine values and clears the dirty flag that `setUpXYZ` has just set.
    camera->restore();
    EXPECT_FALSE(camera->isDirty());
    float values[9];
    camera->getEyeXYZ(&values[0], &values[1], &values[2]);
    camera->getCenterXYZ(&values[3], &values[4], &values[5]);
    camera->getUpXYZ(&values[6], &values[7], &values[8]);
    const float defaults[9] = {0, 0, FLT_EPSILON, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], defaults[i]) << i;
    // The camera is clean after `restore`, so `locate` must not apply the old cached matrix; the
    // stack stays at lookAt · lookAt.
    camera->locate();
    const mxMat4 after = modelView();
    EXPECT_TRUE(mxMat4AreEqual(&after, &want));
    camera->release();
}

TEST_F(SceneCameraTest, TheDefaultEyeDistanceIsOneConstantNotTheDirectors)
{
    setWinSize(480, 320);
    GxCamera* a = new GxCamera();
    GxCamera* b = new GxCamera();
    float x, y, za, zb;
    a->getEyeXYZ(&x, &y, &za);
    b->getEyeXYZ(&x, &y, &zb);
    EXPECT_EQ(GxCamera::getZEye(), FLT_EPSILON);
    EXPECT_EQ(za, GxCamera::getZEye());
    EXPECT_EQ(zb, GxCamera::getZEye());
    // The camera's eye distance is its own constant and does not follow the director's value for
    // the 480 x 320 window set above.
    EXPECT_NE(GxCamera::getZEye(), g2d::GxDirector::sharedDirector()->getZEye());
    a->release();
    b->release();
}

}  // namespace
