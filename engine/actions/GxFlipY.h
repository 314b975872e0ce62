// Flips its target sprite on the Y axis to the stored flag; its reverse sets the opposite flag.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxFlipY : public GxActionInstant {
public:
    GxFlipY() : m_bFlipY(false) {}

    static GxFlipY* create(bool flip);
    bool initWithFlip(bool flip);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

    bool getFlipY() const { return m_bFlipY; }

protected:
    bool m_bFlipY;
};

}  // namespace g2d
