// Slides the columns out of the window, even columns down and odd columns up; at the end each
// column has travelled the window's height in pixels.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxSplitCols : public GxTiledGrid3DAction {
public:
    GxSplitCols() : m_nCols(0) {}

    static GxSplitCols* create(float duration, unsigned int cols);
    virtual bool initWithDuration(float duration, unsigned int cols);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    unsigned int m_nCols;
    GxSize m_winSize;
};

}  // namespace g2d
