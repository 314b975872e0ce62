// Moves its target along a cubic Bezier curve given in absolute positions; the relative curve is
// computed from where the node is at each start.
#pragma once

#include "engine/actions/GxBezierBy.h"

namespace g2d {

class GxBezierTo : public GxBezierBy {
public:
    static GxBezierTo* create(float duration, const _gxBezierConfig& config);
    // Stores the absolute curve; the relative one is all zero until the first start.
    bool initWithDuration(float duration, const _gxBezierConfig& config);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;

protected:
    _gxBezierConfig m_sToConfig;
};

}  // namespace g2d
