// board-run: boots a board on a ROM set folder with no window, runs a number of frames with held
// inputs from a small script, and writes chosen frames as PNG files and the whole sound as a
// 16-bit 44,100 Hz WAV file (mono for the first game, stereo for the sequels). Game events are
// printed as "event ..." lines.
//
//   board-run <rom folder> --frames N [--set name] [--script file] [--png F:file ...] [--presented]
//             [--wav file] [--save-state F:file] [--load-state file]
//
// PNG frames are the board's frame buffer as drawn: 224 x 256 for the first game, 320 x 240 for
// the sequels, whose board stores its picture mirrored for a monitor turned on its side. With
// --presented they are written as the program shows them on screen: the first game's frame as it
// is, the sequels' turned to 240 x 320, frame row r becoming screen column r and frame column c
// screen row c (the game window's texture coordinates for the sequels).
//
// Sets: "vyrdan" (first game's board), "vyfi", "vyfi2", "vyjet" (sequel board). The ROM folder is
// either a resource root holding roms/<set>/ or the folder of the set's files. Without --set the
// set is the one whose files the folder holds, or in a resource root the first present of the
// order above.
// Script lines: "<frame> <player 1 buttons> [<player 2 buttons>]" (numbers in C notation, # starts
// a comment); from that frame on, those buttons are held. Frames count from 1; with --load-state
// they continue from the frame the state was saved after (--save-state F writes it after frame F).
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "tests/support/SilentAudio.h"

