// Slides the rows out of the window sideways, even rows to the left and odd rows to the right;
// at the end each row has travelled the window's width in pixels.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxSplitRows : public GxTiledGrid3DAction {
public:
    GxSplitRows() : m_nRows(0) {}

    static GxSplitRows* create(float duration, unsigned int rows);
    virtual bool initWithDuration(float duration, unsigned int rows);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    unsigned int m_nRows;
    GxSize m_winSize;
};

}  // namespace g2d
