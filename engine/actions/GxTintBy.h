// Tints its target by signed amounts per channel from its colour at the start, when it has the
// colour-and-opacity interface; a channel pushed past 255 or below 0 wraps.
#pragma once

#include <cstdint>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxTintBy : public GxActionInterval {
public:
    GxTintBy();

    static GxTintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

protected:
    int16_t m_deltaR;
    int16_t m_deltaG;
    int16_t m_deltaB;
    int16_t m_fromR;
    int16_t m_fromG;
    int16_t m_fromB;
};

}  // namespace g2d
