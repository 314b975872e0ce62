// Sequel board alternative music: sound commands that start a piece of music play a recorded
// track on mixer channel 0 instead, and the Z80 receives 0 so the emulated music stays silent.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/AudioSystem.h"

namespace {

// Loop flags kept per track and handed to playFilesInChannel as int arguments: ONCE for a file
// heard once, LOOP for one meant to repeat.
enum : uint8_t { ONCE = 0, LOOP = 1 };

struct Track {
    const char* name;
    uint8_t loop;
};
// The music for one sound command. files[0] is passed first and files[1], when named, follows it
// in the same call, as in {"07i", ONCE} then {"07", LOOP}. Handled entries name no files and only
// move the music state.
struct Entry {
    uint8_t command;
    bool intro;     // skipped in intro mode
    bool handled;   // marked handled, plays nothing
    Track files[2];
};

// Each game has its own table, searched linearly by command. A command missing from a table (for
// example 1 in kVyfi) finds no entry, so it reaches the Z80 unchanged unless a handled pair
// matches it.
const Entry kVyfi[] = {
    {2, false, false, {{"02", ONCE}, {nullptr, 0}}},
    {3, true, false, {{"03", ONCE}, {nullptr, 0}}},
    {4, true, false, {{"04", LOOP}, {nullptr, 0}}},
    {5, true, false, {{"05", LOOP}, {nullptr, 0}}},
    {6, true, false, {{"06", LOOP}, {nullptr, 0}}},
    {7, true, false, {{"07i", ONCE}, {"07", LOOP}}},
    {8, true, false, {{"08i", ONCE}, {"08", LOOP}}},
    {9, true, false, {{"09i", ONCE}, {"09", LOOP}}},
    {10, true, false, {{"10i", ONCE}, {"10", LOOP}}},
    {11, true, false, {{"11", LOOP}, {nullptr, 0}}},
    {12, true, false, {{"12", ONCE}, {nullptr, 0}}},
    {13, true, false, {{"13", LOOP}, {nullptr, 0}}},
    {14, true, false, {{"14", LOOP}, {nullptr, 0}}},
};
const Entry kVyfi2[] = {
    {2, true, false, {{"02", LOOP}, {nullptr, 0}}},
    {3, true, false, {{"03", ONCE}, {nullptr, 0}}},
    {5, true, false, {{"05", LOOP}, {nullptr, 0}}},
    {6, true, false, {{"06", LOOP}, {nullptr, 0}}},
    {7, true, false, {{"07", LOOP}, {nullptr, 0}}},
    {8, true, false, {{"08i", ONCE}, {"08", LOOP}}},
    {9, true, false, {{"09", LOOP}, {nullptr, 0}}},
    {10, true, false, {{"10i", ONCE}, {"10", LOOP}}},
    {11, true, false, {{"11", LOOP}, {nullptr, 0}}},
    {12, true, false, {{"12", LOOP}, {nullptr, 0}}},
    {13, true, false, {{"13i", ONCE}, {"13", LOOP}}},
    {14, true, false, {{"14", LOOP}, {nullptr, 0}}},
    {15, true, false, {{"15", ONCE}, {nullptr, 0}}},
    {18, false, false, {{"18", ONCE}, {nullptr, 0}}},
    {19, false, true, {{nullptr, 0}, {nullptr, 0}}},
};
const Entry kVyjet[] = {
    {1, true, false, {{"01", ONCE}, {nullptr, 0}}},
    {2, true, false, {{"02i", ONCE}, {"02", LOOP}}},
    {3, true, false, {{"03i", ONCE}, {"03", LOOP}}},
    {4, true, false, {{"04i", ONCE}, {"04", LOOP}}},
    {5, true, false, {{"05", ONCE}, {nullptr, 0}}},
    {6, true, false, {{"06", ONCE}, {nullptr, 0}}},
    {7, true, false, {{"07", ONCE}, {nullptr, 0}}},
    {8, true, false, {{"08i", ONCE}, {"08", LOOP}}},
    {9, true, false, {{"09", LOOP}, {nullptr, 0}}},
    {10, true, false, {{"10i", ONCE}, {"10", LOOP}}},
    {12, true, false, {{"12", LOOP}, {nullptr, 0}}},
    {13, true, false, {{"13i", ONCE}, {"13", LOOP}}},
    {16, true, false, {{"16", LOOP}, {nullptr, 0}}},
    {17, true, false, {{"17", LOOP}, {nullptr, 0}}},
    {20, false, false, {{"20", ONCE}, {nullptr, 0}}},
    {21, false, true, {{nullptr, 0}, {nullptr, 0}}},
};

// (command, music state) pairs taken as handled without playing.
struct Pair {
    int game;
    // command is the incoming byte; after is the value music_state must already hold for the pair
    // to apply.
    uint8_t command, after;
};
// For example, on VYFI, command 14 arriving while music_state is 12 becomes the new state and
// sends 0, without starting the "14" track.
const Pair kHandledPairs[] = {
    {KORUN_GAME_VYFI, 14, 12},
    {KORUN_GAME_VYFI2, 13, 15},
    {KORUN_GAME_VYJET, 1, 0},
    {KORUN_GAME_VYJET, 8, 7},
};

// The game's table and its length (none for another game).
const Entry* tableOf(int game, size_t* n) {
    *n = 0;
    if (game == KORUN_GAME_VYFI) { *n = sizeof kVyfi / sizeof *kVyfi; return kVyfi; }
    if (game == KORUN_GAME_VYFI2) { *n = sizeof kVyfi2 / sizeof *kVyfi2; return kVyfi2; }
    if (game == KORUN_GAME_VYJET) { *n = sizeof kVyjet / sizeof *kVyjet; return kVyjet; }
    return nullptr;
}

// Returns the first entry whose command is c. For a game without a table, n stays 0, so the null
// table is never indexed.
const Entry* findEntry(int game, uint8_t c) {
    size_t n;
    const Entry* t = tableOf(game, &n);
    for (size_t i = 0; i < n; ++i)
        if (t[i].command == c) return &t[i];
    return nullptr;
}

// The track's file name below the resource folder; empty for a game without tracks.
std::string musicFileName(const char* track, int game) {
    // For VYFI and track "07i" this yields "SFX/vyfi_07i.ogg". An unknown game leaves the name
    // empty, and snprintf cuts anything past 255 characters.
    const char* fmt = game == KORUN_GAME_VYFI    ? "%s/vyfi_%s.%s"
                      : game == KORUN_GAME_VYFI2 ? "%s/vyfi2_%s.%s"
                      : game == KORUN_GAME_VYJET ? "%s/vyjet_%s.%s"
                                                 : nullptr;
    char name[256] = "";
    if (fmt) std::snprintf(name, sizeof name, fmt, "SFX", track, "ogg");
    return name;
}

bool isFile(const std::string& path) {
    struct stat st;
    // An empty path, as given when the resource lookup fails, is rejected before stat is called.
    // Directories and other non-regular files also count as absent.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns whether the command counts as taken. With no audio system it is never taken, so the
// command still goes to the Z80.
bool playEntry(korunspi_board* b, const Entry& e) {
    if (!b->audio) return false;
    std::string p0 = korunspi_music_path(e.files[0].name, b->game);
    // A frame that a rollback runs again started its track the first time: the track plays on,
    // and the command goes as it went then (taken when the track's files are there).
    if (korunspi_host.is_resimulating && korunspi_host.is_resimulating())
        return isFile(p0) && (!e.files[1].name || isFile(korunspi_music_path(e.files[1].name, b->game)));
    if (!e.files[1].name)
        return b->audio->playFilesInChannel(0, p0.c_str(), int(e.files[0].loop), "", 0);
    std::string p1 = korunspi_music_path(e.files[1].name, b->game);
    // Two-file entry: both paths and both loop flags go to channel 0 in one call, files[0] first.
    return b->audio->playFilesInChannel(0, p0.c_str(), int(e.files[0].loop), p1.c_str(), int(e.files[1].loop), "", 0);
}

}  // namespace

// Resolves the relative name through getResourceFilePath and frees the returned buffer. A null
// result, or a game without tracks, gives an empty string, which isFile treats as missing.
std::string korunspi_music_path(const char* track, int game) {
    const std::string name = musicFileName(track, game);
    char* full = getResourceFilePath(name.c_str());
    std::string r = full ? full : "";
    std::free(full);
    return r;
}

// Relative names of every file in the game's table, in table order, with each intro file before
// its loop file. Empty for a game without a table.
std::vector<std::string> korunspi_music_files(int game) {
    std::vector<std::string> files;
    size_t n;
    const Entry* t = tableOf(game, &n);
    for (size_t i = 0; i < n; ++i)
        for (const Track& f : t[i].files)
            if (f.name) files.push_back(musicFileName(f.name, game));
    return files;
}

// Decides for each byte whether the Z80 sees the command or 0. With HD music on, a repeat of the
// current state is swallowed, a handled pair or handled entry only moves the state, and a playable
// entry moves it only when playEntry succeeds. Anything else passes through unchanged.
void korunspi_sound_fifo_write(korunspi_board* b, uint8_t c) {
    korunspi_flags& f = korunspi_flag;
    uint8_t out = c;
    if (f.use_hd_music) {
        bool pair = false;
        for (const Pair& p : kHandledPairs)
            if (p.game == b->game && p.command == c && p.after == f.music_state) pair = true;
        const Entry* e = findEntry(b->game, c);
        // Checked first, so sending the same command twice (say 4 while music_state is 4) never
        // restarts its track.
        if (c == f.music_state) {
            out = 0;
        } else if (pair || (e && e->handled)) {
            f.music_state = c;
            out = 0;
        } else if (e && !(e->intro && korunspi_host.is_intro_mode())) {
            if (playEntry(b, *e)) {
                f.music_state = c;
                out = 0;
            }
        }
    }
    // Applied after the music step and whether or not HD music is on. A swallowed command is
    // already 0 and stays 0.
    if (f.game2_level4 && (out == 0x74 || out == 0x76)) out = 0x80;
    korunspi_fifo_in_push(b, out);
}
