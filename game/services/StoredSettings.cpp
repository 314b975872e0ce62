/*
 * Puts one settings integer back to an allowed value: the replacement is stored first, then one
 * warning line reports the change.
 */
#include "game/services/StoredSettings.h"

#include "engine/base/GxUserDefault.h"
#include "log/Log.h"
#include "platform/UserDefaults.h"

namespace StoredSettings {

void replaceInteger(const char* key, int stored, int replacement, const char* why) {
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey(key, replacement);
    vy::log::warning("Settings: %s: \"%s\" is %d, %s; set to %d\n", vy::UserDefaults::standard().path().c_str(), key,
                     stored, why, replacement);
}

}  // namespace StoredSettings
