// Grid effects: the vertex and tile meshes as built for a grid size and window, the capture
// texture and its frame buffer, reuse of a moved mesh, the projection switched for the capture
// and back, and a node drawn through each grid: its own picture while flat, displaced where the
// test moves a vertex or a tile.
#include <string>
#include <vector>

#include "engine/renderer/GxGrabber.h"
#include "engine/renderer/GxGrid3D.h"
#include "engine/renderer/GxTiledGrid3D.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/engine/misc_nodes/OffscreenNodeFixture.h"

using g2d::GxGrid3D;
using g2d::GxPoint;
using g2d::GxSize;
using g2d::GxTiledGrid3D;
using namespace nodetest;

namespace {

class GridTest : public OffscreenNodeTest {
protected:
    void window(float w, float h) { g2d::GxDirectorTestAccess::setWinSize(director, w, h); }
};

TEST_F(GridTest, VertexGridLatticeAndIndices)
{
    window(1024, 768);
    GxGrid3D* grid = GxGrid3D::create(GxSize(10, 8));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getVertices().size(), 99u * 3);
    EXPECT_EQ(grid->getTexCoordinates().size(), 99u * 2);
    EXPECT_EQ(grid->getIndices().size(), 480u);  // 80 cells of two triangles
    const std::vector<uint16_t> cell0(grid->getIndices().begin(), grid->getIndices().begin() + 6);
    EXPECT_EQ(cell0, (std::vector<uint16_t>{0, 9, 1, 9, 10, 1}));
    // Cell (3, 2) is stored at 2 * 10 + 3, its lattice points numbered down the columns.
    const std::vector<uint16_t> cell23(grid->getIndices().begin() + 23 * 6,
                                       grid->getIndices().begin() + 24 * 6);
    EXPECT_EQ(cell23, (std::vector<uint16_t>{29, 38, 30, 38, 39, 30}));
    // Point (3, 2) at (3 step x, 2 step y).
    const GxPoint step = grid->getStep();
    const g2d::_gxVertex3F v = grid->vertex(GxPoint(3, 2));
    EXPECT_FLOAT_EQ(v.x, 3 * step.x);
    EXPECT_FLOAT_EQ(v.y, 2 * step.y);
    EXPECT_FLOAT_EQ(v.z, 0);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 0);
}

TEST_F(GridTest, TileGridTilesAndIndices)
{
    window(1024, 768);
    GxTiledGrid3D* grid = GxTiledGrid3D::create(GxSize(10, 8));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getVertices().size(), 320u * 3);
    EXPECT_EQ(grid->getIndices().size(), 480u);
    // Tile (2, 3) is tile 8 * 2 + 3 = 19: points 76 to 79, corners bl, br, tl, tr.
    const g2d::_gxQuad3 tile = grid->tile(GxPoint(2, 3));
    const float* points = &grid->getVertices()[76 * 3];
    const float* t = &tile.bl.x;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t[i], points[i]) << i;
    const GxPoint s = grid->getStep();
    EXPECT_FLOAT_EQ(tile.bl.x, 2 * s.x);
    EXPECT_FLOAT_EQ(tile.bl.y, 3 * s.y);
    EXPECT_FLOAT_EQ(tile.br.x, 3 * s.x);
    EXPECT_FLOAT_EQ(tile.br.y, 3 * s.y);
    EXPECT_FLOAT_EQ(tile.tl.x, 2 * s.x);
    EXPECT_FLOAT_EQ(tile.tl.y, 4 * s.y);
    EXPECT_FLOAT_EQ(tile.tr.x, 3 * s.x);
    EXPECT_FLOAT_EQ(tile.tr.y, 4 * s.y);
    const std::vector<uint16_t> idx(grid->getIndices().begin() + 19 * 6, grid->getIndices().begin() + 20 * 6);
    EXPECT_EQ(idx, (std::vector<uint16_t>{76, 77, 78, 77, 78, 79}));
}

