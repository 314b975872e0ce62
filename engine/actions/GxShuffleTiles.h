// Slides every tile to the place a shuffled order gives it, in whole mesh units. The start
// reseeds the process-wide generator with the seed (unless it is -1), so a seed gives the same
// order on every run.
#pragma once

#include <cstdint>

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

// One tile of the shuffle: where it is now and where it started, in tiles, and how far it goes.
struct Tile {
    GxPoint position;
    GxPoint startPosition;
    GxSize delta;
};

class GxShuffleTiles : public GxTiledGrid3DAction {
public:
    GxShuffleTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr), m_pTiles(nullptr) {}
    ~GxShuffleTiles() override;

    static GxShuffleTiles* create(float duration, const GxSize& gridSize, int seed);
    virtual bool initWithDuration(float duration, const GxSize& gridSize, int seed);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

    // gxShuffleTileOrder.
    void shuffle(uint32_t* array, uint32_t length);
    GxSize getDelta(const GxSize& position);
    void placeTile(const GxPoint& position, Tile* tile);

    const uint32_t* getTilesOrder() const { return m_pTilesOrder; }
    uint32_t getTilesCount() const { return m_nTilesCount; }

protected:
    using GxTiledGrid3DAction::initWithDuration;

    int m_nSeed;
    uint32_t m_nTilesCount;
    uint32_t* m_pTilesOrder;  // owned
    Tile* m_pTiles;           // owned
};

// Shared by the shuffle and turn-off effects: a new array 0 .. count - 1 for a grid of whole
// numbers of tiles (at most 16384), shuffled by gxShuffleTileOrder; null, with a count of 0, for
// any other size.
uint32_t* gxNewTileOrder(const GxSize& gridSize, uint32_t* count);
// Fisher-Yates from the top, one draw of the shared generator per element, the last included.
void gxShuffleTileOrder(uint32_t* array, uint32_t length);

}  // namespace g2d
