// Runs every action of every node: starts an action when it is added, steps the running ones once
// per frame (the scheduler calls its update first, at the lowest priority), and stops and
// releases each one once it is done. Actions may add or remove any action, their own included,
// from inside their step: the running target and action are kept until the walk leaves them.
// Main thread only.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxAction;
class GxNode;
class GxSet;
struct GxActionTargetEntry;

class GxActionManager : public GxObject {
public:
    GxActionManager();
    // Releases every action without stopping it.
    ~GxActionManager() override;

    // Starts the action on the target. The paused flag counts only when the target has no
    // actions yet. The action and the target must not be null and the action not held already.
    void addAction(GxAction* action, GxNode* target, bool paused);
    void removeAllActions();
    // Removals release the actions without stopping them.
    void removeAllActionsFromTarget(GxObject* target);
    // Found through the action's original target.
    void removeAction(GxAction* action);
    // Only the first action of the target with that tag.
    void removeActionByTag(int tag, GxObject* target);
    GxAction* getActionByTag(int tag, GxObject* target);
    // Paused actions included; 0 for a target without actions.
    unsigned int numberOfRunningActionsInTarget(GxObject* target);

    // A target without actions is not affected.
    void pauseTarget(GxObject* target);
    void resumeTarget(GxObject* target);
    // Pauses every running target and returns exactly those (autoreleased).
    GxSet* pauseAllRunningActions();
    void resumeTargets(GxSet* targets);

    void update(float dt) override;

protected:
    void removeActionAtIndex(unsigned int index, GxActionTargetEntry* element);
    void removeTargetEntry(GxActionTargetEntry* element);
    void ensureActionCapacity(GxActionTargetEntry* element);

    GxActionTargetEntry* m_pTargets;
    GxActionTargetEntry* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
};

}  // namespace g2d