TEST_F(GridTest, CaptureTextureCoversTheWindowAtPowerOfTwoSize)
{
    window(1024, 768);
    GxGrid3D* grid = GxGrid3D::create(GxSize(16, 12));
    ASSERT_NE(grid, nullptr);
    g2d::GxTexture2D* tex = grid->getTexture();
    EXPECT_EQ(tex->getPixelsWide(), 1024u);
    EXPECT_EQ(tex->getPixelsHigh(), 1024u);
    EXPECT_FLOAT_EQ(tex->getContentSizeInPixels().width, 1024);
    EXPECT_FLOAT_EQ(tex->getContentSizeInPixels().height, 768);
    EXPECT_FLOAT_EQ(grid->getStep().x, 64);
    EXPECT_FLOAT_EQ(grid->getStep().y, 64);
    // Unflipped: v = y / 1024. Point (0, 12) is the top of the content.
    const float* uv = grid->getTexCoordinates().data();
    EXPECT_FLOAT_EQ(uv[12 * 2 + 1], 768.0f / 1024);

    // Flipped, on the same texture: v = (768 - y) / 1024, for both meshes.
    GxGrid3D* flipped = new GxGrid3D();
    ASSERT_TRUE(flipped->initWithSize(GxSize(16, 12), tex, true));
    GxTiledGrid3D* flippedTiles = new GxTiledGrid3D();
    ASSERT_TRUE(flippedTiles->initWithSize(GxSize(16, 12), tex, true));
    const float* fv = flipped->getTexCoordinates().data();
    for (int y = 0; y <= 12; ++y)
        EXPECT_FLOAT_EQ(fv[(5 * 13 + y) * 2 + 1], (768.0f - 64 * y) / 1024) << y;
    // Tile (5, 4): its bottom corners at y = 256, its top ones at 320.
    const float* tv = &flippedTiles->getTexCoordinates()[(5 * 12 + 4) * 4 * 2];
    EXPECT_FLOAT_EQ(tv[1], (768.0f - 256) / 1024);
    EXPECT_FLOAT_EQ(tv[7], (768.0f - 320) / 1024);
    EXPECT_FLOAT_EQ(tv[6], 6 * 64.0f / 1024);
    flipped->release();
    flippedTiles->release();
}

TEST_F(GridTest, ReuseTakesOverTheMovedMeshWhileTheCountLasts)
{
    window(64, 64);
    GxGrid3D* vertices = GxGrid3D::create(GxSize(4, 4));
    GxTiledGrid3D* tiles = GxTiledGrid3D::create(GxSize(4, 4));
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(tiles, nullptr);
    struct Case {
        int reuse;
        bool copied;
        int left;
    } cases[] = {{0, false, 0}, {2, true, 1}, {1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reuse count " << c.reuse);
        vertices->setVertex(GxPoint(1, 1), {1, 2, float(c.reuse + 3)});
        g2d::_gxQuad3 q = tiles->tile(GxPoint(1, 1));
        q.tr.z = float(c.reuse + 3);
        tiles->setTile(GxPoint(1, 1), q);
        vertices->setReuseGrid(c.reuse);
        tiles->setReuseGrid(c.reuse);
        const float vzBefore = vertices->originalVertex(GxPoint(1, 1)).z;
        const float tzBefore = tiles->originalTile(GxPoint(1, 1)).tr.z;
        vertices->reuse();
        tiles->reuse();
        EXPECT_EQ(vertices->originalVertex(GxPoint(1, 1)).z, c.copied ? float(c.reuse + 3) : vzBefore);
        EXPECT_EQ(tiles->originalTile(GxPoint(1, 1)).tr.z, c.copied ? float(c.reuse + 3) : tzBefore);
        EXPECT_EQ(vertices->getReuseGrid(), c.left);
        EXPECT_EQ(tiles->getReuseGrid(), c.left);
    }
}

TEST_F(GridTest, GrabberRestoresTheFrameBufferAndClearColourItFound)
{
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    g2d::GxTexture2D* target = plain(16, 16, {9, 9, 9, 9});
    g2d::GxTexture2D* otherTarget = plain(16, 16, {0, 0, 0, 0});
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, otherTarget->getName(), 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    g2d::GxGrabber* grabber = new g2d::GxGrabber();
    EXPECT_TRUE(grabber->grab(target));
    EXPECT_EQ(boundFramebuffer(), GLint(other));
    grabber->beforeRender(target);
    EXPECT_EQ(boundFramebuffer(), GLint(grabber->getFrameBuffer()));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(pixel(3, 3), (Rgba{0, 0, 0, 0}));  // the target was cleared
    grabber->afterRender(target);
    EXPECT_EQ(boundFramebuffer(), GLint(other));
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    grabber->release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
}

TEST_F(GridTest, IncompleteCaptureFrameBufferFailsTheCreate)
{
    // A window of no pixels gives a capture texture GL cannot draw into.
    window(0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GxGrid3D::create(GxSize(4, 4)), nullptr);
    EXPECT_EQ(GxTiledGrid3D::create(GxSize(4, 4)), nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("incomplete"), std::string::npos) << out;
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(GridTest, InactiveGridGivesTheDirectorsProjectionBack)
{
    director->setProjection(g2d::kGxDirectorProjection3D);
    const mxMat4 projection = matrix(MX_GL_PROJECTION);
    const mxMat4 modelview = matrix(MX_GL_MODELVIEW);
    GxGrid3D* grid = GxGrid3D::create(GxSize(4, 4));
    ASSERT_NE(grid, nullptr);
    grid->setActive(true);
    glViewport(0, 0, 7, 7);
    // The capture's projection, as an action's last frame leaves it.
    grid->set2DProjection();
    EXPECT_FALSE(sameMatrix(matrix(MX_GL_PROJECTION), projection));
    grid->setActive(false);
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_PROJECTION), projection));
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_MODELVIEW), modelview));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, kWindow, kWindow}));
    EXPECT_EQ(director->getProjection(), g2d::kGxDirectorProjection3D);
}

