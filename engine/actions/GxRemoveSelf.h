// Removes its target from its parent, with or without cleaning up the node's actions and timers.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxRemoveSelf : public GxActionInstant {
public:
    GxRemoveSelf() : m_bIsNeedCleanUp(true) {}

    static GxRemoveSelf* create(bool cleanup);
    bool initWithCleanup(bool cleanup);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    // A new remove-self with the same flag.
    GxFiniteTimeAction* reverse() override;

protected:
    bool m_bIsNeedCleanUp;
};

}  // namespace g2d
