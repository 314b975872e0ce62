/*
 * Keeps each target's actions in a uthash table of entries keyed by the target pointer, and each
 * entry holds the retained target, its action array and a paused flag. update steps every unpaused
 * target's actions in order, stops and removes those that report done, and frees an entry once its
 * array is empty. Removals can come from inside a step, so the entry being walked
 * (m_pCurrentTarget) and the action being stepped are only marked as salvaged, and update frees
 * them once control is back in its loop.
 */
#include "engine/actions/GxActionManager.h"

#include <cstdlib>

#include <uthash.h>

#include "engine/actions/GxAction.h"
#include "engine/base/GxPlainArray.h"
#include "engine/base/GxSet.h"
#include "engine/scene/GxNode.h"

namespace g2d {

// The actions of one target. The table walks its entries in creation order, which is the order
// in which targets' actions are stepped within a frame.
struct GxActionTargetEntry {
    gxArray* actions;
    GxObject* target;  // retained
    // The update loop's position within actions; each removal at or before this position shifts it
    // down by one.
    unsigned int actionIndex;
    GxAction* currentAction;
    // Set when the action being stepped is removed; it then holds an extra reference, which update
    // releases after the step.
    bool currentActionSalvaged;
    bool paused;
    // The uthash handle that links the entry into m_pTargets.
    UT_hash_handle hh;
};

GxActionManager::GxActionManager() : m_pTargets(nullptr), m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false)
{
}

GxActionManager::~GxActionManager()
{
    // Frees every entry and releases every target.
    removeAllActions();
}

// Unlinks and frees the entry, so the entry pointer dangles afterwards; this is why update reads
// hh.next before calling this.
void GxActionManager::removeTargetEntry(GxActionTargetEntry* element)
{
    GxObject* target = element->target;
    gxArrayFree(&element->actions);
    HASH_DEL(m_pTargets, element);
    free(element);
    // Last: the target's destructor may call back into the manager.
    target->release();
}

// Arrays start with 4 slots and double when full, so the fifth action grows the array from 4 to 8
// and the ninth from 8 to 16.
void GxActionManager::ensureActionCapacity(GxActionTargetEntry* element)
{
    if (!element->actions)
        element->actions = gxArrayNew(4);
    else if (element->actions->count == element->actions->capacity)
        gxArrayDoubleCapacity(element->actions);
}

void GxActionManager::removeActionAtIndex(unsigned int index, GxActionTargetEntry* element)
{
    GxAction* action = static_cast<GxAction*>(element->actions->elements[index]);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Removed during its own step: kept until the step returns.
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    gxArrayRemoveObjectAtIndex(element->actions, index, true);
    // Keep the running loop on the action that moved into the freed place. From 0 the index
    // wraps and the loop's increment brings it back to 0.
    if (element->actionIndex >= index)
        element->actionIndex--;
    // An emptied entry is freed at once, unless update is walking it; in that case update frees it
    // after its inner loop.
    if (element->actions->count == 0) {
        if (m_pCurrentTarget == element)
            m_bCurrentTargetSalvaged = true;
        else
            removeTargetEntry(element);
    }
}

void GxActionManager::pauseTarget(GxObject* target)
{
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (element)
        element->paused = true;
}

void GxActionManager::resumeTarget(GxObject* target)
{
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (element)
        element->paused = false;
}

// Only targets that were running are paused and returned, so calling resumeTargets on the result
// leaves targets that were paused beforehand still paused.
GxSet* GxActionManager::pauseAllRunningActions()
{
    GxSet* idsWithActions = GxSet::create();
    for (GxActionTargetEntry* element = m_pTargets; element;
         element = static_cast<GxActionTargetEntry*>(element->hh.next)) {
        if (!element->paused) {
            element->paused = true;
            idsWithActions->addObject(element->target);
        }
    }
    return idsWithActions;
}

void GxActionManager::resumeTargets(GxSet* targets)
{
    for (GxSetIterator it = targets->begin(); it != targets->end(); ++it)
        resumeTarget(*it);
}

