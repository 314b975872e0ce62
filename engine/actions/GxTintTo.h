// Tints its target from its colour at the start to a colour, when it has the
// colour-and-opacity interface.
#pragma once

#include <cstdint>

#include "engine/actions/GxActionInterval.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxTintTo : public GxActionInterval {
public:
    GxTintTo();

    static GxTintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    _gxColor3B m_to;
    _gxColor3B m_from;
};

}  // namespace g2d
