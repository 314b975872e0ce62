/*
 * Keeps one alert function for the process, and showUserAlert calls it directly. The default only
 * logs a warning.
 */
#include "game/services/UserAlert.h"

#include "log/Log.h"

namespace {

void printUserAlert(const std::string& message, const std::string& informative) {
    vy::log::warning("%s: %s", message.c_str(), informative.c_str());
}

UserAlertFunction s_userAlert = printUserAlert;

}  // namespace

// Going back to the printer on null means s_userAlert is never left null.
void setUserAlertFunction(UserAlertFunction function) { s_userAlert = function ? function : printUserAlert; }

void showUserAlert(const std::string& message, const std::string& informative) { s_userAlert(message, informative); }
