// Flips its target sprite on the X axis to the stored flag; its reverse sets the opposite flag.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxFlipX : public GxActionInstant {
public:
    GxFlipX() : m_bFlipX(false) {}

    static GxFlipX* create(bool flip);
    bool initWithFlip(bool flip);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

    bool getFlipX() const { return m_bFlipX; }

protected:
    bool m_bFlipX;
};

}  // namespace g2d
