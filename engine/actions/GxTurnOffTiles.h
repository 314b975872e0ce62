// Switches the tiles off one by one in a shuffled order, a share t of them at progress t. The
// start reseeds the process-wide generator with the seed (unless it is -1), so a seed switches
// the tiles off in the same order on every run.
#pragma once

#include <cstdint>

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxTurnOffTiles : public GxTiledGrid3DAction {
public:
    GxTurnOffTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr) {}
    ~GxTurnOffTiles() override;

    static GxTurnOffTiles* create(float duration, const GxSize& gridSize);
    static GxTurnOffTiles* create(float duration, const GxSize& gridSize, unsigned int seed);
    virtual bool initWithDuration(float duration, const GxSize& gridSize, unsigned int seed);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

    // gxShuffleTileOrder.
    void shuffle(uint32_t* array, uint32_t length);
    // The reference tile shown, or a tile of twelve zeros (nothing drawn).
    void turnOnTile(const GxPoint& position);
    void turnOffTile(const GxPoint& position);

    const uint32_t* getTilesOrder() const { return m_pTilesOrder; }
    uint32_t getTilesCount() const { return m_nTilesCount; }

protected:
    using GxTiledGrid3DAction::initWithDuration;

    uint32_t m_nSeed;
    uint32_t m_nTilesCount;
    uint32_t* m_pTilesOrder;  // owned
};

}  // namespace g2d
