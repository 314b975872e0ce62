/*
 * Holds name-keyed observer entries in one vector under a mutex. Adding and removing entries
 * change the vector under the lock. A post copies the matching callbacks under the lock and then
 * calls them in registration order. Posting a name that nobody observes does nothing.
 */
#include "Tonal/TNNotificationCenter.h"

#include <algorithm>

namespace Tonal {

const char* const kTNN_AudioManagerInitialised = "kTNN_AudioManagerInitialised";
const char* const kTNN_BadAlContext = "kTNN_BadAlContext";
const char* const kTNN_AsynchLoadComplete = "kTNN_AsynchLoadComplete";

TNNotificationCenter& TNNotificationCenter::defaultCenter() {
    // Function-local static, so the centre is created on first use.
    static TNNotificationCenter centre;
    return centre;
}

void TNNotificationCenter::addObserver(const void* observer, const std::string& name,
                                       std::function<void()> callback) {
    // An empty callback is dropped here so that a post never calls an empty function.
    if (!callback) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Duplicates are not checked: registering the same observer and name twice gives two calls for
    // each post.
    entries_.push_back({observer, name, std::move(callback)});
}

void TNNotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops every entry of this observer, whatever its name.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.observer == observer; }),
                   entries_.end());
}

void TNNotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.observer == observer && e.name == name; }),
                   entries_.end());
}

void TNNotificationCenter::postNotification(const std::string& name) {
    // Called outside the lock, so that an observer may register or remove observers.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies of the callbacks are taken, so an observer removed during a post is still called
        // for that post.
        for (const Entry& e : entries_)
            if (e.name == name) calls.push_back(e.callback);
    }
    for (auto& call : calls) call();
}

}  // namespace Tonal
