// The grid actions need a capture texture, so they run on the offscreen GL context of the node
// tests: a 64 x 64 window, a plain node as the target, and the actions driven directly (start,
// then update with a progress or step with a delta).
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"
#include "engine/renderer/GxTiledGrid3D.h"
#include "engine/scene/GxNode.h"
#include "tests/engine/misc_nodes/OffscreenNodeFixture.h"

namespace gridtest {

using g2d::GxPoint;
using g2d::GxSize;
using g2d::_gxQuad3;

class GridActionTest : public nodetest::OffscreenNodeTest {
protected:
    void SetUp() override
    {
        OffscreenNodeTest::SetUp();
        target = new g2d::GxNode();
    }
    void TearDown() override
    {
        if (target) {
            target->setGrid(nullptr);
            target->release();
        }
        OffscreenNodeTest::TearDown();
    }
    void window(float w, float h) { g2d::GxDirectorTestAccess::setWinSize(director, w, h); }
    g2d::GxTiledGrid3D* tiles() { return dynamic_cast<g2d::GxTiledGrid3D*>(target->getGrid()); }
    // Starts the action on the target and updates it once with t.
    template <typename Action>
    Action* run(Action* action, float t)
    {
        action->startWithTarget(target);
        action->update(t);
        return action;
    }

    g2d::GxNode* target = nullptr;
};

// The twelve floats of a quad, in the order bl, br, tl, tr and x, y, z.
inline const float* floats(const _gxQuad3& q)
{
    return &q.bl.x;
}

inline bool sameQuad(const _gxQuad3& a, const _gxQuad3& b)
{
    for (int i = 0; i < 12; ++i)
        if (floats(a)[i] != floats(b)[i])
            return false;
    return true;
}

inline bool isOff(const _gxQuad3& q)
{
    for (int i = 0; i < 12; ++i)
        if (floats(q)[i] != 0.0f)
            return false;
    return true;
}

}  // namespace gridtest
