// The colour model: displayed opacity and colour as the real values times what a cascading
// parent passes down, and where the cascade stops.
#include <cstdint>

#include "engine/scene/GxNodeRGBA.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using g2d::gxColor3B;
using g2d::GxNodeRGBA;

class NodeRGBATest : public scenetest::SceneTest {};

// parent ─┬─ child (RGBA or a plain node) ── grandchild (RGBA)
//         └─ sibling (RGBA, cascade off, real 255)
// The grandchild and the sibling keep real value 255.
struct Case {
    const char* name;
    // Sets both the opacity and the colour cascade flags of the parent, and so decides whether its
    // children receive its displayed value at all; the sibling's expected value shows this holds
    // even though the sibling's own flags are off.
    bool parentCascade;
    uint8_t parentValue;
    bool childIsRGBA;
    // Applied only when childIsRGBA; it decides whether the child passes its own displayed value
    // on to the grandchild, not whether the child receives one.
    bool childCascade;
    uint8_t childValue;
    bool childSetLast;  // otherwise the parent's value is set last
    // Expected displayed values; the grandchild and the sibling both keep real value 255, so each
    // shows exactly what reaches it.
    uint8_t wantChild, wantGrandchild, wantSibling;
};

// Each displayed value is the real value times the value passed down, over 255, truncated: 200 *
// 128 / 255 = 100.39 gives 100, and 1 * 254 / 255 = 0.996 gives 0. For a cascading child under a
// cascading parent, 200 * 100 / 255 = 78.4 gives 78, and the grandchild shows 255 * 78 / 255 = 78.
// For a plain child, wantChild is never read.
const Case kCases[] = {
    {"200 under 128", true, 128, true, false, 200, false, 100, 255, 128},
    {"255 under 1", true, 1, true, false, 255, false, 1, 255, 1},
    {"1 under 254", true, 254, true, false, 1, false, 0, 255, 254},
    {"200 under 0", true, 0, true, false, 200, false, 0, 255, 0},
    {"255 under 255", true, 255, true, false, 255, false, 255, 255, 255},
    {"a cascading child passes its displayed value on", true, 128, true, true, 200, false, 100, 100, 128},
    {"a parent with cascading off passes nothing", false, 0, true, true, 200, false, 200, 200, 255},
    {"cascading child of a non-cascading parent", false, 100, true, true, 200, true, 200, 200, 255},
    {"cascading child of a cascading parent", true, 100, true, true, 200, true, 78, 78, 100},
    {"a plain child is skipped and passes nothing", true, 100, false, false, 0, false, 0, 255, 100},
};

struct Tree {
    GxNodeRGBA* parent;
    g2d::GxNode* child;
    GxNodeRGBA* grandchild;
    GxNodeRGBA* sibling;
};

Tree build(const Case& c)
{
    Tree t;
    t.parent = GxNodeRGBA::create();
    // The static_cast gives both branches of the conditional the common type GxNode*.
    t.child = c.childIsRGBA ? static_cast<g2d::GxNode*>(GxNodeRGBA::create()) : g2d::GxNode::create();
    t.grandchild = GxNodeRGBA::create();
    t.sibling = GxNodeRGBA::create();
    t.parent->addChild(t.child);
    t.parent->addChild(t.sibling);
    t.child->addChild(t.grandchild);
    t.parent->setCascadeOpacityEnabled(c.parentCascade);
    t.parent->setCascadeColorEnabled(c.parentCascade);
    // The cast is null for a plain GxNode, which has no cascade flags to set.
    if (auto* child = dynamic_cast<GxNodeRGBA*>(t.child)) {
        child->setCascadeOpacityEnabled(c.childCascade);
        child->setCascadeColorEnabled(c.childCascade);
    }
    t.grandchild->setCascadeOpacityEnabled(true);  // would pass on, were anything passed to it
    return t;
}