namespace {

using vytest::CaptureAudio;

class PrintEvents : public EmulatorHandler {
public:
    const char* getHandlerName() override { return "board-run"; }
    void emuStart() override {}
    void emuEndIntro(bool) override {}
    void emuEndHowToPlay(bool) override {}
    void emuExit() override {}
    void emuGameOver() override { std::printf("event gameover\n"); }
    void emuHighScore(int score, int player) override { std::printf("event highscore %d %d\n", score, player); }
    void emuPause() override {}
    void emuConnect(const char*, int) override {}
    void emuOnMP() override {}
    void emuMPSetupFailed() override {}
    void emuAchievement(int code) override { std::printf("event achievement %d\n", code); }
};

bool isFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writePng(const std::string& path, const uint16_t* pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row((size_t)width * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint16_t p = pixels[y * width + x];
            int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            row[x * 3] = (uint8_t)(r << 3 | r >> 2);
            row[x * 3 + 1] = (uint8_t)(g << 2 | g >> 4);
            row[x * 3 + 2] = (uint8_t)(b << 3 | b >> 2);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writeWav(const std::string& path, const std::vector<short>& samples, int channels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    uint32_t data = (uint32_t)samples.size() * 2;
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32(44100);
    u32(44100 * 2 * (uint32_t)channels);
    u16((uint16_t)(2 * channels));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (short s : samples) u16((uint16_t)s);
    return std::fclose(f) == 0;
}

// The sequels' frame as the window shows it: the rows of the frame run from the left edge of the
// screen to the right, each from the top down.
void presentTurned(const std::vector<uint16_t>& frame, int width, int height, std::vector<uint16_t>& out) {
    out.resize(frame.size());
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) out[(size_t)c * height + r] = frame[(size_t)r * width + c];
}

bool parseFramePath(const char* arg, int* frame, std::string* path) {
    const char* colon = std::strchr(arg, ':');
    if (!colon) return false;
    *frame = std::atoi(arg);
    *path = colon + 1;
    return *frame > 0 && !path->empty();
}

int usage() {
    std::fprintf(stderr,
                 "usage: board-run <rom folder> --frames N [--set name] [--script file] [--png F:file ...]\n"
                 "                 [--presented] [--wav file] [--save-state F:file] [--load-state file]\n"
                 "PNG frames are the board's frame as drawn (first game 224 x 256 upright; sequels 320 x 240,\n"
                 "their picture mirrored for a monitor on its side). --presented writes them as the program\n"
                 "shows them: the first game's as drawn, the sequels' turned to 240 x 320 (frame rows become\n"
                 "screen columns, left to right; frame columns screen rows, top down).\n");
    return 2;
}

const char* const kSets[] = {"vyrdan", "vyfi", "vyfi2", "vyjet"};

// The file every set has, by which a folder is recognised.
std::string firstFile(const std::string& set) { return set + (set == "vyrdan" ? "_maincpu.bin" : "_i386.bin"); }

// The set a folder holds: its own files first, then a resource root's roms/<set>/.
std::string findSet(const std::string& folder, const std::string& wanted, bool* isRoot) {
    for (const char* set : kSets) {
        if (!wanted.empty() && wanted != set) continue;
        if (isFile(folder + "/" + firstFile(set))) return *isRoot = false, set;
    }
    for (const char* set : kSets) {
        if (!wanted.empty() && wanted != set) continue;
        if (isFile(folder + "/roms/" + set + "/" + firstFile(set))) return *isRoot = true, set;
    }
    // Nothing found: let the board refuse the set (it names the missing file).
    *isRoot = false;
    return wanted.empty() ? "vyrdan" : wanted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string romFolder = argv[1];
    int frames = 0;
    bool presented = false;
    std::string scriptPath, wavPath, loadPath, wantedSet;
    std::map<int, std::string> pngs, saves;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        int f = 0;
        std::string p;
        if (a == "--frames" && more) frames = std::atoi(argv[++i]);
        else if (a == "--script" && more) scriptPath = argv[++i];
        else if (a == "--set" && more) wantedSet = argv[++i];
        else if (a == "--presented") presented = true;
        else if (a == "--wav" && more) wavPath = argv[++i];
        else if (a == "--load-state" && more) loadPath = argv[++i];
        else if (a == "--png" && more && parseFramePath(argv[++i], &f, &p)) pngs[f] = p;
        else if (a == "--save-state" && more && parseFramePath(argv[++i], &f, &p)) saves[f] = p;
        else return usage();
    }
    if (frames <= 0) return usage();
    bool known = wantedSet.empty();
    for (const char* set : kSets) known = known || wantedSet == set;
    if (!known) {
        std::fprintf(stderr, "board-run: unknown set %s\n", wantedSet.c_str());
        return 2;
    }

    // Held inputs by frame.
    std::map<int, std::pair<uint32_t, uint32_t>> script;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        if (!in) {
            std::fprintf(stderr, "board-run: cannot read script %s\n", scriptPath.c_str());
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string frame, p1, p2 = "0";
            if (!(words >> frame >> p1)) continue;
            words >> p2;
            script[std::atoi(frame.c_str())] = {(uint32_t)std::strtoul(p1.c_str(), nullptr, 0),
                                                (uint32_t)std::strtoul(p2.c_str(), nullptr, 0)};
        }
    }

    // The board finds its files under <resource root>/roms/<set>.
    bool isRoot = false;
    const std::string set = findSet(romFolder, wantedSet, &isRoot);
    const bool sequel = set != "vyrdan";
    std::string root = romFolder;
    char tempRoot[] = "/tmp/board-run-XXXXXX";
    bool madeRoot = false;
    if (!isRoot) {
        if (!mkdtemp(tempRoot)) return 1;
        madeRoot = true;
        root = tempRoot;
        std::string roms = root + "/roms";
        char real[4096];
        if (mkdir(roms.c_str(), 0755) != 0 || !realpath(romFolder.c_str(), real) ||
            symlink(real, (roms + "/" + set).c_str()) != 0) {
            std::fprintf(stderr, "board-run: cannot use %s\n", romFolder.c_str());
            return 1;
        }
    }
    setenv("VY_RESOURCE_DIR", root.c_str(), 1);

