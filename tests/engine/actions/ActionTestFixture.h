// A fresh action manager on the shared director for each test (nodes take the director's manager
// when they are built), nodes owned by the test, and a check at the end that the manager kept none.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxDirector.h"
#include "tests/support/EngineRecorders.h"

namespace actiontest {

using vytest::RecordingAction;
using vytest::RecordingNode;

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr = new g2d::GxActionManager();
        g2d::GxDirector::sharedDirector()->setActionManager(mgr);
        mgr->release();
    }
    void TearDown() override
    {
        mgr->removeAllActions();
        drain();
        for (RecordingNode* n : nodes) {
            EXPECT_EQ(n->retainCount(), 1u) << n->name() << " still held";
            n->release();
        }
    }
    // A node owned by the test, running unless asked otherwise.
    RecordingNode* node(const char* name, bool running = true)
    {
        RecordingNode* n = new RecordingNode(&log, name);
        if (running)
            n->onEnter();
        nodes.push_back(n);
        return n;
    }
    RecordingAction* action(const char* name, float duration = 10.0f)
    {
        return RecordingAction::create(&log, name, duration);
    }
    // The end of a frame: autoreleased objects go, so the manager holds the only references.
    static void drain() { g2d::GxPoolManager::sharedPoolManager()->pop(); }
    void frame(float dt)
    {
        ++log.frame;
        mgr->update(dt);
    }

    vytest::EventLog log;
    g2d::GxActionManager* mgr = nullptr;
    std::vector<RecordingNode*> nodes;
};

}  // namespace actiontest
