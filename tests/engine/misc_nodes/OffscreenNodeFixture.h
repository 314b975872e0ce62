// Shared by the grid, render-texture and progress-timer tests: one offscreen GL context of
// 64 x 64 pixels for the test program, the director with a view adapter of that size (so that
// restoring the window's viewport reaches GL) and the 2D projection, textures of known pixels,
// and clean engine caches around each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/GxAutoreleasePool.h"
#include "engine/base/GxPoolManager.h"
#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDirector.h"
#include "engine/mxmath/mxmath.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "tests/support/OffscreenGL.h"

namespace g2d {
struct GxDirectorTestAccess {
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
    static void setOpenGLView(GxDirector* d, GxEGLView* view) { d->m_pobOpenGLView = view; }
};
struct GxConfigurationTestAccess {
    static void setNPOT(GxConfiguration* c, bool npot) { c->m_bSupportsNPOT = npot; }
    static void setExtensions(GxConfiguration* c, const char* extensions) { c->m_pGlExtensions = extensions; }
};
}  // namespace g2d

namespace nodetest {

const int kWindow = 64;
using Rgba = std::array<uint8_t, 4>;

inline vytest::OffscreenGL& context()
{
    static vytest::OffscreenGL* gl = new vytest::OffscreenGL(kWindow, kWindow);
    return *gl;
}

class OffscreenNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context().ok()) << context().error();
        g2d::glStateInvalidate();
        director = g2d::GxDirector::sharedDirector();
        director->setContentScaleFactor(1.0f);
        view.setFrameSize(kWindow, kWindow);
        // Also sets the director's window size.
        view.setDesignResolutionSize(kWindow, kWindow, g2d::kResolutionIndependentScales);
        g2d::GxDirectorTestAccess::setOpenGLView(director, &view);
        director->setProjection(g2d::kGxDirectorProjection2D);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        clearWindow();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override
    {
        drainPool();
        for (g2d::GxTexture2D* t : textures)
            t->release();
        textures.clear();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        g2d::GxDirectorTestAccess::setOpenGLView(director, nullptr);
        g2d::GxTextureCache::purgeSharedTextureCache();
        g2d::GxShaderCache::purgeSharedShaderCache();
        g2d::GxConfiguration::purgeConfiguration();
        director->setContentScaleFactor(1.0f);
        g2d::glStateInvalidate();
    }
    static void drainPool() { g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear(); }
    static void clearWindow()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA at (x, y) counted from the bottom row of the bound frame buffer.
    static Rgba pixel(int x, int y)
    {
        Rgba p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    static std::vector<uint8_t> window() { return context().readPixels(); }
    static std::array<GLint, 4> viewport()
    {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    }
    static GLint boundFramebuffer()
    {
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        return fbo;
    }
    static mxMat4 matrix(int mode)
    {
        mxMat4 m;
        mxGLGetMatrix(mode, &m);
        return m;
    }
    static bool sameMatrix(const mxMat4& a, const mxMat4& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.mat[i] != b.mat[i])
                return false;
        return true;
    }

    // A w x h RGBA texture with nearest filtering (released by the fixture); each pixel from
    // colour(x, y), y = 0 the top row.
    template <typename Colour>
    g2d::GxTexture2D* texture(int w, int h, Colour colour)
    {
        std::vector<uint8_t> data(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = colour(x, y);
                for (int i = 0; i < 4; ++i)
                    data[(size_t(y) * w + x) * 4 + i] = c[i];
            }
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        EXPECT_TRUE(t->initWithData(data.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, w, h,
                                    g2d::GxSize(float(w), float(h))));
        t->setAliasTexParameters();
        textures.push_back(t);
        return t;
    }
    // Red, green, blue and white quadrants: top left, top right, bottom left, bottom right.
    g2d::GxTexture2D* quadrants(int w, int h)
    {
        return texture(w, h, [w, h](int x, int y) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            if (!bottom)
                return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
            return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
        });
    }
    g2d::GxTexture2D* plain(int w, int h, Rgba c)
    {
        return texture(w, h, [c](int, int) { return c; });
    }

    g2d::GxDirector* director = nullptr;
    g2d::GxEGLView view;
    std::vector<g2d::GxTexture2D*> textures;
};

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance)
            return false;
    return true;
}

inline std::string str(const Rgba& c)
{
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
}

}  // namespace nodetest
