// One offscreen GL context for the whole test program, a 64 x 64 window with the 2D projection
// (one point per pixel, origin at the bottom left) and clean engine caches around each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/GxAutoreleasePool.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxDrawingPrimitives.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTextureCache.h"
#include "tests/support/OffscreenGL.h"

namespace g2d {
struct GxDirectorTestAccess {
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
};
}  // namespace g2d

namespace gltest {

const int kWindow = 64;

inline vytest::OffscreenGL& context() {
    static vytest::OffscreenGL* gl = new vytest::OffscreenGL(kWindow, kWindow);
    return *gl;
}

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context().ok()) << context().error();
        g2d::glStateInvalidate();
        g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
        director->setContentScaleFactor(1.0f);
        g2d::GxDirectorTestAccess::setWinSize(director, kWindow, kWindow);
        director->setProjection(g2d::kGxDirectorProjection2D);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        drainPool();
        g2d::drawPrimitivesFree();
        g2d::GxTextureCache::purgeSharedTextureCache();
        g2d::GxShaderCache::purgeSharedShaderCache();
        g2d::GxDirector::sharedDirector()->setContentScaleFactor(1.0f);
        g2d::glStateInvalidate();
    }
    static void drainPool() { g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear(); }
    // RGBA at (x, y) counted from the bottom row.
    static std::array<uint8_t, 4> pixel(int x, int y) { return context().pixel(x, y); }
};

}  // namespace gltest
