/*
 * Splits the target into a single column of tile rows and moves each row horizontally in
 * proportion to progress. initWithDuration sets the grid to 1 by rows. startWithTarget records the
 * window size in pixels, which update relies on. update rebuilds every row from its original tile,
 * so offsets never build up between frames.
 */
#include "engine/actions/GxSplitRows.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxSplitRows* GxSplitRows::create(float duration, unsigned int rows)
{
    GxSplitRows* action = new GxSplitRows();
    if (!action->initWithDuration(duration, rows)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxSplitRows::initWithDuration(float duration, unsigned int rows)
{
    m_nRows = rows;
    return GxTiledGrid3DAction::initWithDuration(duration, GxSize(1.0f, static_cast<float>(rows)));
}

GxObject* GxSplitRows::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSplitRows* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSplitRows*>(zone->m_pCopyObject);
    } else {
        copy = new GxSplitRows();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_nRows);
    delete newZone;
    return copy;
}

void GxSplitRows::startWithTarget(GxNode* target)
{
    GxTiledGrid3DAction::startWithTarget(target);
    // Pixels: the mesh is laid out in the capture texture's pixels.
    m_winSize = GxDirector::sharedDirector()->getWinSizeInPixels();
}

void GxSplitRows::update(float t)
{
    // Example: with 2 rows, a window width of 800 and t of 0.25, row 0 shifts x by -200 and row 1
    // by +200. At t 1 each row has moved 800.
    for (unsigned int j = 0; j < m_sGridSize.height; ++j) {
        const GxPoint position(0.0f, static_cast<float>(j));
        _gxQuad3 q = originalTile(position);
        const float direction = j % 2 == 1 ? 1.0f : -1.0f;
        const float dx = direction * m_winSize.width * t;
        q.bl.x += dx;
        q.br.x += dx;
        q.tl.x += dx;
        q.tr.x += dx;
        setTile(position, q);
    }
}

}  // namespace g2d