TEST_F(NodeRGBATest, OpacityCascadesAsFarAsTheFlagsAllow)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Tree t = build(c);
        auto* child = dynamic_cast<GxNodeRGBA*>(t.child);
        // With childSetLast, the child's value is set after the parent's, which checks that the
        // child's own setter recombines with what the parent already passed down.
        if (child && !c.childSetLast)
            child->setOpacity(c.childValue);
        t.parent->setOpacity(c.parentValue);
        if (child && c.childSetLast)
            child->setOpacity(c.childValue);
        EXPECT_EQ(t.parent->getOpacity(), c.parentValue);
        // The parent has no parent, so its displayed value always equals its real value.
        EXPECT_EQ(t.parent->getDisplayedOpacity(), c.parentValue);
        if (child) {
            EXPECT_EQ(child->getOpacity(), c.childValue);
            EXPECT_EQ(child->getDisplayedOpacity(), c.wantChild);
        }
        EXPECT_EQ(t.grandchild->getDisplayedOpacity(), c.wantGrandchild);
        EXPECT_EQ(t.sibling->getDisplayedOpacity(), c.wantSibling);
        drain();
    }
}

TEST_F(NodeRGBATest, ColourCascadesChannelByChannelAsFarAsTheFlagsAllow)
{
    // Equal channels let the opacity table be reused for colour; each channel is expected to
    // follow the same truncated product.
    auto grey = [](uint8_t v) { return gxColor3B{v, v, v}; };
    // The comparison is made field by field, so no operator== on gxColor3B is needed.
    auto expectColour = [](const gxColor3B& got, const gxColor3B& want) {
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Tree t = build(c);
        auto* child = dynamic_cast<GxNodeRGBA*>(t.child);
        if (child && !c.childSetLast)
            child->setColor(grey(c.childValue));
        t.parent->setColor(grey(c.parentValue));
        if (child && c.childSetLast)
            child->setColor(grey(c.childValue));
        expectColour(t.parent->getDisplayedColor(), grey(c.parentValue));
        if (child) {
            expectColour(child->getColor(), grey(c.childValue));
            expectColour(child->getDisplayedColor(), grey(c.wantChild));
        }
        expectColour(t.grandchild->getDisplayedColor(), grey(c.wantGrandchild));
        expectColour(t.sibling->getDisplayedColor(), grey(c.wantSibling));
        drain();
    }

    // Channels are taken each under its own.
    GxNodeRGBA* parent = GxNodeRGBA::create();
    GxNodeRGBA* child = GxNodeRGBA::create();
    parent->addChild(child);
    // Only the colour cascade is enabled here; the opacity flag stays at its default.
    parent->setCascadeColorEnabled(true);
    child->setColor(gxColor3B{255, 1, 200});
    parent->setColor(gxColor3B{1, 254, 128});
    // Per channel: 255 * 1 / 255 = 1, 1 * 254 / 255 = 0.996 gives 0, and 200 * 128 / 255 = 100.39
    // gives 100.
    expectColour(child->getDisplayedColor(), gxColor3B{1, 0, 100});
    expectColour(child->getColor(), gxColor3B{255, 1, 200});
}

TEST_F(NodeRGBATest, ANewNodeIsOpaqueWhiteAndDoesNotCascade)
{
    GxNodeRGBA* n = GxNodeRGBA::create();
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(n->getDisplayedOpacity(), 255);
    // Each channel is at most 255, so a sum of 765 means all three channels are 255.
    EXPECT_EQ(n->getColor().r + n->getColor().g + n->getColor().b, 3 * 255);
    EXPECT_FALSE(n->isCascadeColorEnabled());
    EXPECT_FALSE(n->isCascadeOpacityEnabled());
    n->setOpacityModifyRGB(true);
    // The request to turn it on does not take; the flag still reads false.
    EXPECT_FALSE(n->isOpacityModifyRGB());
    // Reached through the interface, the same operations answer.
    g2d::GxRGBAProtocol* rgba = n;
    rgba->setOpacity(9);
    // Set through the protocol pointer, the value reaches the node, and with no parent it is also
    // the displayed value.
    EXPECT_EQ(n->getDisplayedOpacity(), 9);
}

}  // namespace
