// Writes the stand-in resources that the program asks for and that are simpler to make than to
// keep as binaries: the sequels' alternative music tracks (short Ogg Vorbis tones, one pitch per
// track, so that a listener can tell them apart), the touch controls' picture that the controls
// layouts name, the front end's pictures (StandinPictures.h), the colour pickers' sprite sheet,
// the menu sounds and the menu font (a copy of the free font file given). A user's own files in
// resources/ replace them (the build copies the resource folder over them).
//
// standin_resources <resource folder> <menu font file> [picture scale]
// The picture scale (1 or 2, default 1) is the pixels a picture point has: the program runs at
// content scale 2, where a picture covers half its pixel size in points, the scene tests at 1.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "tests/tools/standin-resources/StandinWriters.h"

namespace {

// One second of stereo at 44100 Hz: a soft tone of a whole number of cycles with a tremolo of
// whole cycles too, so that a looping track loops without a click.
bool writeTrack(const std::string& path, int hertz) {
    const int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "standin_resources: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.1;  // small files: the tones need little
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    std::vector<float> samples(size_t(rate) * 2);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < rate; i++) {
        const double t = double(i) / rate;
        const double level = 0.12 * (0.75 + 0.25 * std::cos(2 * pi * 2 * t));
        samples[size_t(i) * 2] = float(level * std::sin(2 * pi * hertz * t));
        samples[size_t(i) * 2 + 1] = float(level * std::sin(2 * pi * (hertz * 3 / 2) * t));
    }
    const bool ok = sf_writef_float(f, samples.data(), rate) == rate;
    return sf_close(f) == 0 && ok;
}

// The controls' picture: a row of 64 x 64 cells, one per button, each drawn released in the
// top row and pressed in the bottom row (the layouts' source rectangles).
bool writeControls(const std::string& path) {
    const int cells = 8, size = 64, width = cells * size, height = 2 * size;
    static const unsigned char kColours[cells][3] = {{200, 200, 200}, {230, 70, 70},  {70, 200, 90},  {80, 120, 240},
                                                     {240, 200, 60},  {200, 90, 220}, {60, 210, 220}, {240, 140, 50}};
    std::vector<unsigned char> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int cell = x / size;
            const bool pressed = y >= size;
            const double dx = x % size - 31.5, dy = y % size - 31.5, r = std::sqrt(dx * dx + dy * dy);
            unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
            // A ring when released, a filled disc when pressed.
            const bool inside = pressed ? r <= 28 : (r <= 28 && r >= 22);
            if (!inside) continue;
            for (int c = 0; c < 3; c++) p[c] = kColours[cell][c];
            p[3] = pressed ? 220 : 160;
        }
    return standin::writePng(path, width, height, rgba);
}

bool copyFile(const std::string& from, const std::string& to) {
    const std::vector<uint8_t> bytes = [&] {
        std::vector<uint8_t> out;
        if (FILE* f = std::fopen(from.c_str(), "rb")) {
            uint8_t buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                out.insert(out.end(), buffer, buffer + n);
            std::fclose(f);
        }
        return out;
    }();
    if (bytes.empty()) {
        std::fprintf(stderr, "standin_resources: cannot read %s\n", from.c_str());
        return false;
    }
    return standin::writeText(to, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
    if ((argc != 3 && argc != 4) || scale < 1 || scale > 2) {
        std::fprintf(stderr, "usage: standin_resources <resource folder> <menu font file> [1|2]\n");
        return 2;
    }
    const std::string root = argv[1];
    if (!standin::makeFolders(root + "/SFX") || !standin::makeFolders(root + "/images") ||
        !standin::makeFolders(root + "/fonts"))
        return 1;
    int pitch = 0;
    for (int game : {KORUN_GAME_VYFI, KORUN_GAME_VYFI2, KORUN_GAME_VYJET})
        for (const std::string& name : korunspi_music_files(game))
            if (!writeTrack(root + "/" + name, 220 + 20 * pitch++)) return 1;
    const bool ok = writeControls(root + "/images/controls.png") && standin::writeFrontEndPictures(root, scale) &&
                    standin::writeColourPickerSheet(root) && standin::writeMenuSounds(root) &&
                    copyFile(argv[2], root + "/fonts/Electrofied.ttf");
    return ok ? 0 : 1;
}
