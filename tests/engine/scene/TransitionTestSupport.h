// Shared by the transition tests: the director fixture with two recording scenes, "A" running
// and "B" to come, and a driver that hands the director a transition and steps fixed frames
// until the in-scene is the running scene, calling the test back every frame in between.
#pragma once

#include <functional>

#include "engine/scene/GxCamera.h"
#include "engine/scene/GxTransitionScene.h"
#include "tests/engine/scene/DirectorTestSupport.h"

namespace transitiontest {

using directortest::RecordingScene;
using directortest::Texts;

// Frames of 1/16 s: exact in binary, so action times add up without rounding.
constexpr double kStep = 1.0 / 16;

class TransitionTest : public directortest::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        a = scene("A");
        director->runWithScene(a);
        a->release();
        tick(kStep);
        b = scene("B");
    }
    void TearDown() override
    {
        if (b)
            b->release();
        DirectorTest::TearDown();
    }

    // What the callback sees each frame after the director drew it.
    struct Frame {
        int frame;         // the log's frame
        float actionTime;  // time the transition's actions have run (the first step counts none)
        bool running;      // the transition is still the running scene
    };

    // Replaces the running scene with the transition (made by make(), which must not need B
    // any more afterwards), then ticks until B runs, plus one frame; returns the frame in which
    // B became the running scene, or -1 after 200 frames.
    int run(g2d::GxTransitionScene* transition, const std::function<void(const Frame&)>& onFrame = {},
            bool push = false)
    {
        if (push)
            director->pushScene(transition);
        else
            director->replaceScene(transition);
        enterFrame = log.frame + 1;
        for (int i = 0; i < 200; ++i) {
            const bool wasRunning = director->getRunningScene() != b;
            tick(kStep);
            const int frame = log.frame;
            const bool running = director->getRunningScene() != b;
            const float t = frame <= enterFrame + 1 ? 0.0f : static_cast<float>((frame - enterFrame - 1) * kStep);
            if (onFrame)
                onFrame({frame, t, running});
            if (wasRunning && !running)
                return frame;
        }
        return -1;
    }

    float eye(g2d::GxNode* node, int axis)
    {
        float e[3];
        node->getCamera()->getEyeXYZ(&e[0], &e[1], &e[2]);
        return e[axis];
    }

    RecordingScene* a = nullptr;
    RecordingScene* b = nullptr;
    int enterFrame = 0;
};

}  // namespace transitiontest
