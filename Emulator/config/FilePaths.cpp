/*
 * Builds full paths by joining the platform's resource or Documents folder with a name. The
 * C-string forms hand back a malloc'd copy. findResourceFile adds a stat check, and the ROM set
 * helpers run it over the names and sizes listed in RomSets.
 */
#include "Emulator/config/FilePaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/RomSets.h"
#include "platform/Folders.h"

namespace {

// Copies the terminating null too; returns null when malloc fails.
char* duplicate(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

}  // namespace

// A null name joins as an empty one, giving the folder itself.
char* getResourceFilePath(const char* name) { return duplicate(vy::joinPath(vy::resourceFolder(), name ? name : "")); }

char* getDocumentsFilePath(const char* name) { return duplicate(vy::joinPath(vy::documentsFolder(), name ? name : "")); }

std::string findResourceFile(const std::string& folder, const std::string& name) {
    std::string path = vy::joinPath(vy::joinPath(vy::resourceFolder(), folder), name);
    // Something that is there but is no readable file (a folder, a file or folder out of reach) is
    // given all the same: its reader then says what is wrong with it instead of calling it missing.
    struct stat st;
    // Only ENOENT and ENOTDIR mean missing; any other stat failure, such as EACCES, still returns
    // the path.
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return "";
    return path;
}

void getVyrdanRomPaths(std::string paths[8]) {
    static_assert(kVyrdanRomFileCount == 8, "the path list holds the first game's eight files");
    // Each of the eight names is looked up in roms/vyrdan, and a missing file leaves "" in its
    // slot.
    for (int i = 0; i < kVyrdanRomFileCount; ++i) paths[i] = findResourceFile(kVyrdanRomFolder, kVyrdanRomFiles[i]);
}

void getSequelRomSet(SequelRomSet* set) { getSequelRomSetOf(AppConfig::getInstance()->getGameId(), set); }

// An unknown id or a null set returns before anything is written. For id 9 the folder is
// "roms/vyfi2" and the program file is "vyfi2_i386.bin". The flash and DS2404 files get only
// paths, no sizes.
void getSequelRomSetOf(int id, SequelRomSet* set) {
    const SequelRomSetInfo* s = sequelRomSetOf(id);
    if (!set || !s) return;
    std::string folder = std::string("roms/") + s->name;
    auto file = [&](SequelRomFile f) { return findResourceFile(folder, std::string(s->name) + kSequelRomSuffixes[f]); };
    set->program = file(kSequelProgramFile);
    set->gfxdata1 = file(kSequelGfxdata1File);
    set->gfxdata2 = file(kSequelGfxdata2File);
    set->gfxdata3 = file(kSequelGfxdata3File);
    set->soundrom = file(kSequelSoundromFile);
    set->flash0 = file(kSequelFlash0File);
    set->flash1 = file(kSequelFlash1File);
    set->ds2404 = file(kSequelDs2404File);
    set->programSize = s->program;
    set->gfxdata1Size = s->gfxdata1;
    set->gfxdata2Size = s->gfxdata2;
    set->gfxdata3Size = s->gfxdata3;
    set->soundromSize = s->soundrom;
    set->name = s->name;
    set->folder = vy::joinPath(vy::resourceFolder(), folder);
}
