// Fades its target from its opacity at the start to an opacity, when it has the
// colour-and-opacity interface.
#pragma once

#include <cstdint>

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxFadeTo : public GxActionInterval {
public:
    GxFadeTo();

    static GxFadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    uint8_t m_toOpacity;
    uint8_t m_fromOpacity;
};

}  // namespace g2d
