/*
 * Splits the target into a single row of tile columns and moves each column vertically in
 * proportion to progress. initWithDuration sets the grid to cols by 1. startWithTarget records the
 * window size in pixels, which update relies on. update rebuilds every column from its original
 * tile, so offsets never build up between frames.
 */
#include "engine/actions/GxSplitCols.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxSplitCols* GxSplitCols::create(float duration, unsigned int cols)
{
    GxSplitCols* action = new GxSplitCols();
    if (!action->initWithDuration(duration, cols)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxSplitCols::initWithDuration(float duration, unsigned int cols)
{
    m_nCols = cols;
    return GxTiledGrid3DAction::initWithDuration(duration, GxSize(static_cast<float>(cols), 1.0f));
}

GxObject* GxSplitCols::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSplitCols* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSplitCols*>(zone->m_pCopyObject);
    } else {
        copy = new GxSplitCols();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_nCols);
    delete newZone;
    return copy;
}

void GxSplitCols::startWithTarget(GxNode* target)
{
    GxTiledGrid3DAction::startWithTarget(target);
    // Pixels: the mesh is laid out in the capture texture's pixels.
    m_winSize = GxDirector::sharedDirector()->getWinSizeInPixels();
}

void GxSplitCols::update(float t)
{
    // Example: with 3 columns, a window height of 480 and t of 0.5, columns 0 and 2 get dy -240
    // and column 1 gets +240. At t 1 each column has moved 480.
    for (unsigned int i = 0; i < m_sGridSize.width; ++i) {
        const GxPoint position(static_cast<float>(i), 0.0f);
        _gxQuad3 q = originalTile(position);
        const float direction = i % 2 == 1 ? 1.0f : -1.0f;
        const float dy = direction * m_winSize.height * t;
        q.bl.y += dy;
        q.br.y += dy;
        q.tl.y += dy;
        q.tr.y += dy;
        setTile(position, q);
    }
}

}  // namespace g2d
