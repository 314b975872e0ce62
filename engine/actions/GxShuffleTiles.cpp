/*
 * Slides the tiles of a 3D tiled grid into a shuffled arrangement. startWithTarget may reseed the
 * generator, then builds a shuffled permutation of tile indices and, for each tile, the whole-tile
 * offset to its new place. update scales each offset by t and places the moved original quad. Both
 * arrays are owned, freed on init and rebuilt at each start. Every loop walks tiles column by
 * column in the same order.
 */
#include "engine/actions/GxShuffleTiles.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxShuffleTiles::~GxShuffleTiles()
{
    delete[] m_pTilesOrder;
    delete[] m_pTiles;
}

GxShuffleTiles* GxShuffleTiles::create(float duration, const GxSize& gridSize, int seed)
{
    GxShuffleTiles* action = new GxShuffleTiles();
    if (!action->initWithDuration(duration, gridSize, seed)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxShuffleTiles::initWithDuration(float duration, const GxSize& gridSize, int seed)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nSeed = seed;
    // Freeing here lets a copy reuse an object that already ran; the arrays come back at the next
    // start.
    delete[] m_pTilesOrder;
    delete[] m_pTiles;
    m_pTilesOrder = nullptr;
    m_pTiles = nullptr;
    m_nTilesCount = 0;
    return true;
}

GxObject* GxShuffleTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxShuffleTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxShuffleTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxShuffleTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    delete newZone;
    return copy;
}

void gxShuffleTileOrder(uint32_t* array, uint32_t length)
{
    // Signed 64-bit counting lets k fall to -1 for any 32-bit length; a length of 0 runs no step.
    // Example: length 3 swaps index 2 with one of 0..2, then 1 with one of 0..1, then 0 with
    // itself.
    for (int64_t k = int64_t(length) - 1; k >= 0; --k) {
        const int64_t m = std::rand() % (k + 1);
        std::swap(array[k], array[m]);
    }
}

uint32_t* gxNewTileOrder(const GxSize& gridSize, uint32_t* count)
{
    *count = 0;
    const float W = gridSize.width, H = gridSize.height;
    // The effects' loops visit a tile per whole step under the size: only a size of whole
    // numbers has as many tiles as the arrays hold. A tile grid draws at most 16384 tiles
    // (16-bit indices).
    if (!(W >= 1 && H >= 1 && W * H <= 16384.0f && W == static_cast<float>(static_cast<int>(W)) &&
          H == static_cast<float>(static_cast<int>(H))))
        return nullptr;
    // The checks above make the product a whole number from 1 to 16384, so it converts exactly.
    const uint32_t n = static_cast<uint32_t>(W * H);
    uint32_t* order = new (std::nothrow) uint32_t[n];
    if (!order)
        return nullptr;
    for (uint32_t k = 0; k < n; ++k)
        order[k] = k;
    gxShuffleTileOrder(order, n);
    *count = n;
    return order;
}

void GxShuffleTiles::shuffle(uint32_t* array, uint32_t length)
{
    gxShuffleTileOrder(array, length);
}

GxSize GxShuffleTiles::getDelta(const GxSize& position)
{
    // Tiles are numbered column by column: with height 3, tile (2, 1) has index 7.
    const float at = position.width * m_sGridSize.height + position.height;
    if (!m_pTilesOrder || !(at >= 0 && at < static_cast<float>(m_nTilesCount)))
        return GxSize(0.0f, 0.0f);
    const uint32_t index = static_cast<uint32_t>(at);
    const uint32_t value = m_pTilesOrder[index];
    const uint32_t H = static_cast<uint32_t>(m_sGridSize.height);
    // Example, height 3: order value 4 is column 1, row 1, so tile (2, 1) gets a delta of (-1, 0).
    const float column = static_cast<float>(value / H);
    const float row = static_cast<float>(value % H);
    return GxSize(static_cast<float>(static_cast<int>(column - position.width)),
                  static_cast<float>(static_cast<int>(row - position.height)));
}

void GxShuffleTiles::placeTile(const GxPoint& position, Tile* tile)
{
    _gxQuad3 q = originalTile(position);
    GxGridBase* grid = m_pTarget ? m_pTarget->getGrid() : nullptr;
    if (!grid)
        return;
    const GxPoint step = grid->getStep();
    // Whole mesh units.
    const float dx = static_cast<float>(static_cast<int>(tile->position.x * step.x));
    const float dy = static_cast<float>(static_cast<int>(tile->position.y * step.y));
    for (_gxVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->x += dx;
        v->y += dy;
    }
    setTile(position, q);
}

void GxShuffleTiles::startWithTarget(GxNode* target)
{
    GxTiledGrid3DAction::startWithTarget(target);
    // A seed repeats the permutation on every run; -1 keeps the generator's current state, so the
    // order depends on earlier draws.
    if (m_nSeed != -1)
        std::srand(static_cast<unsigned int>(m_nSeed));
    delete[] m_pTilesOrder;
    delete[] m_pTiles;
    m_pTilesOrder = nullptr;
    m_pTiles = nullptr;
    m_pTilesOrder = gxNewTileOrder(m_sGridSize, &m_nTilesCount);
    if (!m_pTilesOrder)
        return;
    // Value-initialized, so the tiles are zeroed before the loop below fills them.
    m_pTiles = new (std::nothrow) Tile[m_nTilesCount]();
    if (!m_pTiles) {
        delete[] m_pTilesOrder;
        m_pTilesOrder = nullptr;
        m_nTilesCount = 0;
        return;
    }
    Tile* tile = m_pTiles;
    // Same column-major order as getDelta's index, so tile k pairs with order entry k.
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            tile->position = GxPoint(static_cast<float>(i), static_cast<float>(j));
            tile->startPosition = tile->position;
            tile->delta = getDelta(GxSize(static_cast<float>(i), static_cast<float>(j)));
            ++tile;
        }
    }
}

void GxShuffleTiles::update(float t)
{
    // A grid size rejected at start leaves no tiles, so updates do nothing.
    if (!m_pTiles)
        return;
    Tile* tile = m_pTiles;
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            // position now holds the offset in tiles, not the place: at t = 0.5, a delta of (-2,
            // 1) gives (-1, 0.5).
            tile->position = GxPoint(tile->delta.width * t, tile->delta.height * t);
            placeTile(GxPoint(static_cast<float>(i), static_cast<float>(j)), tile);
            ++tile;
        }
    }
}

}  // namespace g2d
