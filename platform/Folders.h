// The folders the program reads and writes, on Linux:
//   resources  the bundle's resource folder: $VY_RESOURCE_DIR, else "resources/" beside the
//              executable (or one or two folders up, for the build tree), else the installed
//              data folder;
//   Documents  $XDG_DATA_HOME/vyrdan-annals (progress files, custom layout, replays);
//   Caches     $XDG_CACHE_HOME/vyrdan-annals;
//   config     $XDG_CONFIG_HOME/vyrdan-annals (the settings file).
// Each XDG folder falls back to its usual place in the player's home and is created on first use,
// each missing folder on the way for the player alone (0700); a folder that exists keeps its mode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vy {

// The files the program writes whole (through writeFileAtomically) under names of its own, by
// folder. The start-up clean-up takes away the temporary files of these names only: a user's own
// files beside them are never touched. A file written whole under a new name gets its name here,
// and its writer takes it from here. A save state is written whole under the name its caller
// gives (nothing in the program saves one): its temporary files are not told from a user's and
// stay.
constexpr const char* kSettingsFileName = "settings.xml";  // in configFolder()
// The player's controls layout, in documentsFolder().
constexpr const char* kCustomLayoutFileName = "layout_custom.xml";
// The progress files, in documentsFolder(): the achievements, and each game's high scores and
// unlocked stages by game tag.
constexpr const char* kAchievementsFileName = "achievements";
struct GameProgressFiles {
    const char* highScores;
    const char* unlocks;
};
constexpr GameProgressFiles kGameProgressFiles[4] = {
    {"vyfi_highscores", "vyfi_missionunlock"},
    {"vyfi2_highscores", "vyfi2_missionunlock"},
    {"vyjet_highscores", "vyjet_missionunlock"},
    {"vyrdan_highscores", "vyrdan_missionunlock"},
};
// All of them, in the order a start creates them.
constexpr size_t kProgressFileCount = 9;
extern const char* const kProgressFileNames[kProgressFileCount];

// The files above by folder, as the start-up clean-up takes them.
struct OwnFiles {
    std::string folder;
    std::vector<std::string> names;
    // Of these, the ones whose copy kept aside to make room ("<name>.bad", "<name>.bad.2", ...) is
    // written whole where the file system has no hard links.
    std::vector<std::string> copiedAside;
    // Whether the program writes a file of this name whole in the folder.
    bool writes(const std::string& name) const;
};
std::vector<OwnFiles> filesWrittenWhole();

// Without a trailing separator. An XDG folder is empty when its variable is not an absolute path
// and the player has no home (see homeFolder): no folder shared with other users stands in.
std::string resourceFolder();
std::string documentsFolder();
std::string cachesFolder();
std::string configFolder();
// The player's home: $HOME when set, else the home the password database gives the real user.
// Empty when there is none, the reason in *why (when given) as one line.
std::string homeFolder(std::string* why = nullptr);
// Whether the three folders the program writes are known; when not, *why says so in one line.
bool programFoldersKnown(std::string* why);
// The folders the program writes (settings, Documents, Caches), in the order the instance lock
// takes them.
std::vector<std::string> programFolders();

// Joins a folder and a relative name with exactly one separator.
std::string joinPath(const std::string& folder, const std::string& name);

// mkdir -p, each folder it makes 0700; true when the folder exists afterwards.
bool makeFolders(const std::string& path);

}  // namespace vy
