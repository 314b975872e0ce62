// Values read from the settings file that no screen could have written (the file edited by hand,
// or damaged) are put back to what the screens allow, as the store does with entries it cannot
// read at all: a volume of 99 would make the emulated sound twenty times the loudest a screen
// sets, and Escape bound to a move would leave no way to pause.
#pragma once

namespace StoredSettings {

// Stores replacement under key and says so in one line naming the file, the key, the value that
// was stored and why it could not stand.
void replaceInteger(const char* key, int stored, int replacement, const char* why);

}  // namespace StoredSettings
