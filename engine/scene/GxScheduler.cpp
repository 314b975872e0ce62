/*
 * Runs per-frame updates and interval timers for objects, finding each target's records in two
 * uthash tables keyed by the target pointer. Per-frame targets also sit in three doubly linked
 * lists split by the sign of their priority, which update walks negative, zero, positive, before
 * running each target's timers and then the script handlers. Every table element retains its
 * target until removal. Because callbacks may unschedule while update is walking, removal is
 * deferred through flags (markedForDeletion, the salvaged flags) and finished after the callback
 * returns or at the end of the pass.
 */
#include "engine/scene/GxScheduler.h"

#include <cassert>
#include <cstdlib>

#include <uthash.h>
#include <utlist.h>

#include "engine/base/GxArray.h"
#include "engine/base/GxPlainArray.h"
#include "engine/base/GxScriptSupport.h"
#include "engine/base/GxSet.h"

namespace g2d {

// One per-frame update target in one of the three priority lists. The lists are doubly linked
// with the head's previous link on the tail, so every entry has a previous link.
struct GxSchedulerListEntry {
    GxSchedulerListEntry* prev;
    GxSchedulerListEntry* next;
    GxObject* target;  // retained by the table element
    int priority;
    bool paused;
    bool markedForDeletion;
};

// The hash record of a per-frame target: it stores the list entry and the list that holds it, so
// removal unlinks the entry without searching the three lists.
struct GxSchedulerUpdateElement {
    GxSchedulerListEntry** list;
    GxSchedulerListEntry* entry;
    GxObject* target;  // retained
    UT_hash_handle hh;
};

// The timers of one target. The table walks its entries in creation order, which is the order in
// which targets' timers run within a frame.
struct GxSchedulerTimerEntry {
    gxArray* timers;
    GxObject* target;  // retained
    // Index of the timer the update loop is running; unscheduleSelector shifts it when an earlier
    // timer is removed.
    unsigned int timerIndex;
    GxTimer* currentTimer;
    // Set when the running timer is unscheduled from inside its own callback; the timer was then
    // retained once, and update releases it after the callback returns.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

GxScheduler::GxScheduler()
    : m_fTimeScale(1.0f),
      m_pUpdatesNegList(nullptr),
      m_pUpdates0List(nullptr),
      m_pUpdatesPosList(nullptr),
      m_pHashForUpdates(nullptr),
      m_pHashForTimers(nullptr),
      m_pCurrentTarget(nullptr),
      m_bCurrentTargetSalvaged(false),
      m_bUpdateHashLocked(false),
      m_pScriptHandlerEntries(nullptr)
{
}

GxScheduler::~GxScheduler()
{
    // Unscheduling everything releases every retained target before the script handler array is
    // released.
    unscheduleAll();
    if (m_pScriptHandlerEntries)
        m_pScriptHandlerEntries->release();
}

void GxScheduler::removeTimerEntry(GxSchedulerTimerEntry* element)
{
    GxObject* target = element->target;
    gxArrayFree(&element->timers);
    HASH_DEL(m_pHashForTimers, element);
    free(element);
    // Last: the target's destructor may call back into the scheduler.
    if (target)
        target->release();
}

void GxScheduler::scheduleSelector(ScheduleSelector selector, GxObject* target, float interval, bool paused)
{
    scheduleSelector(selector, target, interval, kGxRepeatForever, 0.0f, paused);
}

void GxScheduler::scheduleSelector(ScheduleSelector selector, GxObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused)
{
    // An existing entry keeps its paused state, so the paused argument only matters for the first
    // registration of a target.
    GxSchedulerTimerEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (!element) {
        element = static_cast<GxSchedulerTimerEntry*>(calloc(1, sizeof(GxSchedulerTimerEntry)));
        // Allocation failure ends the process rather than returning an error.
        if (!element)
            exit(-1);
        element->target = target;
        if (target)
            target->retain();
        HASH_ADD_PTR(m_pHashForTimers, target, element);
        element->paused = paused;
    }

    if (!element->timers) {
        element->timers = gxArrayNew(10);
    } else {
        // A selector already scheduled for this target only gets its new interval; the repeat
        // count and delay passed here are ignored and no second timer is created.
        for (unsigned int i = 0; i < element->timers->count; ++i) {
            GxTimer* timer = static_cast<GxTimer*>(element->timers->elements[i]);
            if (timer->getSelector() == selector) {
                timer->setInterval(interval);
                return;
            }
        }
        gxArrayEnsureExtraCapacity(element->timers, 1);
    }

    GxTimer* timer = new GxTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    gxArrayAppendObject(element->timers, timer);
    timer->release();
}

void GxScheduler::unscheduleSelector(ScheduleSelector selector, GxObject* target)
{
    // A null target or selector does nothing.
    if (!target || !selector)
        return;
    GxSchedulerTimerEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (!element)
        return;

    // Stops at the first match; scheduleSelector never adds a second timer with the same selector,
    // so there is at most one.
    for (unsigned int i = 0; i < element->timers->count; ++i) {
        GxTimer* timer = static_cast<GxTimer*>(element->timers->elements[i]);
        if (timer->getSelector() != selector)
            continue;
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            // Running: kept alive until its update returns.
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        // Example of the index fix below: with timers A B C D and the loop running C at index 2,
        // unscheduling B (index 1) leaves A C D; the index drops to 1, and the loop's increment
        // then moves on to D at 2.
        gxArrayRemoveObjectAtIndex(element->timers, i, true);
        // Keep the running loop on the timer that moved into the freed place. From 0 the index
        // wraps and the loop's increment brings it back to 0.
        if (element->timerIndex >= i)
            element->timerIndex--;
        // The entry goes when its last timer does, except while update is walking this very entry;
        // update frees it after its loop instead.
        if (element->timers->count == 0) {
            if (m_pCurrentTarget == element)
                m_bCurrentTargetSalvaged = true;
            else
                removeTimerEntry(element);
        }
        return;
    }
}

void GxScheduler::insertUpdateEntryByPriority(GxSchedulerListEntry** list, GxObject* target, int priority,
                                              bool paused)
{
    GxSchedulerListEntry* entry = static_cast<GxSchedulerListEntry*>(calloc(1, sizeof(GxSchedulerListEntry)));
    if (!entry)
        exit(-1);
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    entry->markedForDeletion = false;

    // An entry goes before the first entry of strictly greater priority, so equal priorities keep
    // registration order: inserting 3 into 1, 3, 3, 5 places it after both 3s and before 5.
    if (!*list) {
        DL_APPEND(*list, entry);
    } else {
        bool added = false;
        for (GxSchedulerListEntry* element = *list; element; element = element->next) {
            if (priority < element->priority) {
                // At the head DL_PREPEND is used so that the list pointer itself is moved to the
                // new entry.
                if (element == *list)
                    DL_PREPEND(*list, entry);
                else
                    DL_PREPEND_ELEM(*list, element, entry);
                added = true;
                break;
            }
        }
        if (!added)
            DL_APPEND(*list, entry);
    }

    GxSchedulerUpdateElement* hashElement =
        static_cast<GxSchedulerUpdateElement*>(calloc(1, sizeof(GxSchedulerUpdateElement)));
    if (!hashElement)
        exit(-1);
    hashElement->target = target;
    // This reference is dropped in removeUpdateFromHash.
    target->retain();
    hashElement->list = list;
    hashElement->entry = entry;
    HASH_ADD_PTR(m_pHashForUpdates, target, hashElement);
}

void GxScheduler::appendUpdateEntry(GxSchedulerListEntry** list, GxObject* target, bool paused)
{
    // The zero list holds a single priority, so entries are only appended and their priority field
    // stays 0 from calloc.
    GxSchedulerListEntry* entry = static_cast<GxSchedulerListEntry*>(calloc(1, sizeof(GxSchedulerListEntry)));
    if (!entry)
        exit(-1);
    entry->target = target;
    entry->paused = paused;
    entry->markedForDeletion = false;
    DL_APPEND(*list, entry);

    GxSchedulerUpdateElement* hashElement =
        static_cast<GxSchedulerUpdateElement*>(calloc(1, sizeof(GxSchedulerUpdateElement)));
    if (!hashElement)
        exit(-1);
    hashElement->target = target;
    target->retain();
    hashElement->list = list;
    hashElement->entry = entry;
    HASH_ADD_PTR(m_pHashForUpdates, target, hashElement);
}

void GxScheduler::scheduleUpdateForTarget(GxObject* target, int priority, bool paused)
{
    GxSchedulerUpdateElement* hashElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, hashElement);
    if (hashElement) {
        // Revives an entry marked during this update; a second registration never moves it.
        hashElement->entry->markedForDeletion = false;
        return;
    }
    // The sign of the priority chooses the list; only the two signed lists are kept sorted.
    if (priority == 0)
        appendUpdateEntry(&m_pUpdates0List, target, paused);
    else if (priority < 0)
        insertUpdateEntryByPriority(&m_pUpdatesNegList, target, priority, paused);
    else
        insertUpdateEntryByPriority(&m_pUpdatesPosList, target, priority, paused);
}

void GxScheduler::removeUpdateFromHash(GxSchedulerListEntry* entry)
{
    GxSchedulerUpdateElement* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &entry->target, element);
    if (!element)
        return;
    // DL_DELETE relies on the head's previous link pointing at the tail, so every linked entry has
    // one.
    assert((element->entry)->prev != NULL);
    DL_DELETE(*element->list, element->entry);
    free(element->entry);
    GxObject* target = element->target;
    HASH_DEL(m_pHashForUpdates, element);
    free(element);
    // The target is released only after its list entry and hash record are already freed.
    target->release();
}