    // The sequel board opens its own output at boot; no sound device is wanted here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AppConfig::getInstance()->setEdition(7);
    CaptureAudio audio;
    PrintEvents events;
    if (!sequel) vyrdan_set_audio_output(&audio);
    Emulator::SetHandler(&events);
    VyrdanEmulator vyrdan;
    KorunSPIEmulator korunspi;
    EmulatorBase& board = sequel ? static_cast<EmulatorBase&>(korunspi) : vyrdan;
    Emulator::Boot(&board, set.c_str());
    int status = 0;
    if (!board.isReady()) {
        std::fprintf(stderr, "board-run: the ROM set was refused\n");
        status = 1;
    } else if (sequel) {
        // The board's own output is swapped for the capture, fed by the same generator.
        korunspi_board* b = korunspi.board();
        ymf271_state* chip = &b->ymf271;
        audio.init(44100, 2, 816, [chip](int count, short* out) { ymf271_update(chip, count, out); });
        b->audio->pause();
        b->audio->close();
        if (b->audio_owned) delete b->audio;
        b->audio = &audio;
        b->audio_owned = 0;
    }
    const int width = board.getWidth(), height = board.getHeight();
    const size_t stateSize = sequel ? korunspi_state_size() : (size_t)vyrdan_state_size();

    int first = 1;
    if (status == 0 && !loadPath.empty()) {
        std::ifstream in(loadPath, std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The state file ends with the frame number it was saved after.
        if (data.size() < 4 || !board.loadState(data.data(), (int)data.size() - 4, 1, nullptr)) {
            std::fprintf(stderr, "board-run: cannot load state %s\n", loadPath.c_str());
            status = 1;
        } else {
            size_t n = data.size() - 4;
            first = 1 + (int)(data[n] | data[n + 1] << 8 | data[n + 2] << 16 | (uint32_t)data[n + 3] << 24);
        }
    }

    std::vector<uint16_t> screen((size_t)width * height, 0), turned;
    uint32_t p1 = 0, p2 = 0;
    for (const auto& s : script) {
        if (s.first >= first) break;
        p1 = s.second.first;
        p2 = s.second.second;
    }
    for (int frame = first; status == 0 && frame <= frames; frame++) {
        auto s = script.find(frame);
        if (s != script.end()) {
            p1 = s->second.first;
            p2 = s->second.second;
        }
        // A game over stops the runner, which pauses the output; keep collecting.
        audio.play();
        board.setPlayerInput(1, p1);
        board.setPlayerInput(2, p2);
        board.runFrame(1, 0, 0);
        board.render(screen.data(), width);
        auto png = pngs.find(frame);
        bool written = true;
        if (png != pngs.end() && presented && sequel) {
            presentTurned(screen, width, height, turned);
            written = writePng(png->second, turned.data(), height, width);
        } else if (png != pngs.end()) {
            written = writePng(png->second, screen.data(), width, height);
        }
        if (!written) {
            std::fprintf(stderr, "board-run: cannot write %s\n", png->second.c_str());
            status = 1;
        }
        auto save = saves.find(frame);
        if (save != saves.end()) {
            std::vector<unsigned char> state(stateSize + 4, 0);
            int size = (int)state.size() - 4;
            bool ok = board.saveState(state.data(), &size, 1, nullptr);
            for (int i = 0; i < 4; i++) state[(size_t)size + i] = (uint8_t)((uint32_t)frame >> (8 * i));
            FILE* f = ok ? std::fopen(save->second.c_str(), "wb") : nullptr;
            if (!f || std::fwrite(state.data(), 1, (size_t)size + 4, f) != (size_t)size + 4) status = 1;
            if (f) std::fclose(f);
            if (status) std::fprintf(stderr, "board-run: cannot write %s\n", save->second.c_str());
        }
    }
    if (status == 0 && !wavPath.empty() && !writeWav(wavPath, audio.samples, audio.channels() > 0 ? audio.channels() : 1)) {
        std::fprintf(stderr, "board-run: cannot write %s\n", wavPath.c_str());
        status = 1;
    }

    Emulator::Boot(nullptr, "");
    Emulator::RemoveHandler(&events);
    if (!sequel) vyrdan_set_audio_output(nullptr);
    if (madeRoot) {
        unlink((root + "/roms/" + set).c_str());
        rmdir((root + "/roms").c_str());
        rmdir(root.c_str());
    }
    std::fflush(stdout);
    return status;
}
