// The folders the program reads and writes, on Linux:
//   resources  the bundle's resource folder: $VY_RESOURCE_DIR, else "resources/" beside the
//              executable (or one or two folders up, for the build tree), else the installed
//              data folder;
//   Documents  $XDG_DATA_HOME/vyrdan-annals (progress files, custom layout, replays);
//   Caches     $XDG_CACHE_HOME/vyrdan-annals;
//   config     $XDG_CONFIG_HOME/vyrdan-annals (the settings file).
// Each XDG folder falls back to its usual place under $HOME and is created on first use.
#pragma once

#include <string>

namespace vy {

// Without a trailing separator.
std::string resourceFolder();
std::string documentsFolder();
std::string cachesFolder();
std::string configFolder();

// Joins a folder and a relative name with exactly one separator.
std::string joinPath(const std::string& folder, const std::string& name);

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& path);

}  // namespace vy
