// Moves its target along a cubic Bezier curve given relative to its start position, relative to
// wherever the node is moved meanwhile.
#pragma once

#include "engine/actions/GxActionInterval.h"
#include "engine/base/GxGeometry.h"

namespace g2d {

// End position, then the two control points.
struct _gxBezierConfig {
    GxPoint endPosition;
    GxPoint controlPoint_1;
    GxPoint controlPoint_2;
};

// (1 - t)^3 a + 3 t (1 - t)^2 b + 3 t^2 (1 - t) c + t^3 d.
float cubicBezierValue(float a, float b, float c, float d, float t);

class GxBezierBy : public GxActionInterval {
public:
    static GxBezierBy* create(float duration, const _gxBezierConfig& config);
    bool initWithDuration(float duration, const _gxBezierConfig& config);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

protected:
    _gxBezierConfig m_sConfig;
    GxPoint m_startPosition;
    GxPoint m_previousPosition;
};

}  // namespace g2d
