// The texture atlas: index tables, quad insertion, update, removal and resizing, the lazy upload
// of the vertex buffer (once per change), drawing a run of quads from the right offset, and the
// rebuild when the application comes back to the foreground.
#include <cstring>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxNotificationCenter.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "tests/engine/renderer/textures/GLFixture.h"

using g2d::_gxTexturedQuad;
using g2d::GxTextureAtlas;

namespace {

// A quad covering [x0, x1] x [y0, y1] in one colour, texture coordinates in the texel's centre.
_gxTexturedQuad quad(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b) {
    _gxTexturedQuad q;
    std::memset(&q, 0, sizeof q);
    g2d::_gxTexturedVertex* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y1, y0, y1, y0};
    for (int i = 0; i < 4; ++i) {
        corners[i]->vertices = {xs[i], ys[i], 0.0f};
        corners[i]->colors = {r, g, b, 255};
        corners[i]->texCoords = {0.5f, 0.5f};
    }
    return q;
}

// A tag quad whose first x coordinate says which it is.
_gxTexturedQuad tag(float id) { return quad(id, 0, id + 1, 1, 1, 2, 3); }
float tagOf(const _gxTexturedQuad& q) { return q.bl.vertices.x; }

class AtlasTest : public gltest::GLTest {
protected:
    std::vector<float> tags(GxTextureAtlas* atlas) {
        std::vector<float> out;
        _gxTexturedQuad* quads = atlas->getQuads();
        for (uint32_t i = 0; i < atlas->getTotalQuads(); ++i) out.push_back(tagOf(quads[i]));
        return out;
    }
    // The vertex buffer's size and its quads as GL holds them.
    std::vector<_gxTexturedQuad> bufferQuads(GxTextureAtlas* atlas) {
        glBindBuffer(GL_ARRAY_BUFFER, atlas->getVertexBuffer());
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        std::vector<_gxTexturedQuad> out(size / sizeof(_gxTexturedQuad));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, out.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
};

TEST_F(AtlasTest, IndexTablesFollowTheCapacity) {
    GxTextureAtlas* atlas = new GxTextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(nullptr, 2));
    EXPECT_EQ(std::vector<uint16_t>(atlas->getIndices(), atlas->getIndices() + 12),
              (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    ASSERT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(std::vector<uint16_t>(atlas->getIndices() + 12, atlas->getIndices() + 18),
              (std::vector<uint16_t>{8, 9, 10, 11, 10, 9}));
    // The index buffer holds the new table.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, atlas->getIndexBuffer());
    std::vector<uint16_t> gpu(18);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 36, gpu.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(gpu, std::vector<uint16_t>(atlas->getIndices(), atlas->getIndices() + 18));
    atlas->release();

    GxTextureAtlas* empty = new GxTextureAtlas();
    EXPECT_TRUE(empty->initWithTexture(nullptr, 0));
    EXPECT_EQ(empty->getCapacity(), 0u);
    empty->release();
}

TEST_F(AtlasTest, InsertUpdateRemoveAndResizeMoveQuads) {
    GxTextureAtlas* atlas = new GxTextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(nullptr, 8));
    _gxTexturedQuad a = tag(10), b = tag(20), c = tag(30), d = tag(40);
    atlas->insertQuad(&a, 0);  // at total: appends
    atlas->insertQuad(&b, 1);
    atlas->insertQuad(&c, 0);  // at 0: everything moves up
    EXPECT_EQ(tags(atlas), (std::vector<float>{30, 10, 20}));
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(tags(atlas), (std::vector<float>{30, 20}));
    atlas->removeQuadAtIndex(1);  // the last one: nothing moves
    EXPECT_EQ(tags(atlas), (std::vector<float>{30}));
    atlas->insertQuad(&b, 1);
    atlas->updateQuad(&d, 5);  // beyond the total: the total grows to 6
    EXPECT_EQ(atlas->getTotalQuads(), 6u);
    EXPECT_EQ(tagOf(atlas->getQuads()[5]), 40);
    // Growing keeps the quads and zero-fills the new slots.
    ASSERT_TRUE(atlas->resizeCapacity(12));
    EXPECT_EQ(tagOf(atlas->getQuads()[0]), 30);
    EXPECT_EQ(tagOf(atlas->getQuads()[5]), 40);
    EXPECT_EQ(tagOf(atlas->getQuads()[11]), 0);
    // Shrinking below the total cuts the total.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2u);
    EXPECT_EQ(tags(atlas), (std::vector<float>{30, 20}));
    atlas->removeAllQuads();
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    atlas->release();
}

TEST_F(AtlasTest, UploadsOncePerChange) {
    GxTextureAtlas* atlas = new GxTextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(nullptr, 8));
    for (uint32_t i = 0; i < 6; ++i) {
        _gxTexturedQuad q = tag(static_cast<float>(i + 1));
        atlas->updateQuad(&q, i);
    }
    const uint32_t draws = g2d::g_drawCallCount;
    atlas->drawNumberOfQuads(0, 0);
    EXPECT_EQ(g2d::g_drawCallCount, draws);
    EXPECT_TRUE(atlas->isDirty());

