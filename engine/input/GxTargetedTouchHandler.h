// The handler of a delegate that receives single touches and may claim them. It holds the
// touches it claimed until it sees their end or cancellation; a swallowing handler withholds
// them from the handlers after it.
#pragma once

#include "engine/input/GxTouchHandler.h"

namespace g2d {

class GxSet;

class GxTargetedTouchHandler : public GxTouchHandler {
public:
    GxTargetedTouchHandler();
    ~GxTargetedTouchHandler() override;

    // Autoreleased, or null when init fails.
    static GxTargetedTouchHandler* handlerWithDelegate(GxTouchDelegate* delegate, int priority,
                                                       bool swallowsTouches);
    bool initWithDelegate(GxTouchDelegate* delegate, int priority, bool swallowsTouches);
    // Without a swallow flag: one that does not swallow, so the claimed set always exists.
    bool initWithDelegate(GxTouchDelegate* delegate, int priority) override;

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallowsTouches) { m_bSwallowsTouches = swallowsTouches; }
    // The dispatcher adds, tests and removes touches here directly.
    GxSet* getClaimedTouches() const { return m_pClaimedTouches; }

protected:
    bool m_bSwallowsTouches;
    GxSet* m_pClaimedTouches;
};

}  // namespace g2d