void GxScheduler::unscheduleUpdateForTarget(const GxObject* target)
{
    if (!target)
        return;
    GxSchedulerUpdateElement* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, element);
    if (!element)
        return;
    // While update is walking the lists the entry is only marked: it is skipped from then on and
    // removed at the end of that pass.
    if (m_bUpdateHashLocked)
        element->entry->markedForDeletion = true;
    else
        removeUpdateFromHash(element->entry);
}

void GxScheduler::unscheduleAllForTarget(GxObject* target)
{
    if (!target)
        return;
    GxSchedulerTimerEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element) {
        // gxArrayContainsObject tells whether the running timer belongs to this entry; only then
        // is it retained, once, so update can release it after its callback.
        if (gxArrayContainsObject(element->timers, element->currentTimer) && !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        gxArrayRemoveAllObjects(element->timers);
        // As in unscheduleSelector, the entry being walked by update is left for update to free.
        if (m_pCurrentTarget == element)
            m_bCurrentTargetSalvaged = true;
        else
            removeTimerEntry(element);
    }
    // The per-frame update goes as well, with the same deferral during a pass.
    unscheduleUpdateForTarget(target);
}

void GxScheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(kGxPrioritySystem);
}

void GxScheduler::unscheduleAllWithMinPriority(int minPriority)
{
    // Timers have no priority: every timer entry goes.
    for (GxSchedulerTimerEntry* element = m_pHashForTimers; element;) {
        // Read before the call, which may free the current element.
        GxSchedulerTimerEntry* next = static_cast<GxSchedulerTimerEntry*>(element->hh.next);
        unscheduleAllForTarget(element->target);
        element = next;
    }

    GxSchedulerListEntry* entry;
    GxSchedulerListEntry* tmp;
    // The per-frame lists are filtered by priority: with a minimum of 0 the negative list is
    // skipped and the zero and positive lists are emptied; with a minimum of 5 only positive
    // entries of 5 or more are removed.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp)
        {
            if (entry->priority >= minPriority)
                unscheduleUpdateForTarget(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp)
        {
            unscheduleUpdateForTarget(entry->target);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp)
    {
        if (entry->priority >= minPriority)
            unscheduleUpdateForTarget(entry->target);
    }

    // Script handlers are removed whatever the minimum priority.
    if (m_pScriptHandlerEntries)
        m_pScriptHandlerEntries->removeAllObjects();
}

unsigned int GxScheduler::scheduleScriptHandler(int handler, float interval, bool paused)
{
    GxSchedulerScriptHandlerEntry* entry = GxSchedulerScriptHandlerEntry::create(handler, interval, paused);
    // The array is created on first use with room for 20 and retained; the destructor releases it.
    if (!m_pScriptHandlerEntries) {
        m_pScriptHandlerEntries = GxArray::createWithCapacity(20);
        m_pScriptHandlerEntries->retain();
    }
    m_pScriptHandlerEntries->addObject(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void GxScheduler::unscheduleScriptHandler(unsigned int entryId)
{
    if (!m_pScriptHandlerEntries)
        return;
    // Only marks the entry; it leaves the array during the next update's script pass. Searching
    // from the end stops at the last entry with the id.
    for (int i = static_cast<int>(m_pScriptHandlerEntries->count()) - 1; i >= 0; i--) {
        GxSchedulerScriptHandlerEntry* entry =
            static_cast<GxSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
        if (static_cast<unsigned int>(entry->getEntryId()) == entryId) {
            entry->markedForDeletion();
            break;
        }
    }
}

void GxScheduler::pauseTarget(GxObject* target)
{
    setTargetPaused(target, true);
}

void GxScheduler::resumeTarget(GxObject* target)
{
    setTargetPaused(target, false);
}

// A target's timers and its per-frame update share the one flag.
void GxScheduler::setTargetPaused(GxObject* target, bool paused)
{
    GxSchedulerTimerEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element)
        element->paused = paused;
    GxSchedulerUpdateElement* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    if (update)
        update->entry->paused = paused;
}

bool GxScheduler::isTargetPaused(GxObject* target)
{
    GxSchedulerTimerEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    // When a target has both kinds of record, the timer entry's flag is the one reported.
    if (element)
        return element->paused;
    GxSchedulerUpdateElement* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    if (update)
        return update->entry->paused;
    return false;
}

GxSet* GxScheduler::pauseAllTargets()
{
    return pauseAllTargetsWithMinPriority(kGxPrioritySystem);
}

GxSet* GxScheduler::pauseAllTargetsWithMinPriority(int minPriority)
{
    // Every timer entry is paused regardless of the minimum; the per-frame lists use the same
    // priority filter as unscheduleAllWithMinPriority. The returned set is what resumeTargets
    // expects.
    GxSet* idsWithSelectors = GxSet::create();
    for (GxSchedulerTimerEntry* element = m_pHashForTimers; element;
         element = static_cast<GxSchedulerTimerEntry*>(element->hh.next)) {
        element->paused = true;
        idsWithSelectors->addObject(element->target);
    }

    GxSchedulerListEntry* entry;
    if (minPriority < 0) {
        DL_FOREACH(m_pUpdatesNegList, entry)
        {
            if (entry->priority >= minPriority) {
                entry->paused = true;
                idsWithSelectors->addObject(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(m_pUpdates0List, entry)
        {
            entry->paused = true;
            idsWithSelectors->addObject(entry->target);
        }
    }
    DL_FOREACH(m_pUpdatesPosList, entry)
    {
        if (entry->priority >= minPriority) {
            entry->paused = true;
            idsWithSelectors->addObject(entry->target);
        }
    }
    return idsWithSelectors;
}

void GxScheduler::resumeTargets(GxSet* targets)
{
    // Each target gets both its timers and its per-frame update resumed.
    for (GxSetIterator it = targets->begin(); it != targets->end(); ++it)
        resumeTarget(*it);
}

void GxScheduler::update(float dt)
{
    // From here until the end of the pass, unscheduleUpdateForTarget only marks entries.
    m_bUpdateHashLocked = true;
    // A time scale of 0.5 turns a dt of 0.016 into 0.008 for every update, timer and script
    // handler this frame.
    if (m_fTimeScale != 1.0f)
        dt *= m_fTimeScale;

    // Per-frame updates. Removals only mark entries here, so the next entry taken first stays valid.
    GxSchedulerListEntry* entry;
    GxSchedulerListEntry* tmp;
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion)
            entry->target->update(dt);
    }

    // Timers, target by target in creation order. The count is re-read at every step, so timers
    // added to the entry meanwhile run in this pass.
    for (GxSchedulerTimerEntry* element = m_pHashForTimers; element;) {
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        // A paused entry runs no timers but is still checked for removal below.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex) {
                element->currentTimer = static_cast<GxTimer*>(element->timers->elements[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Drops the extra reference taken when this timer was unscheduled inside its own
                // callback.
                if (element->currentTimerSalvaged)
                    element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        // Taken only now: an entry removed by the callbacks above is no longer linked.
        GxSchedulerTimerEntry* next = static_cast<GxSchedulerTimerEntry*>(element->hh.next);
        // Frees an entry whose timers were all removed during its callbacks; the removal itself
        // left it to this point.
        if (m_bCurrentTargetSalvaged && element->timers->count == 0)
            removeTimerEntry(element);
        element = next;
    }

    if (m_pScriptHandlerEntries) {
        // Walks backwards so removing the entry at i does not shift those still to be visited;
        // entries marked by unscheduleScriptHandler leave here instead of running.
        for (int i = static_cast<int>(m_pScriptHandlerEntries->count()) - 1; i >= 0; i--) {
            GxSchedulerScriptHandlerEntry* scriptEntry =
                static_cast<GxSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
            if (scriptEntry->isMarkedForDeletion())
                m_pScriptHandlerEntries->removeObjectAtIndex(i);
            else if (!scriptEntry->isPaused())
                scriptEntry->getTimer()->update(dt);
        }
    }

    // Entries unscheduled during the pass leave the lists now.
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp)
    {
        if (entry->markedForDeletion)
            removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp)
    {
        if (entry->markedForDeletion)
            removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp)
    {
        if (entry->markedForDeletion)
            removeUpdateFromHash(entry);
    }

    // Unlocked, so later unscheduling of per-frame updates removes entries at once.
    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
}

}  // namespace g2d
