// board-run: boots the first game's board on a ROM set folder with no window, runs a number of
// frames with held inputs from a small script, and writes chosen frames as PNG files and the
// whole sound as a 16-bit mono 44,100 Hz WAV file. Game events are printed as "event ..." lines.
//
//   board-run <rom folder> --frames N [--script file] [--png F:file ...] [--wav file]
//             [--save-state F:file] [--load-state file]
//
// The ROM folder is either a resource root holding roms/vyrdan/ or the folder of the eight files.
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

#include "Emulator/boards/VyrdanBoard.h"
#include "Emulator/boards/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"

namespace {

class CaptureAudio : public AudioSystem<short> {
public:
    std::vector<short> samples;

protected:
    bool openOutput() override { return true; }
    void closeOutput() override {}
    void frameHook() override { samples.insert(samples.end(), generationBuffer_, generationBuffer_ + samplesPerFrame_); }
    void resumeOutput() override {}
    void pauseOutput() override {}
    void freeChunks() override {}
};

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

bool writeWav(const std::string& path, const std::vector<short>& samples) {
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
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (short s : samples) u16((uint16_t)s);
    return std::fclose(f) == 0;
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
                 "usage: board-run <rom folder> --frames N [--script file] [--png F:file ...] [--wav file]\n"
                 "                 [--save-state F:file] [--load-state file]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string romFolder = argv[1];
    int frames = 0;
    std::string scriptPath, wavPath, loadPath;
    std::map<int, std::string> pngs, saves;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        int f = 0;
        std::string p;
        if (a == "--frames" && more) frames = std::atoi(argv[++i]);
        else if (a == "--script" && more) scriptPath = argv[++i];
        else if (a == "--wav" && more) wavPath = argv[++i];
        else if (a == "--load-state" && more) loadPath = argv[++i];
        else if (a == "--png" && more && parseFramePath(argv[++i], &f, &p)) pngs[f] = p;
        else if (a == "--save-state" && more && parseFramePath(argv[++i], &f, &p)) saves[f] = p;
        else return usage();
    }
    if (frames <= 0) return usage();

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

    // The board finds its files under <resource root>/roms/vyrdan.
    std::string root = romFolder;
    char tempRoot[] = "/tmp/board-run-XXXXXX";
    bool madeRoot = false;
    if (!isFile(romFolder + "/roms/vyrdan/vyrdan_maincpu.bin")) {
        if (!mkdtemp(tempRoot)) return 1;
        madeRoot = true;
        root = tempRoot;
        std::string roms = root + "/roms";
        char real[4096];
        if (mkdir(roms.c_str(), 0755) != 0 || !realpath(romFolder.c_str(), real) ||
            symlink(real, (roms + "/vyrdan").c_str()) != 0) {
            std::fprintf(stderr, "board-run: cannot use %s\n", romFolder.c_str());
            return 1;
        }
    }
    setenv("VY_RESOURCE_DIR", root.c_str(), 1);

    AppConfig::getInstance()->setEdition(7);
    CaptureAudio audio;
    PrintEvents events;
    vyrdan_set_audio_output(&audio);
    Emulator::SetHandler(&events);
    VyrdanEmulator board;
    Emulator::Boot(&board, "vyrdan");
    int status = 0;
    if (!board.isReady()) {
        std::fprintf(stderr, "board-run: the ROM set was refused\n");
        status = 1;
    }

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

    std::vector<uint16_t> screen(224 * 256, 0);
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
        board.render(screen.data(), 224);
        auto png = pngs.find(frame);
        if (png != pngs.end() && !writePng(png->second, screen.data(), 224, 256)) {
            std::fprintf(stderr, "board-run: cannot write %s\n", png->second.c_str());
            status = 1;
        }
        auto save = saves.find(frame);
        if (save != saves.end()) {
            std::vector<unsigned char> state((size_t)vyrdan_state_size() + 4, 0);
            int size = (int)state.size() - 4;
            bool ok = board.saveState(state.data(), &size, 1, nullptr);
            for (int i = 0; i < 4; i++) state[(size_t)size + i] = (uint8_t)((uint32_t)frame >> (8 * i));
            FILE* f = ok ? std::fopen(save->second.c_str(), "wb") : nullptr;
            if (!f || std::fwrite(state.data(), 1, (size_t)size + 4, f) != (size_t)size + 4) status = 1;
            if (f) std::fclose(f);
            if (status) std::fprintf(stderr, "board-run: cannot write %s\n", save->second.c_str());
        }
    }
    if (status == 0 && !wavPath.empty() && !writeWav(wavPath, audio.samples)) {
        std::fprintf(stderr, "board-run: cannot write %s\n", wavPath.c_str());
        status = 1;
    }

    Emulator::Boot(nullptr, "");
    Emulator::RemoveHandler(&events);
    vyrdan_set_audio_output(nullptr);
    if (madeRoot) {
        unlink((root + "/roms/vyrdan").c_str());
        rmdir((root + "/roms").c_str());
        rmdir(root.c_str());
    }
    std::fflush(stdout);
    return status;
}
