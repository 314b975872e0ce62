/*
 * Hides a target's tiles one by one as progress rises, in an order built per start.
 * startWithTarget may seed the C random generator and then builds the tile order, which update
 * needs before it runs. update clears the first share of tiles in that order and restores the rest
 * from their original quads. The order array is owned by the action, freed with delete[], and
 * replaced on each start.
 */
#include "engine/actions/GxTurnOffTiles.h"

#include <cstdlib>

#include "engine/actions/GxShuffleTiles.h"

namespace g2d {

GxTurnOffTiles::~GxTurnOffTiles()
{
    delete[] m_pTilesOrder;
}

GxTurnOffTiles* GxTurnOffTiles::create(float duration, const GxSize& gridSize)
{
    // Passes seed 0, which startWithTarget hands to srand.
    return create(duration, gridSize, 0);
}

GxTurnOffTiles* GxTurnOffTiles::create(float duration, const GxSize& gridSize, unsigned int seed)
{
    GxTurnOffTiles* action = new GxTurnOffTiles();
    if (!action->initWithDuration(duration, gridSize, seed)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxTurnOffTiles::initWithDuration(float duration, const GxSize& gridSize, unsigned int seed)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nSeed = seed;
    // Dropping the order here means a copy builds its own order when it is started.
    delete[] m_pTilesOrder;
    m_pTilesOrder = nullptr;
    m_nTilesCount = 0;
    return true;
}

GxObject* GxTurnOffTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxTurnOffTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxTurnOffTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxTurnOffTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    delete newZone;
    return copy;
}

void GxTurnOffTiles::shuffle(uint32_t* array, uint32_t length)
{
    gxShuffleTileOrder(array, length);
}

void GxTurnOffTiles::turnOnTile(const GxPoint& position)
{
    setTile(position, originalTile(position));
}

void GxTurnOffTiles::turnOffTile(const GxPoint& position)
{
    setTile(position, _gxQuad3{});
}

void GxTurnOffTiles::startWithTarget(GxNode* target)
{
    GxTiledGrid3DAction::startWithTarget(target);
    // The all-ones seed skips seeding, so the generator continues from its current state.
    if (m_nSeed != 0xFFFFFFFFu)
        std::srand(m_nSeed);
    delete[] m_pTilesOrder;
    m_pTilesOrder = gxNewTileOrder(m_sGridSize, &m_nTilesCount);
}

void GxTurnOffTiles::update(float t)
{
    // Example: 12 tiles at t 0.5 give l of 6, so the first six tiles in the order are off and the
    // other six are on.
    const uint32_t l = static_cast<uint32_t>(t * static_cast<float>(m_nTilesCount));
    const uint32_t H = static_cast<uint32_t>(m_sGridSize.height);
    for (uint32_t k = 0; k < m_nTilesCount; ++k) {
        const uint32_t v = m_pTilesOrder[k];
        // Indices are column-major, matching the mesh layout: with a height of 3, index 7 is tile
        // (2, 1).
        const GxPoint position(static_cast<float>(static_cast<int>(static_cast<float>(v) / m_sGridSize.height)),
                               static_cast<float>(v % H));
        if (k < l)
            turnOffTile(position);
        else
            turnOnTile(position);
    }
}

}  // namespace g2d
