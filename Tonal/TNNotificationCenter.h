// The audio library's own notification centre: observers registered by name are called, on the
// posting thread, each time a notification of that name is posted. It is separate from the
// engine's centre so that purging the engine never drops the audio library's observers.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Tonal {

// Names of the notifications the library posts (never with an object).
extern const char* const kTNN_AudioManagerInitialised;
extern const char* const kTNN_BadAlContext;
extern const char* const kTNN_AsynchLoadComplete;

class TNNotificationCenter {
public:
    static TNNotificationCenter& defaultCenter();

    // The observer is a key for removal; the same observer may register several names.
    void addObserver(const void* observer, const std::string& name, std::function<void()> callback);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void postNotification(const std::string& name);

private:
    struct Entry {
        const void* observer;
        std::string name;
        std::function<void()> callback;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace Tonal
