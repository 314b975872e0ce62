/*
 * Jitters each tile of a 3D tiled grid. update rebuilds every tile from its original quad and
 * offsets all four corners by random whole units, so offsets never pile up from frame to frame.
 * gxShakeQuad holds the jitter and is also used by the shattered-tiles effect. Progress t is not
 * used; every frame redraws.
 */
#include "engine/actions/GxShakyTiles3D.h"

#include <cstdlib>

namespace g2d {

void gxShakeQuad(_gxQuad3& q, int range, bool withZ)
{
    // A range of 0 would take a remainder by zero; a negative one would reach past -range .. range.
    // Wide arithmetic, so that twice the largest range does not overflow.
    const long long low = range < 0 ? -static_cast<long long>(range) : range;
    if (low == 0)
        return;
    const long long span = 2 * low;
    // All x offsets are drawn first, then y, then z, so with a fixed seed the result depends on
    // this order of draws.
    _gxVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (_gxVertex3F* v : corners)
        v->x += static_cast<float>(std::rand() % span - low);
    for (_gxVertex3F* v : corners)
        v->y += static_cast<float>(std::rand() % span - low);
    if (withZ)
        for (_gxVertex3F* v : corners)
            v->z += static_cast<float>(std::rand() % span - low);
}

GxShakyTiles3D* GxShakyTiles3D::create(float duration, const GxSize& gridSize, int range, bool shakeZ)
{
    GxShakyTiles3D* action = new GxShakyTiles3D();
    if (!action->initWithDuration(duration, gridSize, range, shakeZ)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxShakyTiles3D::initWithDuration(float duration, const GxSize& gridSize, int range, bool shakeZ)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

GxObject* GxShakyTiles3D::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxShakyTiles3D* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxShakyTiles3D*>(zone->m_pCopyObject);
    } else {
        copy = new GxShakyTiles3D();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    delete newZone;
    return copy;
}

void GxShakyTiles3D::update(float t)
{
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            const GxPoint position(static_cast<float>(i), static_cast<float>(j));
            // Starting from the original tile each frame keeps every corner within range of its
            // rest position.
            _gxQuad3 q = originalTile(position);
            gxShakeQuad(q, m_nRandrange, m_bShakeZ);
            setTile(position, q);
        }
    }
}

}  // namespace g2d
