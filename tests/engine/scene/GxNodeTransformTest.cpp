// The node's transform: position, anchor, size, scale, rotation and skew into the node-to-parent
// transform and the bounding box; the cache behind the setters; world conversions; and what the
// visit writes into the GL model-view matrix (camera included).
#include <cfloat>
#include <string>
#include <vector>

#include "engine/input/GxTouch.h"
#include "engine/mxmath/mxmath.h"
#include "engine/scene/GxCamera.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using g2d::GxAffineTransform;
using g2d::GxPoint;
using g2d::GxRect;
using g2d::GxSize;
using vytest::RecordingTreeNode;

// Exposes the cache flags.
class ProbeNode : public RecordingTreeNode {
public:
    using RecordingTreeNode::RecordingTreeNode;
    // Expose protected cache flags of the node so the tests can check when a setter invalidates
    // them.
    bool transformDirty() const { return m_bTransformDirty; }
    bool inverseDirty() const { return m_bInverseDirty; }
};

class NodeTransformTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        mxGLFreeAll();
    }
    void TearDown() override
    {
        for (ProbeNode* n : owned)
            n->release();
        mxGLFreeAll();
        SceneTest::TearDown();
    }
    // Each node made here is released once in TearDown, so it outlives any removal from a parent
    // during the test.
    ProbeNode* node(const char* name)
    {
        owned.push_back(new ProbeNode(&log, name));
        return owned.back();
    }
    std::vector<ProbeNode*> owned;
};

