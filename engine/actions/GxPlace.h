// Puts its target at a point; its reverse places at the same point.
#pragma once

#include "engine/actions/GxActionInstant.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

class GxPlace : public GxActionInstant {
public:
    static GxPlace* create(const GxPoint& position);
    bool initWithPosition(const GxPoint& position);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

    const GxPoint& getPlacePosition() const { return m_tPosition; }

protected:
    GxPoint m_tPosition;
};

}  // namespace g2d
