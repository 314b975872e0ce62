// The tile effects on the offscreen context's 64 x 64 window: each effect's tiles at chosen
// progress values, checked against the mesh a fresh grid of the same size has (tile (i, j) spans
// i to i + 1 steps across and j to j + 1 steps up), the generator reseeded by the shuffle and
// turn-off starts, copies, and a readback of the window through a turned-off tile.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <typeinfo>
#include <vector>

#include "engine/actions/GxFadeOutBLTiles.h"
#include "engine/actions/GxFadeOutDownTiles.h"
#include "engine/actions/GxFadeOutTRTiles.h"
#include "engine/actions/GxFadeOutUpTiles.h"
#include "engine/actions/GxJumpTiles3D.h"
#include "engine/actions/GxShakyTiles3D.h"
#include "engine/actions/GxShatteredTiles3D.h"
#include "engine/actions/GxShuffleTiles.h"
#include "engine/actions/GxSplitCols.h"
#include "engine/actions/GxSplitRows.h"
#include "engine/actions/GxTurnOffTiles.h"
#include "engine/actions/GxWavesTiles3D.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/engine/grid_actions/GridActionFixture.h"

using namespace gridtest;
using namespace g2d;

namespace {

class TileEffectTest : public GridActionTest {
protected:
    // The tile as the grid was built: the reference the effects start from.
    _gxQuad3 flat(int i, int j) { return tiles()->originalTile(GxPoint(float(i), float(j))); }
    _gxQuad3 now(int i, int j) { return tiles()->tile(GxPoint(float(i), float(j))); }
    // Each of the twelve floats of tile (i, j) minus its flat value.
    std::vector<float> offsets(int i, int j)
    {
        const _gxQuad3 a = now(i, j), b = flat(i, j);
        std::vector<float> d(12);
        for (int k = 0; k < 12; ++k)
            d[k] = floats(a)[k] - floats(b)[k];
        return d;
    }
    int countOff(int w, int h)
    {
        int off = 0;
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                off += isOff(now(i, j));
        return off;
    }
    // The tiles switched off at t, in column-major order.
    std::vector<int> offSet(GxTurnOffTiles* effect, int w, int h, float t)
    {
        run(effect, t);
        std::vector<int> off;
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                if (isOff(now(i, j)))
                    off.push_back(i * h + j);
        return off;
    }
};

// Shaky and shattered tiles: x and y offsets from -|range| to |range| - 1 (both ends reached),
// z only with the Z flag; a range of 0 leaves every tile flat.
TEST_F(TileEffectTest, ShakeOffsetsStayInsideTheRange)
{
    struct Case {
        const char* name;
        bool shattered;
        int range;
        bool z;
        std::set<float> xy;
    } cases[] = {
        {"shaky 1", false, 1, false, {-1.0f, 0.0f}},
        {"shaky 1 with z", false, 1, true, {-1.0f, 0.0f}},
        {"shaky -1", false, -1, false, {-1.0f, 0.0f}},
        {"shaky 2", false, 2, false, {-2.0f, -1.0f, 0.0f, 1.0f}},
        {"shaky 0", false, 0, true, {0.0f}},
        {"shattered 1", true, 1, true, {-1.0f, 0.0f}},
        {"shattered 0", true, 0, false, {0.0f}},
        {"shattered -2", true, -2, false, {-2.0f, -1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::srand(3);
        GxTiledGrid3DAction* effect =
            c.shattered ? static_cast<GxTiledGrid3DAction*>(GxShatteredTiles3D::create(1.0f, GxSize(4, 3), c.range, c.z))
                        : GxShakyTiles3D::create(1.0f, GxSize(4, 3), c.range, c.z);
        run(effect, 0.5f);
        std::set<float> seenXY, seenZ;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                const std::vector<float> d = offsets(i, j);
                for (int k = 0; k < 12; ++k)
                    (k % 3 == 2 ? seenZ : seenXY).insert(d[k]);
            }
        EXPECT_EQ(seenXY, c.xy);
        EXPECT_EQ(seenZ, c.z ? c.xy : std::set<float>{0.0f});
        drainPool();
    }
}

TEST_F(TileEffectTest, ShakyMovesAnewEachFrameShatteredOnlyOnce)
{
    std::srand(5);
    GxShakyTiles3D* shaky = run(GxShakyTiles3D::create(1.0f, GxSize(4, 3), 5, false), 0.1f);
    const _gxQuad3 first = now(2, 1);
    bool moved = false;
    for (int n = 0; n < 4 && !moved; ++n) {
        shaky->update(0.1f);
        moved = !sameQuad(now(2, 1), first);
    }
    EXPECT_TRUE(moved);

    GxShatteredTiles3D* shattered = run(GxShatteredTiles3D::create(1.0f, GxSize(4, 3), 5, true), 0.1f);
    std::vector<_gxQuad3> before;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            before.push_back(now(i, j));
    shattered->update(0.9f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(sameQuad(now(i, j), before[size_t(i * 3 + j)])) << i << ", " << j;
    // A copy starts unbroken: its first update shatters again.
    GxShatteredTiles3D* copy = static_cast<GxShatteredTiles3D*>(shattered->copy()->autorelease());
    ASSERT_EQ(typeid(*copy), typeid(GxShatteredTiles3D));
    run(copy, 0.0f);
    bool any = false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            any = any || !sameQuad(now(i, j), flat(i, j));
    EXPECT_TRUE(any);
}

TEST_F(TileEffectTest, ShuffleWithASeedGivesTheSamePermutationEveryRun)
{
    const GxSize size(4, 3);
    std::vector<uint32_t> orders[2];
    for (std::vector<uint32_t>& order : orders) {
        std::srand(12345 + unsigned(orders[0].size()));  // a different generator state each run
        GxShuffleTiles* effect = run(GxShuffleTiles::create(1.0f, size, 7), 0.0f);
        ASSERT_EQ(effect->getTilesCount(), 12u);
        order.assign(effect->getTilesOrder(), effect->getTilesOrder() + 12);

        // t = 0: the picture undisturbed.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_TRUE(sameQuad(now(i, j), flat(i, j)));
        // t = 1: each tile on the place the order gives it, within one mesh unit.
        effect->update(1.0f);
        const GxPoint step = tiles()->getStep();
        std::set<uint32_t> places;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                const uint32_t v = order[size_t(i * 3 + j)];
                places.insert(v);
                const _gxQuad3 q = now(i, j);
                const _gxQuad3 dest = flat(int(v / 3), int(v % 3));
                for (int k = 0; k < 12; ++k)
                    EXPECT_LT(std::fabs(floats(q)[k] - floats(dest)[k]), 1.0f) << i << ", " << j << ": " << k;
                // Whole mesh units moved.
                EXPECT_EQ(q.bl.x - flat(i, j).bl.x, std::trunc(q.bl.x - flat(i, j).bl.x));
            }
        EXPECT_EQ(places.size(), 12u);
        EXPECT_GT(step.y, 21.0f);  // 64 / 3: a step that truncation shortens
        drainPool();
    }
    EXPECT_EQ(orders[0], orders[1]);
    std::vector<uint32_t> identity(12);
    for (uint32_t k = 0; k < 12; ++k)
        identity[k] = k;
    EXPECT_NE(orders[0], identity);

    // A copy has no arrays until it starts; it then builds the same order.
    GxShuffleTiles* copy = static_cast<GxShuffleTiles*>(GxShuffleTiles::create(1.0f, size, 7)->copy()->autorelease());
    EXPECT_EQ(copy->getTilesOrder(), nullptr);
    run(copy, 1.0f);
    EXPECT_EQ(std::vector<uint32_t>(copy->getTilesOrder(), copy->getTilesOrder() + 12), orders[0]);
}

TEST_F(TileEffectTest, TurnOffSwitchesAShareOfTheTilesInAFixedOrder)
{
    window(1024, 768);
    const GxSize size(16, 12);
    std::srand(99);
    GxTurnOffTiles* effect = GxTurnOffTiles::create(1.0f, size);
    EXPECT_TRUE(offSet(effect, 16, 12, 0.0f).empty());
    effect->update(0.5f);
    EXPECT_EQ(countOff(16, 12), 96);
    effect->update(1.0f);
    EXPECT_EQ(countOff(16, 12), 192);
    // Back on as the progress falls (the reverse plays it so).
    effect->update(0.25f);
    EXPECT_EQ(countOff(16, 12), 48);

    // Two runs on the same window, the generator moved between them: the same tiles, in the
    // same order.
    std::srand(1);
    std::vector<int> firstHalf = offSet(GxTurnOffTiles::create(1.0f, size), 16, 12, 0.5f);
    std::vector<int> firstQuarter = offSet(GxTurnOffTiles::create(1.0f, size), 16, 12, 0.25f);
    std::srand(2);
    EXPECT_EQ(offSet(GxTurnOffTiles::create(1.0f, size), 16, 12, 0.5f), firstHalf);
    EXPECT_EQ(offSet(GxTurnOffTiles::create(1.0f, size, 0), 16, 12, 0.25f), firstQuarter);
    EXPECT_TRUE(std::includes(firstHalf.begin(), firstHalf.end(), firstQuarter.begin(), firstQuarter.end()));
    // Seeds reseed the generator; -1 leaves it as it is.
    EXPECT_NE(offSet(GxTurnOffTiles::create(1.0f, size, 8), 16, 12, 0.5f), firstHalf);
    std::srand(0);
    std::rand();
    std::rand();
    const int third = std::rand();
    std::srand(0);
    std::rand();
    run(GxTurnOffTiles::create(1.0f, GxSize(1, 1), 0xFFFFFFFFu), 0.0f);  // one draw, no reseed
    EXPECT_EQ(std::rand(), third);
}

TEST_F(TileEffectTest, FadeOutTRShrinksTheTilesAheadOfItsFront)
{
    window(1024, 768);
    run(GxFadeOutTRTiles::create(1.0f, GxSize(19, 12)), 1.0f);
    EXPECT_TRUE(isOff(now(0, 0)));
    const float d = powf((18.0f + 11.0f) / (19.0f + 12.0f), 6.0f);
    EXPECT_NEAR(d, 0.67f, 0.01f);
    const GxPoint step = tiles()->getStep();
    const float a = step.x / 2 * (1.0f - d), b = step.y / 2 * (1.0f - d);
    const std::vector<float> shift = {a, b, 0, -a, b, 0, a, -b, 0, -a, -b, 0};
    const _gxQuad3 got = now(18, 11), was = flat(18, 11);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(floats(got)[k], floats(was)[k] + shift[size_t(k)]) << k;
    // Every tile but (0, 0) shrunk, none gone.
    for (int i = 0; i < 19; ++i)
        for (int j = 0; j < 12; ++j)
            if (i + j > 0) {
                EXPECT_FALSE(isOff(now(i, j)));
                EXPECT_FALSE(sameQuad(now(i, j), flat(i, j))) << i << ", " << j;
            }
}

// The guards that keep a tile whole where the distance would divide by zero, and the sweep
// directions at the ends.
TEST_F(TileEffectTest, FadeOutGuardsAndEnds)
{
    const GxSize size(4, 3);
    enum Expect { On, Off, Shrunk };
    struct Case {
        const char* name;
        GxTiledGrid3DAction* (*make)(const GxSize&);
        float t;
        Expect (*expect)(int i, int j);
    } cases[] = {
        {"TR at 0", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutTRTiles::create(1, s); }, 0.0f,
         [](int, int) { return On; }},
        {"Up at 0", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutUpTiles::create(1, s); }, 0.0f,
         [](int, int) { return On; }},
        {"BL at 1", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutBLTiles::create(1, s); }, 1.0f,
         [](int i, int j) { return i + j == 0 ? On : Off; }},
        {"Down at 1", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutDownTiles::create(1, s); }, 1.0f,
         [](int, int j) { return j == 0 ? On : Off; }},
        {"Up at 1", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutUpTiles::create(1, s); }, 1.0f,
         [](int, int j) { return j == 0 ? Off : Shrunk; }},
        {"BL at 0", [](const GxSize& s) -> GxTiledGrid3DAction* { return GxFadeOutBLTiles::create(1, s); }, 0.0f,
         [](int i, int j) { return i + j <= 6 ? On : Shrunk; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GxTiledGrid3DAction* effect = c.make(size);
        // Copies are of the same class and run alike.
        GxTiledGrid3DAction* copy = static_cast<GxTiledGrid3DAction*>(effect->copy()->autorelease());
        ASSERT_EQ(typeid(*copy), typeid(*effect));
        for (GxTiledGrid3DAction* action : {effect, copy}) {
            run(action, c.t);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j) {
                    const Expect e = c.expect(i, j);
                    if (e == On)
                        EXPECT_TRUE(sameQuad(now(i, j), flat(i, j))) << i << ", " << j;
                    else if (e == Off)
                        EXPECT_TRUE(isOff(now(i, j))) << i << ", " << j;
                    else
                        EXPECT_TRUE(!isOff(now(i, j)) && !sameQuad(now(i, j), flat(i, j))) << i << ", " << j;
                }
        }
        drainPool();
    }
}

