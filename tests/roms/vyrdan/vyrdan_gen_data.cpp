// Writes the graphics and ADPCM files of the first game's stand-in ROM set into the folder given
// as the only argument. Graphics hold one pen (0-15) per byte, 15 transparent except in the
// background; 16 x 16 tile n is bytes n x 256 + row + 16 x column (8 x 8 characters: n x 64 +
// row + 8 x column); sprites are indexed the other way round, n x 256 + column x 16 + line.
// The board shows screen line y on picture row 255 - y, so the pictures are stored bottom up.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

struct Glyph {
    char c;
    const char* rows[7];
};

// 5 x 7 letters of the title line.
const Glyph kFont[] = {
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'Y', {"X...X", "X...X", ".X.X.", "..X..", "..X..", "..X..", "..X.."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'D', {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
};

std::vector<uint8_t> text_chars() {
    std::vector<uint8_t> gfx(0x20000, 15);
    for (const Glyph& g : kFont) {
        uint8_t* c = gfx.data() + (uint8_t)g.c * 64;
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++)
                if (g.rows[row][col] == 'X') c[(7 - row) + 8 * (col + 1)] = 1;
    }
    return gfx;
}

std::vector<uint8_t> background() {
    std::vector<uint8_t> gfx(0x100000, 0);
    for (int i = 0; i < 256; i++) {
        gfx[1 * 256 + i] = 1;
        gfx[2 * 256 + i] = 2;
    }
    return gfx;
}

std::vector<uint8_t> foreground() {
    std::vector<uint8_t> gfx(0x100000, 15);
    for (int i = 0; i < 256; i++) gfx[3 * 256 + i] = 1;
    return gfx;
}

std::vector<uint8_t> sprites() {
    std::vector<uint8_t> gfx(0x100000, 15);
    // Sprite 1: a ship pointing up, yellow with a red engine.
    for (int k = 0; k < 16; k++) {
        for (int l = 1; l < 15; l++) {
            double half = (l - 1) / 2.0 + 0.5;
            double dx = std::fabs(k - 7.5);
            if (dx > half) continue;
            gfx[1 * 256 + k * 16 + (15 - l)] = (l >= 12 && dx <= 1.5) ? 3 : 2;
        }
    }
    return gfx;
}

// OKI ADPCM: the decoder's step sizes and index changes; each sample is encoded as the nibble
// whose decoded value lands closest to the wanted one.
std::vector<uint8_t> adpcm_rom() {
    int steps[49];
    for (int i = 0; i < 49; i++) steps[i] = (int)std::floor(16.0 * std::pow(11.0 / 10.0, i));
    const int index_change[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    auto diff = [&](int step, int nibble) {
        int d = step / 8;
        if (nibble & 1) d += step / 4;
        if (nibble & 2) d += step / 2;
        if (nibble & 4) d += step;
        return (nibble & 8) ? -d : d;
    };

    // Phrase 1: 1 kHz at the chip's 7,575.76 samples a second, a quarter of a second.
    const int count = 1894;
    std::vector<uint8_t> nibbles;
    int signal = -2, index = 0;
    for (int n = 0; n < count; n++) {
        int want = (int)std::lround(1600.0 * std::sin(2 * M_PI * 1000.0 * n / 7575.76));
        int best = 0, best_err = 1 << 30, best_value = 0;
        for (int nib = 0; nib < 16; nib++) {
            int v = signal + diff(steps[index], nib);
            if (v > 2047) v = 2047;
            if (v < -2048) v = -2048;
            int err = std::abs(v - want);
            if (err < best_err) {
                best_err = err;
                best = nib;
                best_value = v;
            }
        }
        nibbles.push_back((uint8_t)best);
        signal = best_value;
        index += index_change[best & 7];
        if (index < 0) index = 0;
        if (index > 48) index = 48;
    }

    std::vector<uint8_t> rom(0x10000, 0);
    const uint32_t start = 0x400;
    const uint32_t bytes = (uint32_t)(nibbles.size() + 1) / 2;
    const uint32_t end = start + bytes - 1;
    uint8_t* entry = rom.data() + 1 * 8;
    entry[0] = (uint8_t)(start >> 16);
    entry[1] = (uint8_t)(start >> 8);
    entry[2] = (uint8_t)start;
    entry[3] = (uint8_t)(end >> 16);
    entry[4] = (uint8_t)(end >> 8);
    entry[5] = (uint8_t)end;
    for (size_t i = 0; i < nibbles.size(); i++) {
        uint8_t& b = rom[start + i / 2];
        if (i & 1) b |= nibbles[i];
        else b = (uint8_t)(nibbles[i] << 4);
    }
    return rom;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    bool ok = writeFile(dir + "/vyrdan_okim6295.bin", adpcm_rom()) &&
              writeFile(dir + "/vyrdan_gfxdata1.bin", text_chars()) &&
              writeFile(dir + "/vyrdan_gfxdata2.bin", background()) &&
              writeFile(dir + "/vyrdan_gfxdata3.bin", foreground()) && writeFile(dir + "/vyrdan_gfxdata4.bin", sprites());
    if (!ok) {
        std::fprintf(stderr, "cannot write the ROM set into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
