// The base of every action: started on a target node, stepped once per frame by the action
// manager, asked after each step whether it is done, then stopped. GxFiniteTimeAction adds the
// duration and the reverse of the actions that last.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxNode;

// The tag of an action that has none.
constexpr int kGxActionTagInvalid = -1;

class GxAction : public GxObject {
public:
    GxAction();
    ~GxAction() override;

    // An autoreleased action that does nothing when run.
    static GxAction* create();

    // A new, unstarted action with this one's tag (one reference, not autoreleased). Subclasses
    // pass their own new object down in the zone so that each base fills its part.
    GxObject* copyWithZone(GxZone* zone) override;

    // t is the progress, 0 at the start and 1 at the end. Does nothing here.
    void update(float t) override;
    virtual bool isDone();
    virtual void startWithTarget(GxNode* target);
    // The target becomes null; the original target stays.
    virtual void stop();
    virtual void step(float dt);

    // "<GxAction | Tag = %d>", valid until the autorelease pool drains.
    const char* description();

    GxNode* getTarget() const { return m_pTarget; }
    void setTarget(GxNode* target) { m_pTarget = target; }
    GxNode* getOriginalTarget() const { return m_pOriginalTarget; }
    void setOriginalTarget(GxNode* originalTarget) { m_pOriginalTarget = originalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    // Neither target is retained: the action manager keeps the target alive while it runs.
    GxNode* m_pOriginalTarget;
    GxNode* m_pTarget;
    int m_nTag;
};

class GxFiniteTimeAction : public GxAction {
public:
    GxFiniteTimeAction() : m_fDuration(0.0f) {}

    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action that undoes or mirrors this one, or null (as here).
    virtual GxFiniteTimeAction* reverse();

protected:
    float m_fDuration;
};

}  // namespace g2d
