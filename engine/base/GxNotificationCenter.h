// Process-wide registry of observers: a target's selector is called when a notification of the
// name it observes is posted. The centre retains neither targets nor objects, so a target removes
// its observers before it dies. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"

namespace g2d {

class GxArray;

// Posted when the application comes back to the foreground; texture atlases rebuild their GL
// buffers on it.
constexpr const char kGxEventComeToForeground[] = "event_come_to_foreground";

// A member function of the target's class that takes the posted (or observed) object.
typedef void (GxObject::*NotificationSelector)(GxObject*);

class GxNotificationObserver : public GxObject {
public:
    // The name is copied.
    GxNotificationObserver(GxObject* target, NotificationSelector selector, const char* name, GxObject* object);
    ~GxNotificationObserver() override;

    virtual GxObject* getTarget() { return m_target; }
    virtual NotificationSelector getSelector() { return m_selector; }
    virtual const char* getName() { return m_name; }
    virtual GxObject* getObject() { return m_object; }

    // Calls the target's selector with the given object, or with the observed object when the
    // given one is null; nothing without a target.
    void performSelector(GxObject* object);

private:
    GxObject* m_target;
    NotificationSelector m_selector;
    char* m_name;
    GxObject* m_object;
};

class GxNotificationCenter : public GxObject {
public:
    // Made on first use.
    static GxNotificationCenter* sharedNotificationCenter();
    // Destroys the instance; the next sharedNotificationCenter makes a new, empty one.
    static void purgeNotificationCenter();

    GxNotificationCenter();
    ~GxNotificationCenter() override;

    // Nothing when this target already observes this name, whatever object it listens to. A null
    // object listens to every object.
    void addObserver(GxObject* target, NotificationSelector selector, const char* name, GxObject* object);
    // The first observer of this target and name; nothing when there is none.
    void removeObserver(GxObject* target, const char* name);
    // Answers how many observers of the target were removed.
    int removeAllObservers(GxObject* target);

    // Reaches the observers of the name that listen to this object or to every object; a null
    // object reaches every observer of the name.
    void postNotification(const char* name, GxObject* object);
    void postNotification(const char* name) { postNotification(name, nullptr); }

    void registerScriptObserver(int handler);
    void unregisterScriptObserver();
    int getScriptHandler() const { return m_scriptHandler; }

    GxArray* getObservers() const { return m_observers; }

private:
    GxArray* m_observers;
    int m_scriptHandler;
};

}  // namespace g2d
