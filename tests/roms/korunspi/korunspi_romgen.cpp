// Writes a stand-in ROM set of the sequels' board: the assembled i386 program (with the Z80
// program placed where it uploads it from), text, background and sprite tiles, the sound ROM,
// the two flash chips and the DS2404 file. Large files are sparse: only used tiles are written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readAll(const char* path) {
    std::vector<unsigned char> d;
    FILE* f = std::fopen(path, "rb");
    if (!f) return d;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    return d;
}

struct Piece {
    size_t offset;
    std::vector<unsigned char> bytes;
};

bool writeSparse(const std::string& path, size_t size, const std::vector<Piece>& pieces) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool ok = true;
    for (const Piece& p : pieces)
        if (p.offset + p.bytes.size() <= size)
            ok = ok && ::pwrite(fd, p.bytes.data(), p.bytes.size(), off_t(p.offset)) == ssize_t(p.bytes.size());
    ::close(fd);
    return ok;
}

// 8x8 glyphs of the letters the sets' names use, as they read on the screen (one row per byte,
// bit 7 leftmost).
struct Glyph {
    char letter;
    unsigned char rows[8];
};
const Glyph kGlyphs[] = {
    {'V', {0x82, 0x82, 0x82, 0x44, 0x44, 0x28, 0x10, 0x00}}, {'Y', {0x82, 0x44, 0x28, 0x10, 0x10, 0x10, 0x10, 0x00}},
    {'F', {0xFE, 0x80, 0x80, 0xFC, 0x80, 0x80, 0x80, 0x00}}, {'I', {0x7C, 0x10, 0x10, 0x10, 0x10, 0x10, 0x7C, 0x00}},
    {'J', {0x0E, 0x04, 0x04, 0x04, 0x84, 0x84, 0x78, 0x00}}, {'E', {0xFE, 0x80, 0x80, 0xFC, 0x80, 0x80, 0xFE, 0x00}},
    {'T', {0xFE, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00}}, {'2', {0x7C, 0x82, 0x02, 0x1C, 0x60, 0x80, 0xFE, 0x00}},
};
// The program writes five name tiles.
const size_t kNameTiles = 5;

const unsigned char* glyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == c) return g.rows;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s set outdir i386.bin z80.bin\n", argv[0]);
        return 1;
    }
    std::string set = argv[1], dir = argv[2];
    std::vector<unsigned char> prog = readAll(argv[3]), z80 = readAll(argv[4]);
    if (prog.size() != 0x10000 || z80.empty() || z80.size() > 0x7000) {
        std::fprintf(stderr, "bad program images\n");
        return 1;
    }
    size_t gfx2 = set == "vyfi" ? 0x800000 : set == "vyfi2" ? 0x1000000 : 0xC00000;
    size_t gfx3 = set == "vyfi" ? 0x1000000 : set == "vyfi2" ? 0x1800000 : 0x2000000;
    std::string base = dir + "/" + set;
    ::mkdir(dir.c_str(), 0755);

    std::memcpy(&prog[0x8000], z80.data(), z80.size());
    prog[0x7FFC] = (unsigned char)(z80.size() & 0xFF);
    prog[0x7FFD] = (unsigned char)(z80.size() >> 8);
    bool ok = writeSparse(base + "_i386.bin", 0x200000, {{0x1F0000, prog}});

    // The monitor stands on its side: a tile's row r is screen column r and its column c screen
    // row 7 - c (the picture's x runs up the screen), so the glyphs are stored turned.
    // Text tiles 1 to 5 hold the set's name in capitals (pen 31 is clear).
    std::vector<unsigned char> text(0x40000, 31);
    if (set.size() > kNameTiles) {
        std::fprintf(stderr, "set name %s is longer than %zu letters\n", set.c_str(), kNameTiles);
        return 1;
    }
    for (size_t g = 0; g < set.size(); ++g) {
        const unsigned char* glyph = glyphOf(char(std::toupper((unsigned char)set[g])));
        if (!glyph) {
            std::fprintf(stderr, "no glyph for '%c' of %s\n", set[g], set.c_str());
            return 1;
        }
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyph[7 - c] & (0x80 >> r)) text[(g + 1) * 64 + r * 8 + c] = 1;
    }
    ok = ok && writeSparse(base + "_gfxdata1.bin", text.size(), {{0, text}});

    std::vector<unsigned char> checker(256), clear(256, 63);
    for (int i = 0; i < 256; ++i) checker[i] = (((i >> 4) / 8) ^ ((i & 15) / 8)) & 1;
    ok = ok && writeSparse(base + "_gfxdata2.bin", gfx2,
                           {{256, checker}, {0x2000 * 256, clear}, {0x4000 * 256, clear}, {0x8000 * 256, clear}});

    // The ship points up the screen: screen row v = 15 - c is 2 * (v / 2) pixels wide, centred,
    // across screen columns r.
    std::vector<unsigned char> ship(256, 63);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            int half = (15 - c) / 2;
            if (r >= 8 - half && r < 8 + half) ship[r * 16 + c] = 1;
        }
    ok = ok && writeSparse(base + "_gfxdata3.bin", gfx3, {{256, ship}});
    ok = ok && writeSparse(base + "_soundrom.bin", 0x280000, {});

    // An 8-bit PCM square wave (64 samples per period) at 0x1000 of flash 0, which the board
    // copies into the chip's sample memory.
    std::vector<unsigned char> pcm(0x1000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i & 32) ? 0x60 : 0xA0;
    ok = ok && writeSparse(base + "_flash0.bin", 0x100000, {{0x1000, pcm}});
    ok = ok && writeSparse(base + "_flash1.bin", 0x100000, {});
    ok = ok && writeSparse(base + "_ds2404.bin", 0, {});
    return ok ? 0 : 1;
}
