// A message the player must read before the game goes on (a board that refused its ROM set). The
// program shows it in a modal dialog, which lives in the shell above this library; until the shell
// sets its function, the message is only printed. Main thread only.
#pragma once

#include <string>

using UserAlertFunction = void (*)(const std::string& message, const std::string& informative);

// Null goes back to printing.
void setUserAlertFunction(UserAlertFunction function);
// Returns once the player has seen the message (at once when it is only printed).
void showUserAlert(const std::string& message, const std::string& informative);