    // Quads 2 to 4: the buffer gets exactly the first five, at their own places.
    atlas->drawNumberOfQuads(3, 2);
    EXPECT_EQ(g2d::g_drawCallCount, draws + 1);
    EXPECT_FALSE(atlas->isDirty());
    std::vector<_gxTexturedQuad> gpu = bufferQuads(atlas);
    ASSERT_EQ(gpu.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tagOf(gpu[i]), i + 1);

    // Mark the buffer behind the atlas's back: a draw without a change leaves it alone.
    auto mark = [&] {
        _gxTexturedQuad marker = tag(99);
        glBindBuffer(GL_ARRAY_BUFFER, atlas->getVertexBuffer());
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof marker, &marker);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    mark();
    atlas->drawNumberOfQuads(2, 0);
    EXPECT_EQ(tagOf(bufferQuads(atlas)[0]), 99);
    // A longer run than the buffer holds is uploaded first, or GL would read past the buffer.
    atlas->drawQuads();
    gpu = bufferQuads(atlas);
    ASSERT_EQ(gpu.size(), 6u);
    EXPECT_EQ(tagOf(gpu[0]), 1);
    mark();
    atlas->drawQuads();
    EXPECT_EQ(tagOf(bufferQuads(atlas)[0]), 99);
    // Asking for the quads counts as a change.
    atlas->getQuads();
    atlas->drawQuads();
    EXPECT_EQ(tagOf(bufferQuads(atlas)[0]), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    atlas->release();
}

TEST_F(AtlasTest, DrawsTheRequestedRunOfQuads) {
    const uint8_t white[4] = {255, 255, 255, 255};
    g2d::GxTexture2D* texture = new g2d::GxTexture2D();
    ASSERT_TRUE(texture->initWithData(white, g2d::kGxTexture2DPixelFormat_RGBA8888, 1, 1, g2d::GxSize(1, 1)));
    GxTextureAtlas* atlas = new GxTextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 4));
    EXPECT_EQ(texture->retainCount(), 2u);
    const _gxTexturedQuad quads[3] = {quad(0, 0, 16, 16, 255, 0, 0), quad(20, 0, 36, 16, 0, 255, 0),
                                      quad(40, 0, 56, 16, 0, 0, 255)};
    for (uint32_t i = 0; i < 3; ++i) atlas->insertQuad(&quads[i], i);
    g2d::GxGLProgram* program = g2d::GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor");
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformsForBuiltins();
    atlas->drawNumberOfQuads(1, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel(8, 8)[3], 0);  // quad 0 not drawn
    EXPECT_EQ(pixel(28, 8), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(48, 8)[3], 0);  // quad 2 not drawn
    atlas->drawQuads();
    EXPECT_EQ(pixel(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(48, 8), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    atlas->release();
    EXPECT_EQ(texture->retainCount(), 1u);
    texture->release();
}

TEST_F(AtlasTest, ComingToTheForegroundRebuildsTheBuffersAndUploadsAgain) {
    g2d::GxNotificationCenter* center = g2d::GxNotificationCenter::sharedNotificationCenter();
    const uint32_t observers = center->getObservers()->count();
    GxTextureAtlas* atlas = new GxTextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(nullptr, 4));
    EXPECT_EQ(center->getObservers()->count(), observers + 1);
    for (uint32_t i = 0; i < 3; ++i) {
        _gxTexturedQuad q = tag(static_cast<float>(i + 1));
        atlas->updateQuad(&q, i);
    }
    atlas->drawQuads();
    ASSERT_FALSE(atlas->isDirty());
    const GLuint oldVertexBuffer = atlas->getVertexBuffer();

    center->postNotification(g2d::kGxEventComeToForeground);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_NE(atlas->getVertexBuffer(), oldVertexBuffer) << "new GL objects";
    // The new buffers are filled from what the atlas keeps: every slot of the capacity and the
    // index table.
    std::vector<_gxTexturedQuad> gpu = bufferQuads(atlas);
    ASSERT_EQ(gpu.size(), 4u);
    EXPECT_EQ((std::vector<float>{tagOf(gpu[0]), tagOf(gpu[1]), tagOf(gpu[2]), tagOf(gpu[3])}),
              (std::vector<float>{1, 2, 3, 0}));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, atlas->getIndexBuffer());
    std::vector<uint16_t> indices(24);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 48, indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(indices, std::vector<uint16_t>(atlas->getIndices(), atlas->getIndices() + 24));
    // The next draw uploads again, into the new buffer.
    _gxTexturedQuad marker = tag(99);
    glBindBuffer(GL_ARRAY_BUFFER, atlas->getVertexBuffer());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof marker, &marker);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    atlas->drawQuads();
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_EQ(tagOf(bufferQuads(atlas)[0]), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A destroyed atlas no longer observes: posting again reaches nothing.
    atlas->release();
    EXPECT_EQ(center->getObservers()->count(), observers);
    center->postNotification(g2d::kGxEventComeToForeground);
    drainPool();
}

}  // namespace
