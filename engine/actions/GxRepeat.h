// Runs an action a number of times, restarting it (stop, then start) at each repetition
// boundary. An instant action given the count n runs n - 1 times; given 0 it does not run.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxRepeat : public GxActionInterval {
public:
    GxRepeat();
    ~GxRepeat() override;

    static GxRepeat* create(GxFiniteTimeAction* action, unsigned int times);
    // Retains the action.
    bool initWithAction(GxFiniteTimeAction* action, unsigned int times);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    bool isDone() override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    // A repeat of the inner action's reverse with the count given at creation; null when the
    // inner action has no reverse.
    GxFiniteTimeAction* reverse() override;

    GxFiniteTimeAction* getInnerAction() const { return m_pInnerAction; }

protected:
    // The count given at creation (the stored count is one less for an instant action).
    unsigned int countGiven() const;

    unsigned int m_uTimes;
    unsigned int m_uTotal;
    // The progress at which the current repetition ends.
    float m_fNextDt;
    bool m_bActionInstant;
    GxFiniteTimeAction* m_pInnerAction;
};

}  // namespace g2d
