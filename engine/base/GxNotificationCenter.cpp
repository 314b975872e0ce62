/*
 * Process-wide publish/subscribe hub: each observer pairs a target, a member-function selector, a
 * name and an optional filter object, and observers are kept in an array owned by the centre.
 * Posting walks a snapshot of that array and calls each observer whose name matches and whose
 * filter is absent, equal to the posted object, or met by a null posted object; a registered
 * script handler is told afterwards. The shared centre is created on first use and released by
 * purgeNotificationCenter.
 */
#include "engine/base/GxNotificationCenter.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/GxArray.h"
#include "engine/base/GxScriptSupport.h"

namespace g2d {

namespace {

// Owned reference, cleared before it is released in purgeNotificationCenter.
GxNotificationCenter* s_sharedNotificationCenter = nullptr;

// A null name matches nothing, so no comparison ever reads through a null pointer.
bool sameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

GxNotificationObserver::GxNotificationObserver(GxObject* target, NotificationSelector selector, const char* name,
                                               GxObject* object)
    : m_target(target), m_selector(selector), m_name(nullptr), m_object(object) {
    // The name is copied so the observer does not depend on the caller's string; if malloc fails
    // the name stays null and the observer never matches.
    if (name) {
        const size_t length = std::strlen(name);
        m_name = static_cast<char*>(std::malloc(length + 1));
        if (m_name) std::memcpy(m_name, name, length + 1);
    }
}

GxNotificationObserver::~GxNotificationObserver() { std::free(m_name); }

void GxNotificationObserver::performSelector(GxObject* object) {
    if (!m_target || !m_selector) return;
    (m_target->*m_selector)(object ? object : m_object);
}

GxNotificationCenter* GxNotificationCenter::sharedNotificationCenter() {
    if (!s_sharedNotificationCenter) s_sharedNotificationCenter = new GxNotificationCenter();
    return s_sharedNotificationCenter;
}

void GxNotificationCenter::purgeNotificationCenter() {
    GxNotificationCenter* center = s_sharedNotificationCenter;
    // Cleared before the release, so a later sharedNotificationCenter call builds a new centre
    // instead of returning the one being released.
    s_sharedNotificationCenter = nullptr;
    if (center) center->release();
}

GxNotificationCenter::GxNotificationCenter() : m_observers(new GxArray(3)), m_scriptHandler(0) {}

GxNotificationCenter::~GxNotificationCenter() {
    unregisterScriptObserver();
    m_observers->release();
}

void GxNotificationCenter::addObserver(GxObject* target, NotificationSelector selector, const char* name,
                                       GxObject* object) {
    // Null names are refused; a repeated target and name pair is ignored even with another
    // selector or object, so the first registration stays.
    if (!name) return;
    const uint32_t count = m_observers->count();
    for (uint32_t i = 0; i < count; ++i) {
        GxNotificationObserver* observer = static_cast<GxNotificationObserver*>(m_observers->objectAtIndex(i));
        if (observer->getTarget() == target && sameName(observer->getName(), name)) return;
    }
    GxNotificationObserver* observer = new GxNotificationObserver(target, selector, name, object);
    m_observers->addObject(observer);
    observer->release();
}

void GxNotificationCenter::removeObserver(GxObject* target, const char* name) {
    const uint32_t count = m_observers->count();
    for (uint32_t i = 0; i < count; ++i) {
        GxNotificationObserver* observer = static_cast<GxNotificationObserver*>(m_observers->objectAtIndex(i));
        if (sameName(observer->getName(), name) && observer->getTarget() == target) {
            // Only the first match is removed; addObserver keeps target and name pairs unique.
            m_observers->removeObjectAtIndex(i);
            return;
        }
    }
}

int GxNotificationCenter::removeAllObservers(GxObject* target) {
    int removed = 0;
    // Walking backwards keeps the indices of entries not yet visited valid while entries are
    // removed.
    for (uint32_t i = m_observers->count(); i > 0; --i) {
        GxNotificationObserver* observer = static_cast<GxNotificationObserver*>(m_observers->objectAtIndex(i - 1));
        if (observer->getTarget() == target) {
            m_observers->removeObjectAtIndex(i - 1);
            ++removed;
        }
    }
    return removed;
}

void GxNotificationCenter::postNotification(const char* name, GxObject* object) {
    // A called selector may add or remove observers; this posting walks the list as it was, and
    // the copy keeps each observer alive until the posting is over. A selector that purges the
    // centre leaves it alive until then too.
    retain();
    const uint32_t count = m_observers->count();
    GxArray* observers = new GxArray(count);
    observers->addObjectsFromArray(m_observers);
    observers->autorelease();
    for (uint32_t i = 0; i < count; ++i) {
        GxNotificationObserver* observer = static_cast<GxNotificationObserver*>(observers->objectAtIndex(i));
        if (!sameName(observer->getName(), name)) continue;
        // With filter A on the observer, posting B skips it, while posting null calls it with A.
        if (observer->getObject() == object || !observer->getObject() || !object) observer->performSelector(object);
    }
    if (m_scriptHandler) {
        GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->runNotification(this, name);
    }
    release();
}

void GxNotificationCenter::registerScriptObserver(int handler) {
    // Any previous handler is unregistered first, so at most one is held.
    unregisterScriptObserver();
    m_scriptHandler = handler;
}

void GxNotificationCenter::unregisterScriptObserver() {
    // 0 means no handler is registered.
    if (m_scriptHandler) {
        GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->removeScriptHandler(m_scriptHandler);
    }
    m_scriptHandler = 0;
}

}  // namespace g2d
