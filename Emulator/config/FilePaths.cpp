#include "Emulator/config/FilePaths.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Emulator/config/AppConfig.h"
#include "platform/Folders.h"

namespace {

char* duplicate(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

}  // namespace

char* getResourceFilePath(const char* name) { return duplicate(vy::joinPath(vy::resourceFolder(), name ? name : "")); }

char* getDocumentsFilePath(const char* name) { return duplicate(vy::joinPath(vy::documentsFolder(), name ? name : "")); }

std::string findResourceFile(const std::string& folder, const std::string& name) {
    std::string path = vy::joinPath(vy::joinPath(vy::resourceFolder(), folder), name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return path;
}

void getVyrdanRomPaths(std::string paths[8]) {
    static const char* const files[8] = {
        "vyrdan_maincpu.bin",  "vyrdan_subcpu.bin",    "vyrdan_audiocpu.bin",  "vyrdan_okim6295.bin",
        "vyrdan_gfxdata1.bin", "vyrdan_gfxdata2.bin", "vyrdan_gfxdata3.bin", "vyrdan_gfxdata4.bin"};
    for (int i = 0; i < 8; ++i) paths[i] = findResourceFile("roms/vyrdan", files[i]);
}

void getSequelRomSet(SequelRomSet* set) { getSequelRomSetOf(AppConfig::getInstance()->getGameId(), set); }

void getSequelRomSetOf(int id, SequelRomSet* set) {
    if (!set) return;
    struct Sizes {
        int gameId;
        const char* name;
        uint32_t program, gfxdata1, gfxdata2, gfxdata3, soundrom;
    };
    static const Sizes table[] = {
        {8, "vyfi", 0x200000, 0x40000, 0x800000, 0x1000000, 0x280000},
        {9, "vyfi2", 0x200000, 0x40000, 0x1000000, 0x1800000, 0x280000},
        {10, "vyjet", 0x200000, 0x40000, 0xC00000, 0x2000000, 0x280000},
    };
    for (const Sizes& s : table) {
        if (s.gameId != id) continue;
        std::string folder = std::string("roms/") + s.name;
        auto file = [&](const char* suffix) { return findResourceFile(folder, std::string(s.name) + suffix); };
        set->program = file("_i386.bin");
        set->gfxdata1 = file("_gfxdata1.bin");
        set->gfxdata2 = file("_gfxdata2.bin");
        set->gfxdata3 = file("_gfxdata3.bin");
        set->soundrom = file("_soundrom.bin");
        set->flash0 = file("_flash0.bin");
        set->flash1 = file("_flash1.bin");
        set->ds2404 = file("_ds2404.bin");
        set->programSize = s.program;
        set->gfxdata1Size = s.gfxdata1;
        set->gfxdata2Size = s.gfxdata2;
        set->gfxdata3Size = s.gfxdata3;
        set->soundromSize = s.soundrom;
        set->name = s.name;
        set->folder = vy::joinPath(vy::resourceFolder(), folder);
        return;
    }
}