// The paused flag applies only when the target gets a new entry; an existing entry keeps its own
// state. The action is started here, before its first step.
void GxActionManager::addAction(GxAction* action, GxNode* target, bool paused)
{
    GxObject* key = target;
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &key, element);
    if (!element) {
        // calloc leaves the action array, the current action and both flags zeroed; the array
        // itself is made by ensureActionCapacity below.
        element = static_cast<GxActionTargetEntry*>(calloc(1, sizeof(GxActionTargetEntry)));
        // Without memory for the entry, the process ends.
        if (!element)
            exit(-1);
        element->paused = paused;
        target->retain();
        element->target = key;
        // The entry is keyed by its target field, the same pointer that HASH_FIND_PTR looks up.
        HASH_ADD_PTR(m_pTargets, target, element);
    }
    ensureActionCapacity(element);
    gxArrayAppendObject(element->actions, action);
    action->startWithTarget(target);
}

void GxActionManager::removeAllActions()
{
    for (GxActionTargetEntry* element = m_pTargets; element;) {
        // The next entry is read first, because removing the entry frees it.
        GxActionTargetEntry* next = static_cast<GxActionTargetEntry*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void GxActionManager::removeAllActionsFromTarget(GxObject* target)
{
    if (!target)
        return;
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element)
        return;
    // If the action being stepped is among those removed, it gets the extra reference that keeps
    // it alive until its step returns.
    if (gxArrayContainsObject(element->actions, element->currentAction) && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    gxArrayRemoveAllObjects(element->actions);
    // While update walks this entry, it is only marked, and update frees it after its loop.
    if (m_pCurrentTarget == element)
        m_bCurrentTargetSalvaged = true;
    else
        removeTargetEntry(element);
}

void GxActionManager::removeAction(GxAction* action)
{
    if (!action)
        return;
    // The lookup uses the original target, which survives stop; this is what lets update remove a
    // finished action after stopping it.
    GxObject* target = action->getOriginalTarget();
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element)
        return;
    const unsigned int i = gxArrayGetIndexOfObject(element->actions, action);
    if (i != GX_INVALID_INDEX)
        removeActionAtIndex(i, element);
}

void GxActionManager::removeActionByTag(int tag, GxObject* target)
{
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element)
        return;
    // The loop breaks after the one removal, so the limit read before the loop never reaches past
    // the shrunk array.
    const unsigned int limit = element->actions->count;
    for (unsigned int i = 0; i < limit; ++i) {
        GxAction* action = static_cast<GxAction*>(element->actions->elements[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            break;
        }
    }
}

// Returns the first action with the tag, without the original-target check that removeActionByTag
// makes.
GxAction* GxActionManager::getActionByTag(int tag, GxObject* target)
{
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element || !element->actions)
        return nullptr;
    for (unsigned int i = 0; i < element->actions->count; ++i) {
        GxAction* action = static_cast<GxAction*>(element->actions->elements[i]);
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

// Counts every action the entry holds, including those of a paused target.
unsigned int GxActionManager::numberOfRunningActionsInTarget(GxObject* target)
{
    GxActionTargetEntry* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (!element || !element->actions)
        return 0;
    return element->actions->count;
}

void GxActionManager::update(float dt)
{
    for (GxActionTargetEntry* element = m_pTargets; element;) {
        // Marking the walked entry makes removals inside the steps defer freeing it instead of
        // freeing it under the loop.
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        if (!element->paused) {
            // The count is re-read at every step: actions added meanwhile run in this pass.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count; element->actionIndex++) {
                element->currentAction = static_cast<GxAction*>(element->actions->elements[element->actionIndex]);
                if (!element->currentAction)
                    continue;
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its step: released without being stopped.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    // currentAction is cleared before removeAction, so the removal takes the plain
                    // path rather than the salvage one.
                    element->currentAction->stop();
                    GxAction* action = element->currentAction;
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }
        // Taken only now: an entry removed by the actions above is no longer linked.
        GxActionTargetEntry* next = static_cast<GxActionTargetEntry*>(element->hh.next);
        // The entry is freed here when a removal during this pass emptied it.
        if (m_bCurrentTargetSalvaged && element->actions->count == 0)
            removeTargetEntry(element);
        element = next;
    }
    // Cleared so that removals outside update free entries at once.
    m_pCurrentTarget = nullptr;
}

}  // namespace g2d