TEST_F(TileEffectTest, UpAndDownFlattenTilesOnlyVertically)
{
    run(GxFadeOutUpTiles::create(1.0f, GxSize(4, 4)), 0.5f);
    // Row 1 at t = 0.5: distance (1 / 2)^6.
    const float b = tiles()->getStep().y / 2 * (1.0f - powf(0.5f, 6.0f));
    const std::vector<float> want = {0, b, 0, 0, b, 0, 0, -b, 0, 0, -b, 0};
    const std::vector<float> got = offsets(2, 1);
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(got[size_t(k)], want[size_t(k)]) << k;
}

TEST_F(TileEffectTest, WavesAndJumps)
{
    // No waves: the height stays at the position term whatever the progress.
    GxWavesTiles3D* still = run(GxWavesTiles3D::create(1.0f, GxSize(4, 3), 0, 10.0f), 0.3f);
    std::vector<_gxQuad3> at03;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            at03.push_back(now(i, j));
    still->update(0.8f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(sameQuad(now(i, j), at03[size_t(i * 3 + j)]));
            const _gxQuad3 f = flat(i, j);
            const float z = sinf((f.bl.y + f.bl.x) * 0.01f) * 10.0f;
            EXPECT_EQ(now(i, j).tr.z, z);
            EXPECT_EQ(now(i, j).bl.x, f.bl.x);
        }
    // Two waves at t = 1/8: a quarter period on, every corner at the same height.
    run(GxWavesTiles3D::create(1.0f, GxSize(4, 3), 2, 10.0f), 0.125f);
    const _gxQuad3 q = now(0, 0);
    EXPECT_NEAR(q.bl.z, 10.0f, 1e-4f);
    EXPECT_EQ(q.bl.z, q.tr.z);

    // Jumps at t = 0: even tiles still, odd ones by sin(pi) times the amplitude, not exactly 0.
    GxJumpTiles3D* jump = run(GxJumpTiles3D::create(1.0f, GxSize(4, 3), 2, 30.0f), 0.0f);
    const float s2 = sinf(3.1415927f) * 30.0f;
    EXPECT_NE(s2, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(now(i, j).tl.z, (i + j) % 2 == 0 ? 0.0f : s2) << i << ", " << j;
    // A quarter of a jump on: neighbours at +30 and -30.
    jump->update(0.125f);
    EXPECT_NEAR(now(0, 0).br.z, 30.0f, 1e-4f);
    EXPECT_NEAR(now(1, 0).br.z, -30.0f, 1e-4f);
    EXPECT_EQ(now(1, 0).bl.x, flat(1, 0).bl.x);
}

// The splits move by the window's size in pixels: with a content scale of 2 the 64-point window
// is 128 pixels wide, so half-way is 64.
TEST_F(TileEffectTest, SplitsTravelTheWindowInPixels)
{
    director->setContentScaleFactor(2.0f);
    run(GxSplitRows::create(1.0f, 3), 0.5f);
    ASSERT_EQ(tiles()->getGridSize().width, 1);
    ASSERT_EQ(tiles()->getGridSize().height, 3);
    const float rowMove[3] = {-64.0f, 64.0f, -64.0f};
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(offsets(0, j), (std::vector<float>{rowMove[j], 0, 0, rowMove[j], 0, 0, rowMove[j], 0, 0,
                                                     rowMove[j], 0, 0}))
            << j;

    run(GxSplitCols::create(1.0f, 2), 1.0f);
    ASSERT_EQ(tiles()->getGridSize().width, 2);
    ASSERT_EQ(tiles()->getGridSize().height, 1);
    const float colMove[2] = {-128.0f, 128.0f};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(offsets(i, 0), (std::vector<float>{0, colMove[i], 0, 0, colMove[i], 0, 0, colMove[i], 0, 0,
                                                     colMove[i], 0}))
            << i;
    GxSplitRows* copy = static_cast<GxSplitRows*>(GxSplitRows::create(2.0f, 5)->copy()->autorelease());
    EXPECT_EQ(copy->getGridSize().height, 5);
    EXPECT_EQ(copy->getDuration(), 2.0f);
}

// A 64 x 64 sprite of one colour fills the window; drawn through a 4 x 4 turn-off grid, the
// tiles switched off show the cleared background.
TEST_F(TileEffectTest, TurnedOffTileShowsTheBackground)
{
    GxSprite* sprite = GxSprite::createWithTexture(plain(64, 64, {200, 100, 50, 255}));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(GxPoint(32, 32));
    sprite->retain();
    GxTurnOffTiles* effect = GxTurnOffTiles::create(1.0f, GxSize(4, 4), 3);
    effect->startWithTarget(sprite);
    effect->update(0.5f);
    clearWindow();
    sprite->visit();
    const std::vector<uint8_t> picture = nodetest::context().readPixels();
    g2d::GxTiledGrid3D* grid = dynamic_cast<g2d::GxTiledGrid3D*>(sprite->getGrid());
    ASSERT_NE(grid, nullptr);
    int off = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const size_t p = (size_t(j * 16 + 8) * nodetest::kWindow + size_t(i * 16 + 8)) * 4;
            const nodetest::Rgba c{picture[p], picture[p + 1], picture[p + 2], picture[p + 3]};
            const bool isTileOff = isOff(grid->tile(GxPoint(float(i), float(j))));
            off += isTileOff;
            const nodetest::Rgba want = isTileOff ? nodetest::Rgba{0, 0, 0, 0} : nodetest::Rgba{200, 100, 50, 255};
            EXPECT_EQ(c, want) << i << ", " << j;
        }
    EXPECT_EQ(off, 8);
    sprite->setGrid(nullptr);
    sprite->release();
}

}  // namespace