void expectRect(const GxRect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

void expectPoint(const GxPoint& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

TEST_F(NodeTransformTest, PropertiesGiveTheTransformAndTheBoundingBox)
{
    struct Case {
        const char* name;
        GxPoint anchor;
        GxSize size;
        GxPoint position;
        bool ignoreAnchor;
        float rotation, skewX, scaleX, scaleY;
        GxRect box;
        GxPoint probe, probeInParent;  // a point of the node and where it lands
    };
    // Anchor points are anchor times size: for "centred", (50, 25) sits at position (200, 100), so
    // the origin lands at (150, 75). For "rotated 90", (0, 0) - (50, 25) = (-50, -25) turns
    // clockwise to (-25, 50), giving (175, 150), while the box swaps to 50 by 100. For "skew x
    // 45", x' = x + y, so (0, 10) goes to (10, 10) and the box grows to 20 wide.
    const Case cases[] = {
        // name, anchor, size, position, ignore anchor, rotation, skew x, scale x, scale y,
        // box, probe, probe in the parent
        {"centred", {0.5f, 0.5f}, {100, 50}, {200, 100}, false, 0, 0, 1, 1,
         {150, 75, 100, 50}, {0, 0}, {150, 75}},
        {"ignore anchor", {0.5f, 0.5f}, {100, 50}, {200, 100}, true, 0, 0, 1, 1,
         {200, 100, 100, 50}, {0, 0}, {200, 100}},
        {"rotated 90", {0.5f, 0.5f}, {100, 50}, {200, 100}, false, 90, 0, 1, 1,
         {175, 50, 50, 100}, {0, 0}, {175, 150}},
        {"skew x 45", {0, 0}, {10, 10}, {0, 0}, false, 0, 45, 1, 1,
         {0, 0, 20, 10}, {0, 10}, {10, 10}},
        {"skew around the anchor", {0.5f, 0.5f}, {10, 10}, {0, 0}, false, 0, 45, 1, 1,
         {-10, -5, 20, 10}, {5, 5}, {0, 0}},
        {"scaled", {0.5f, 0.5f}, {100, 50}, {200, 100}, false, 0, 0, 2, 0.5f,
         {100, 87.5f, 200, 25}, {50, 25}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeNode* n = node(c.name);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setPosition(c.position);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setRotation(c.rotation);
        n->setSkewX(c.skewX);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        expectRect(n->getBoundingBox(), c.box.origin.x, c.box.origin.y, c.box.size.width, c.box.size.height);
        expectPoint(g2d::GxPointApplyAffineTransform(c.probe, n->nodeToParentTransform()), c.probeInParent.x,
                    c.probeInParent.y);
        // The inverse transform maps the landed point back to the probe.
        expectPoint(g2d::GxPointApplyAffineTransform(c.probeInParent, n->parentToNodeTransform()), c.probe.x,
                    c.probe.y);
    }
    // owned[2] is the "rotated 90" node because node() appends in case order; b = -1 and c = 1
    // make x' = y and y' = -x, a clockwise turn.
    const GxAffineTransform t = owned[2]->nodeToParentTransform();
    EXPECT_NEAR(t.a, 0.0f, 1e-6f);
    EXPECT_NEAR(t.b, -1.0f, 1e-6f);
    EXPECT_NEAR(t.c, 1.0f, 1e-6f);
    EXPECT_NEAR(t.d, 0.0f, 1e-6f);
}

TEST_F(NodeTransformTest, TheCacheIsRebuiltOnlyAfterAChange)
{
    ProbeNode* n = node("n");
    n->setContentSize(GxSize(100, 50));
    n->nodeToParentTransform();
    n->parentToNodeTransform();
    // Both caches are built first, so every case starts from clean flags.
    ASSERT_FALSE(n->transformDirty());

    struct Case {
        const char* name;
        void (*change)(ProbeNode*);
        bool dirty;
    };
    // FLT_EPSILON is about 1.19e-7, so an anchor of 1e-7 counts as unchanged while 2.5e-7 does
    // not; a value treated as unchanged is not stored either, as the anchor read-back below shows.
    const Case cases[] = {
        {"anchor within the float epsilon of (0, 0)",
         [](ProbeNode* m) { m->setAnchorPoint(GxPoint(1e-7f, -1e-7f)); }, false},
        {"the same content size", [](ProbeNode* m) { m->setContentSize(GxSize(100, 50)); }, false},
        {"ignore anchor already off", [](ProbeNode* m) { m->setIgnoreAnchorPointForPosition(false); }, false},
        {"vertex z", [](ProbeNode* m) { m->setVertexZ(3); }, false},
        {"visible, z order, tag",
         [](ProbeNode* m) {
             m->setVisible(false);
             m->setZOrder(4);
             m->setTag(2);
         },
         false},
        {"anchor just beyond the epsilon",
         [](ProbeNode* m) { m->setAnchorPoint(GxPoint(2.5e-7f, 0)); }, true},
        {"rotation x", [](ProbeNode* m) { m->setRotationX(1); }, true},
        {"skew y", [](ProbeNode* m) { m->setSkewY(1); }, true},
        {"scale", [](ProbeNode* m) { m->setScale(1); }, true},
        {"position x", [](ProbeNode* m) { m->setPositionX(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GxPoint anchor = n->getAnchorPoint();
        c.change(n);
        EXPECT_EQ(n->transformDirty(), c.dirty);
        EXPECT_EQ(n->inverseDirty(), c.dirty);
        if (!c.dirty) {
            EXPECT_EQ(n->getAnchorPoint().x, anchor.x);
            EXPECT_EQ(n->getAnchorPoint().y, anchor.y);
        }
        // The caches are rebuilt after each case, so the next change is judged from clean flags.
        n->nodeToParentTransform();
        n->parentToNodeTransform();
    }
    // Anchor in points is width times anchor x: 100 * 2.5e-7.
    EXPECT_FLOAT_EQ(n->getAnchorPointInPoints().x, 100 * 2.5e-7f);

    // The additional transform marks only the transform, and is concatenated once.
    n->setAdditionalTransform(g2d::GxAffineTransformMake(1, 0, 0, 1, 5, 0));
    EXPECT_TRUE(n->transformDirty());
    EXPECT_FALSE(n->inverseDirty());
    const float tx = n->nodeToParentTransform().tx;
    n->setPositionX(n->getPositionX());
    // Setting x to its current value still marks the transform dirty, as the "position x" case
    // shows, and the rebuild leaves the extra translation of 5 out.
    EXPECT_FLOAT_EQ(n->nodeToParentTransform().tx, tx - 5);
}

TEST_F(NodeTransformTest, EveryPositionSetterGoesThroughThePointSetter)
{
    struct Logging : ProbeNode {
        using ProbeNode::ProbeNode;
        // The point setter is the one hook that every position setter must reach.
        void setPosition(const GxPoint& p) override
        {
            seen.push_back(p);
            ProbeNode::setPosition(p);
        }
        using ProbeNode::setPosition;
        std::vector<GxPoint> seen;
    };
    Logging* n = new Logging(&log, "n");
    // The float overloads stay callable on Logging only because of the using-declaration; without
    // it, the override would hide them.
    n->setPosition(3.0f, 4.0f);
    n->setPositionX(5.0f);
    n->setPositionY(6.0f);
    ASSERT_EQ(n->seen.size(), 3u);
    // Each single-axis setter sends a full point that keeps the other axis's current value.
    const float want[3][2] = {{3, 4}, {5, 4}, {5, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n->seen[i].x, want[i][0]);
        EXPECT_EQ(n->seen[i].y, want[i][1]);
    }
    float x = 0, y = 0;
    n->getPosition(&x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 6.0f);
    n->release();
}

TEST_F(NodeTransformTest, WorldAndNodeSpaceRoundTrip)
{
    ProbeNode* parent = node("parent");
    ProbeNode* child = node("child");
    parent->setPosition(100, 0);
    parent->setScale(2);
    child->setContentSize(GxSize(20, 10));
    child->setAnchorPoint(GxPoint(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);
    // Anchor at (10, 5): the child's (1, 1) is the parent's (1, 6), the world's (102, 12).
    expectPoint(child->convertToWorldSpace(GxPoint(1, 1)), 102, 12);
    // With the anchor at (10, 5), AR (0, 0) is the anchor, which sits at the parent's (10, 10);
    // scaled by 2 and moved by 100, that gives the world's (120, 20).
    expectPoint(child->convertToWorldSpaceAR(GxPoint(0, 0)), 120, 20);
    expectPoint(child->convertToNodeSpaceAR(GxPoint(120, 20)), 0, 0);

    parent->setRotation(30);
    child->setSkewX(10);
    child->setScaleY(3);
    // After rotation, skew and scale, both forms still invert exactly within 1e-3.
    for (const GxPoint& p : {GxPoint(0, 0), GxPoint(7, -3), GxPoint(-50, 250)}) {
        const GxPoint world = child->convertToWorldSpace(p);
        expectPoint(child->convertToNodeSpace(world), p.x, p.y);
        expectPoint(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p)), p.x, p.y);
    }
    parent->removeChild(child);
}

TEST_F(NodeTransformTest, ATouchIsTakenAtItsGLLocation)
{
    // A window 100 points high: view y grows downwards.
    const g2d::GxTouchLocationConverter saved = g2d::GxTouch::getLocationConverter();
    // The converter flips y inside a window 100 points high.
    g2d::GxTouch::setLocationConverter([](const GxPoint& p) { return GxPoint(p.x, 100 - p.y); });
    ProbeNode* n = node("n");
    n->setPosition(100, 50);
    n->setScale(2);
    n->setContentSize(GxSize(10, 10));
    n->setAnchorPoint(GxPoint(0.5f, 0.5f));
    g2d::GxTouch* touch = new g2d::GxTouch();
    touch->setTouchInfo(1, 104, 46);  // GL (104, 54)
    // In node space, ((104 - 100) / 2 + 5, (54 - 50) / 2 + 5) = (7, 7); the AR form subtracts the
    // anchor (5, 5) and gives (2, 2).
    expectPoint(n->convertTouchToNodeSpace(touch), 7, 7);
    expectPoint(n->convertTouchToNodeSpaceAR(touch), 2, 2);
    touch->release();
    // The converter is restored, so later tests see the one they expect.
    g2d::GxTouch::setLocationConverter(saved);
}

TEST_F(NodeTransformTest, TheVisitWritesTheTransformAndTheCameraIntoTheModelView)
{
    ProbeNode* parent = node("parent");
    ProbeNode* child = node("child");
    parent->setPosition(50, 20);
    child->setContentSize(GxSize(40, 30));
    child->setAnchorPoint(GxPoint(0.5f, 0.5f));
    child->setRotation(90);
    child->setVertexZ(7);
    parent->addChild(child);

    std::vector<mxMat4> seen;
    // Captures the model-view matrix as it stands when the child draws.
    child->onDraw = [&](RecordingTreeNode*) {
        mxMat4 m;
        mxGLGetMatrix(MX_GL_MODELVIEW, &m);
        seen.push_back(m);
    };
    auto expected = [&](const mxMat4* camera) {
        mxMat4 p, c, out;
        g2d::affineToGLMatrix(parent->nodeToParentTransform(), p.mat);
        g2d::affineToGLMatrix(child->nodeToParentTransform(), c.mat);
        // Vertex z goes into element 14, the z translation of a column-major GL matrix.
        c.mat[14] = 7;
        mxMat4Multiply(&out, &p, &c);
        // The camera applies around the child's anchor in points, 40 by 30 times 0.5 = (20, 15):
        // move there, apply the camera, then move back.
        if (camera) {
            mxMat4 there, back;
            mxMat4Translation(&there, 20, 15, 0);
            mxMat4Translation(&back, -20, -15, 0);
            mxMat4Multiply(&out, &out, &there);
            mxMat4Multiply(&out, &out, camera);
            mxMat4Multiply(&out, &out, &back);
        }
        return out;
    };

    parent->visit();
    child->getCamera();  // a camera with its defaults changes nothing
    parent->visit();
    g2d::GxCamera* camera = child->getCamera();
    camera->setEyeXYZ(0, 0, 100);
    parent->visit();
    ASSERT_EQ(seen.size(), 3u);
    const mxMat4 plain = expected(nullptr);
    mxMat4 lookAt;
    // The expectation assumes the camera's centre and up stay at (0, 0, 0) and (0, 1, 0) once only
    // the eye is moved.
    mxVec3 eye{0, 0, 100}, centre{0, 0, 0}, up{0, 1, 0};
    mxMat4LookAt(&lookAt, &eye, &centre, &up);
    const mxMat4 withCamera = expected(&lookAt);
    for (int i = 0; i < 16; ++i) {
        // Streaming i names the failing element of the 16.
        EXPECT_NEAR(seen[0].mat[i], plain.mat[i], 1e-4f) << i;
        EXPECT_NEAR(seen[1].mat[i], plain.mat[i], 1e-4f) << i;
        EXPECT_NEAR(seen[2].mat[i], withCamera.mat[i], 1e-4f) << i;
    }
    // The visit leaves the stack as it found it.
    mxMat4 top;
    mxGLGetMatrix(MX_GL_MODELVIEW, &top);
    EXPECT_TRUE(mxMat4IsIdentity(&top));
    // The child is taken out of the tree before TearDown releases both nodes.
    parent->removeChild(child);
}

}  // namespace
