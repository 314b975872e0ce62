// Fixtures shared by the object-model and container tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/GxObject.h"
#include "engine/base/GxPoolManager.h"

namespace objtest {

// Records its tag in a shared log when destroyed; an optional hook runs in the destructor.
class Probe : public g2d::GxObject {
public:
    Probe(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    ~Probe() override
    {
        if (onDestroy)
            onDestroy(this);
        if (log_)
            log_->push_back(tag_);
    }
    const std::string& tag() const { return tag_; }
    void (*onDestroy)(Probe*) = nullptr;
    void* context = nullptr;

private:
    std::vector<std::string>* log_;
    std::string tag_;
};

// Like the director: a bottom pool for the test, drained and torn down at the end so that no
// test leaks objects or pools into the next one.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { g2d::GxPoolManager::sharedPoolManager()->push(); }
    void TearDown() override
    {
        g2d::GxPoolManager::sharedPoolManager()->pop();
        g2d::GxPoolManager::purgePoolManager();
    }
    // The end of a drawn frame.
    static void endFrame() { g2d::GxPoolManager::sharedPoolManager()->pop(); }
};

}  // namespace objtest