// A 32 x 32 sprite of four quadrants centred in the window, drawn directly and through a grid.
class GridDrawTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        sprite = g2d::GxSprite::createWithTexture(quadrants(32, 32));
        ASSERT_NE(sprite, nullptr);
        sprite->retain();
        sprite->setPosition(GxPoint(32, 32));
    }
    void TearDown() override
    {
        if (sprite) {
            sprite->setGrid(nullptr);
            sprite->release();
        }
        GridTest::TearDown();
    }
    std::vector<uint8_t> draw()
    {
        clearWindow();
        const uint32_t calls = g2d::g_drawCallCount;
        sprite->visit();
        drawCalls = g2d::g_drawCallCount - calls;
        return OffscreenNodeTest::window();
    }
    static Rgba at(const std::vector<uint8_t>& picture, int x, int y)
    {
        const size_t i = (size_t(y) * kWindow + x) * 4;
        return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
    }
    // Every pixel of got equals want's pixel dx to the left and dy below, where it exists; in the
    // uncovered strip got holds nothing.
    static void expectShifted(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int dx,
                              int dy)
    {
        int bad = 0;
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x) {
                const int sx = x - dx, sy = y - dy;
                const Rgba expected =
                    sx >= 0 && sy >= 0 && sx < kWindow && sy < kWindow ? at(want, sx, sy) : Rgba{0, 0, 0, 0};
                if (!near(at(got, x, y), expected) && bad++ < 5)
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << str(at(got, x, y)) << " instead of "
                                  << str(expected);
            }
        EXPECT_EQ(bad, 0);
    }
    g2d::GxSprite* sprite = nullptr;
    uint32_t drawCalls = 0;
};

TEST_F(GridDrawTest, VertexGridShowsTheNodeAndMovesWithItsPoints)
{
    const std::vector<uint8_t> direct = draw();
    ASSERT_EQ(at(direct, 20, 40), (Rgba{255, 0, 0, 255}));  // top left quadrant, red
    ASSERT_EQ(at(direct, 0, 0), (Rgba{0, 0, 0, 0}));

    GxGrid3D* grid = GxGrid3D::create(GxSize(4, 4));
    ASSERT_NE(grid, nullptr);
    sprite->setGrid(grid);
    grid->setActive(true);
    expectShifted(draw(), direct, 0, 0);
    EXPECT_EQ(drawCalls, 2u);  // the sprite into the capture, the mesh to the window
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, kWindow, kWindow}));

    // Every lattice point 8 to the right and 16 up: the picture follows.
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 4; ++y) {
            const g2d::_gxVertex3F v = grid->originalVertex(GxPoint(float(x), float(y)));
            grid->setVertex(GxPoint(float(x), float(y)), {v.x + 8, v.y + 16, v.z});
        }
    expectShifted(draw(), direct, 8, 16);

    // Inactive: drawn directly again.
    grid->setActive(false);
    expectShifted(draw(), direct, 0, 0);
    EXPECT_EQ(drawCalls, 1u);
}

TEST_F(GridDrawTest, TileGridShowsTheNodeAndMovesATile)
{
    const std::vector<uint8_t> direct = draw();
    GxTiledGrid3D* grid = GxTiledGrid3D::create(GxSize(4, 4));
    ASSERT_NE(grid, nullptr);
    sprite->setGrid(grid);
    grid->setActive(true);
    expectShifted(draw(), direct, 0, 0);

    // Tile (1, 1) covers x 16..32, y 16..32 (the sprite's blue quadrant); moved 16 to the left
    // it lands where nothing was drawn, and leaves its place empty.
    g2d::_gxQuad3 q = grid->originalTile(GxPoint(1, 1));
    for (g2d::_gxVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr})
        v->x -= 16;
    grid->setTile(GxPoint(1, 1), q);
    const std::vector<uint8_t> moved = draw();
    EXPECT_EQ(at(moved, 20, 20), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(moved, 4, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(moved, 36, 20), (Rgba{255, 255, 255, 255}));  // tile (2, 1) not moved
    EXPECT_EQ(at(moved, 44, 36), (Rgba{0, 255, 0, 255}));      // tile (2, 2) not moved
    EXPECT_EQ(at(moved, 20, 40), (Rgba{255, 0, 0, 255}));      // tile (1, 2) not moved
}

}  // namespace
