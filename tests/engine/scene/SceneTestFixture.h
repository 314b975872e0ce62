// A fresh scheduler and action manager on the shared director for each test (nodes take the
// director's services when they are built), with the action manager stepped by the scheduler
// as in the program, and frames driven by explicit deltas.
#pragma once

#include <gtest/gtest.h>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"
#include "tests/support/EngineRecorders.h"

namespace scenetest {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
        sched = new g2d::GxScheduler();
        director->setScheduler(sched);
        sched->release();
        mgr = new g2d::GxActionManager();
        director->setActionManager(mgr);
        mgr->release();
        sched->scheduleUpdateForTarget(mgr, g2d::kGxPrioritySystem, false);
    }
    void TearDown() override
    {
        sched->unscheduleAll();
        mgr->removeAllActions();
        drain();
    }
    // The end of a frame: autoreleased objects go.
    static void drain() { g2d::GxPoolManager::sharedPoolManager()->pop(); }
    void frame(float dt)
    {
        ++log.frame;
        sched->update(dt);
    }

    vytest::EventLog log;
    g2d::GxScheduler* sched = nullptr;
    g2d::GxActionManager* mgr = nullptr;
};

}  // namespace scenetest
