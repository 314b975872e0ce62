// Full paths of bundle resources, Documents files and ROM sets.
#pragma once

#include <cstdint>
#include <string>

// The resource folder joined with the name; newly allocated with malloc, the caller frees it.
// Safe on any thread. It only joins: the file may not exist.
char* getResourceFilePath(const char* name);
// The same for the user's Documents folder.
char* getDocumentsFilePath(const char* name);

// The eight files of the first game's ROM set, in board order; a missing file gives "".
void getVyrdanRomPaths(std::string paths[8]);

// The ROM set of the sequels' board, chosen by the current game id.
struct SequelRomSet {
    std::string program;
    std::string gfxdata1;
    std::string gfxdata2;
    std::string gfxdata3;
    std::string soundrom;
    std::string flash0;
    std::string flash1;
    std::string ds2404;
    uint32_t programSize = 0;
    uint32_t gfxdata1Size = 0;
    uint32_t gfxdata2Size = 0;
    uint32_t gfxdata3Size = 0;
    uint32_t soundromSize = 0;
    // The set's name ("vyfi", "vyfi2", "vyjet") and the folder its files are looked for in, so
    // that a missing file can be named even though its path is "".
    std::string name;
    std::string folder;
};

// Game ids other than 8, 9 and 10 leave the record untouched.
void getSequelRomSet(SequelRomSet* set);
// The same for a given game id rather than the current one.
void getSequelRomSetOf(int gameId, SequelRomSet* set);

// The bundle lookup: the full path of folder/name inside the resources, or "" when nothing is
// there (a folder or an unreadable file at that path is returned: its reader says why it fails).
std::string findResourceFile(const std::string& folder, const std::string& name);
