// The scheduler: once per drawn frame it calls the per-frame update of every registered target,
// by priority, then the timers of every target, then the script-handler timers. Targets are kept
// alive while they have an update or timers. Removals asked for during the pass are carried out
// at safe points, so callbacks may schedule and unschedule anything, their own timer included.
// Main thread only.
#pragma once

#include <climits>

#include "engine/base/GxObject.h"
#include "engine/base/GxTimer.h"

namespace g2d {

class GxArray;
class GxSet;

struct GxSchedulerListEntry;
struct GxSchedulerUpdateElement;
struct GxSchedulerTimerEntry;

// Lower priorities run earlier; the action manager uses the lowest.
constexpr int kGxPrioritySystem = INT_MIN;

class GxScheduler : public GxObject {
public:
    GxScheduler();
    ~GxScheduler() override;

    // Factor applied to every delta (1 by default).
    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float timeScale) { m_fTimeScale = timeScale; }

    // A selector the target already has only takes the new interval. The paused flag counts only
    // when the target gets its first timer.
    void scheduleSelector(ScheduleSelector selector, GxObject* target, float interval, unsigned int repeat,
                          float delay, bool paused);
    // Repeats forever, no delay.
    void scheduleSelector(ScheduleSelector selector, GxObject* target, float interval, bool paused);
    // A target already registered keeps its priority and place (an entry marked for removal
    // during this update is kept).
    void scheduleUpdateForTarget(GxObject* target, int priority, bool paused);

    void unscheduleSelector(ScheduleSelector selector, GxObject* target);
    void unscheduleUpdateForTarget(const GxObject* target);
    // Timers and the per-frame update of the target.
    void unscheduleAllForTarget(GxObject* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    // Returns the new entry's id.
    unsigned int scheduleScriptHandler(int handler, float interval, bool paused);
    void unscheduleScriptHandler(unsigned int entryId);

    void pauseTarget(GxObject* target);
    void resumeTarget(GxObject* target);
    // The timer entry's flag when the target has timers, else the update entry's, else false.
    bool isTargetPaused(GxObject* target);
    // Pause and return (autoreleased) every target with timers and every update target at or above
    // the priority; resumeTargets undoes it.
    GxSet* pauseAllTargets();
    GxSet* pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(GxSet* targets);

    void update(float dt) override;

protected:
    void removeTimerEntry(GxSchedulerTimerEntry* element);
    void removeUpdateFromHash(GxSchedulerListEntry* entry);
    void insertUpdateEntryByPriority(GxSchedulerListEntry** list, GxObject* target, int priority, bool paused);
    void appendUpdateEntry(GxSchedulerListEntry** list, GxObject* target, bool paused);
    void setTargetPaused(GxObject* target, bool paused);

    float m_fTimeScale;
    GxSchedulerListEntry* m_pUpdatesNegList;
    GxSchedulerListEntry* m_pUpdates0List;
    GxSchedulerListEntry* m_pUpdatesPosList;
    GxSchedulerUpdateElement* m_pHashForUpdates;
    GxSchedulerTimerEntry* m_pHashForTimers;
    GxSchedulerTimerEntry* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;
    GxArray* m_pScriptHandlerEntries;
};

}  // namespace g2d
