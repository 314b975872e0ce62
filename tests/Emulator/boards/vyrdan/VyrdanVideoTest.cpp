// The first board's screen drawn from synthetic video memory and graphics.
#include "Emulator/boards/vyrdan/VyrdanVideoPaths.h"
#include "tests/Emulator/boards/vyrdan/VyrdanFixture.h"

namespace vytest {
namespace {

class VideoTest : public VyrdanBoardTest {
protected:
    void SetUp() override {
        VyrdanBoardTest::SetUp();
        boot();
        // Foreground, text and sprite graphics start transparent; the background is pen 0.
        std::memset(vyrdan_rom[VYRDAN_ROM_GFX1], 15, vyrdan_rom_size[VYRDAN_ROM_GFX1]);
        std::memset(vyrdan_rom[VYRDAN_ROM_GFX3], 15, vyrdan_rom_size[VYRDAN_ROM_GFX3]);
        std::memset(vyrdan_rom[VYRDAN_ROM_GFX4], 15, vyrdan_rom_size[VYRDAN_ROM_GFX4]);
        // Every palette entry gets a distinct colour word (its own index).
        for (int i = 0; i < 2048; i++) vyrdan_sub_write_word(0x03000 + 2 * i, (uint16_t)(i & 0xFFF));
    }
    uint16_t colour(int entry) { return b()->palette_rgb565[entry]; }
    uint16_t at(int line, int column) { return screen[(255 - line) * 224 + column]; }
    // Fills a 16 x 16 graphic of a 1 MB file: pixel (row k, column l) = pen(k, l).
    void tile(int rom, int n, const std::function<int(int, int)>& pen) {
        for (int k = 0; k < 16; k++)
            for (int l = 0; l < 16; l++) vyrdan_rom[rom][n * 256 + k + 16 * l] = (uint8_t)pen(k, l);
    }
    // Fills sprite n: the pixel of column k, line l = pen(k, l).
    void spriteGfx(int n, const std::function<int(int, int)>& pen) {
        for (int k = 0; k < 16; k++)
            for (int l = 0; l < 16; l++) vyrdan_rom[VYRDAN_ROM_GFX4][n * 256 + k * 16 + l] = (uint8_t)pen(k, l);
    }
    void sprite(int entry, uint16_t w0, uint16_t w1, uint16_t w2) {
        uint16_t w[4] = {w0, w1, w2, 0};
        for (int i = 0; i < 4; i++) vyrdan_main_write_word(0x07000 + entry * 8 + i * 2, w[i]);
    }
    void draw() { board->render(screen.data(), 224); }
};

TEST_F(VideoTest, BackgroundTileWordAndScrollMapping) {
    tile(VYRDAN_ROM_GFX2, 0x234, [](int k, int l) { return (k + l) & 15; });
    vyrdan_sub_write_word(0x02000, 0x1234);  // tile word 0: tile 0x234, colour 1
    draw();
    for (int k = 0; k < 16; k++)
        for (int l = 0; l < 16; l++) ASSERT_EQ(b()->bg_bitmap[k * 512 + l], 0x10 + ((k + l) & 15)) << k << "," << l;

    // Frame-buffer index 0 shows bitmap row 255, column 16 when both scrolls are 0.
    tile(VYRDAN_ROM_GFX2, 7, [](int k, int l) { return (k == 15 && l == 0) ? 9 : 1; });
    vyrdan_sub_write_word(0x02000 + 2 * (15 * 32 + 1), 0x2007);  // row 15, column 1: bitmap (255, 16)
    draw();
    EXPECT_EQ(screen[0], colour(0x20 + 9));
    EXPECT_EQ(screen[1], colour(0x20 + 1));
    // The background scrolls: line y, column x reads bitmap ((y + s0) & 511, (x + 16 + s1) & 511).
    vyrdan_main_write_word(0x0D060, 255);
    vyrdan_main_write_word(0x0D062, 512 - 16);
    draw();
    EXPECT_EQ(at(0, 16), colour(0x20 + 9));
}

TEST_F(VideoTest, ForegroundAndTextAreTransparentOnPen15) {
    tile(VYRDAN_ROM_GFX2, 1, [](int, int) { return 3; });
    for (int t = 0; t < 1024; t++) vyrdan_sub_write_word(0x02000 + 2 * t, 0x0001);
    tile(VYRDAN_ROM_GFX3, 2, [](int k, int) { return k < 8 ? 15 : 4; });
    vyrdan_sub_write_word(0x02802, 0x5002);  // foreground tile 2, colour 5, at screen columns 0-15
    // Text word 0xC1A5: character 0x3A5, colour 1; left half transparent.
    for (int k = 0; k < 8; k++)
        for (int l = 0; l < 8; l++) vyrdan_rom[VYRDAN_ROM_GFX1][0x3A5 * 64 + k + 8 * l] = (uint8_t)(l < 4 ? 15 : 6);
    vyrdan_main_write_word(0x0C000 + 2 * 2, 0xC1A5);  // text column 2 = screen columns 0-7
    draw();
    EXPECT_EQ(b()->text_bitmap[0 * 256 + 16 + 4], 768 + 0x10 + 6);
    EXPECT_EQ(b()->text_bitmap[0 * 256 + 16], 0xFFFF);
    EXPECT_EQ(at(0, 0), colour(3));              // text and foreground transparent: background
    EXPECT_EQ(at(0, 4), colour(768 + 0x10 + 6)); // text on top
    EXPECT_EQ(at(10, 0), colour(256 + 0x50 + 4)); // foreground row 10 (k >= 8), screen column 0 = bitmap 16
    EXPECT_EQ(at(3, 0), colour(3));
}

TEST_F(VideoTest, SpritesClipDrawLateAndFlip) {
    spriteGfx(5, [](int k, int l) { return k == 15 && l == 15 ? 15 : (l & 7); });
    const uint16_t bg = colour(0);
    // Entry 0 at x = 8, y = 100, first pass: only columns k = 8..15 show, at screen columns 0-7.
    sprite(0, 0x0308, 5, 0x4064);
    draw();
    EXPECT_EQ(at(100, 0), bg) << "drawn one frame late";
    draw();
    for (int k = 0; k < 8; k++) EXPECT_EQ(at(100, k), colour(512 + 0x30 + 0)) << k;
    EXPECT_EQ(at(105, 3), colour(512 + 0x30 + 5));
    EXPECT_EQ(at(100, 8), bg);

    // y = 0xF0 - 256 = -16: every line is above the screen; bit 8 off: y = 240, lines 240..255.
    sprite(0, 0x0000 | 40, 5, 0x41F0);
    draw();
    draw();
    for (int line = 0; line < 16; line++) EXPECT_EQ(at(line, 24), bg) << line;
    sprite(0, 0x0000 | 40, 5, 0x40F0);
    draw();
    draw();
    EXPECT_EQ(at(240 + 3, 24 + 0), colour(512 + 3));
    EXPECT_EQ(at(255, 24), colour(512 + 7));

    // Line flip (bit 13) reverses l; column flip (bit 14) reverses k.
    sprite(0, 0x2000 | 40, 5, 0x4064);
    draw();
    draw();
    EXPECT_EQ(at(100, 24), colour(512 + 7));  // l = 0 shows line 15: pen 15 & 7
    sprite(0, 0x4000 | 40, 5, 0x4064);
    draw();
    draw();
    EXPECT_EQ(at(115, 24 + 15), colour(512 + 7));  // k = 15 shows column 0, line 15
    EXPECT_EQ(at(115, 24), bg);                    // k = 0 shows column 15, line 15: pen 15

    // Flip screen: x -> 240 - x, y -> 240 - y, both flips inverted.
    sprite(0, 40, 5, 0x4064);
    vyrdan_main_write_byte(0x0B006, 2);
    draw();
    draw();
    EXPECT_EQ(at(140 + 15, 200 + 15 - 16), colour(512 + 0));  // k = 15, l = 15 show pixel (0, 0)
    EXPECT_EQ(at(140, 200 - 16), bg);                         // k = 0, l = 0 show pixel (15, 15): pen 15
}

TEST_F(VideoTest, SpriteOrderAndPasses) {
    spriteGfx(1, [](int, int) { return 1; });
    spriteGfx(2, [](int, int) { return 2; });
    tile(VYRDAN_ROM_GFX3, 1, [](int, int) { return 3; });
    vyrdan_sub_write_word(0x02802, 0x0001);  // foreground tile at screen lines 0-15, columns 0-15
    // Entry 0 and entry 1 overlap: entry 0 is on top.
    sprite(0, 32, 1, 0x8000 | 50);
    sprite(1, 32, 2, 0x8000 | 50);
    // A first-pass sprite under the foreground, a sprite with number 0 and one with no pass bit.
    sprite(2, 16 + 8, 2, 0x4000 | 0);
    sprite(3, 100, 0, 0xC000 | 50);
    sprite(4, 120, 2, 0x0000 | 50);
    draw();
    draw();
    EXPECT_EQ(at(50, 16), colour(512 + 1));
    EXPECT_EQ(at(0, 8), colour(256 + 3));  // foreground over the first pass
    EXPECT_EQ(at(0, 20), colour(512 + 2));
    EXPECT_EQ(at(50, 90), colour(0));
    EXPECT_EQ(at(50, 110), colour(0));
}

TEST_F(VideoTest, UndrawnFrameLeavesScreenAndSpriteBuffer) {
    spriteGfx(1, [](int, int) { return 1; });
    sprite(0, 32, 1, 0x4000 | 50);
    frame(0, 0, false);
    std::fill(screen.begin(), screen.end(), 0xABCD);
    board->render(screen.data(), 224);
    EXPECT_EQ(screen[0], 0xABCD);
    EXPECT_EQ(b()->sprite_buffer[2], 0);
    frame(0, 0, true);
    EXPECT_EQ(b()->sprite_buffer[2], 1);
}

TEST_F(VideoTest, ExtremeWordsStayInsideTheBuffers) {
    // Highest tile, character and sprite numbers, every position and flip: run under the
    // sanitizers, any read or write outside the graphics, palette or frame buffer shows.
    std::vector<uint16_t> guarded(224 * 256 + 2 * 224, 0x5A5A);
    uint32_t seed = 7;
    for (int round = 0; round < 4; round++) {
        for (int i = 0; i < 1024; i++) {
            seed = seed * 1103515245u + 12345u;
            uint16_t w = round == 0 ? 0xFFFF : (uint16_t)(seed >> 8);
            vyrdan_sub_write_word(0x02000 + 2 * i, w);
            vyrdan_sub_write_word(0x02800 + 2 * i, (uint16_t)~w);
            vyrdan_main_write_word(0x0C000 + 2 * i, w);
        }
        for (int e = 0; e < 512; e++) {
            seed = seed * 1103515245u + 12345u;
            uint16_t r = (uint16_t)(seed >> 8);
            sprite(e, round == 0 ? 0xFFFF : r, round == 0 ? 0xFFFF : (uint16_t)(r * 3 + 1), (uint16_t)(0xC000 | (r & 0x1FF)));
        }
        vyrdan_main_write_word(0x0D060, (uint16_t)(seed >> 3));
        vyrdan_main_write_word(0x0D062, (uint16_t)(seed >> 5));
        vyrdan_main_write_byte(0x0B006, (uint8_t)(round & 1) * 2);
        board->render(guarded.data() + 224, 224);
        board->render(guarded.data() + 224, 224);
    }
    for (int i = 0; i < 224; i++) {
        ASSERT_EQ(guarded[i], 0x5A5A) << "row above the frame buffer";
        ASSERT_EQ(guarded[224 * 257 + i], 0x5A5A) << "row below the frame buffer";
    }
}

TEST_F(VideoTest, SpriteBytesAbove15ReadOnPastTheColour) {
    // The graphics hold pens 0-15, but a byte above 15 still indexes 512 + colour x 16 + byte.
    spriteGfx(3, [](int k, int) { return k == 0 ? 0x13 : 1; });
    sprite(0, 0x0200 | 40, 3, 0x4064);  // colour 2, all 16 columns and lines on the screen
    draw();
    draw();
    EXPECT_EQ(at(100, 24), colour(512 + 0x20 + 0x13));
    EXPECT_EQ(at(100, 25), colour(512 + 0x20 + 1));
}

// Every vector level draws what the plain loops draw, on a random scene: all graphics, words and
// palette entries random (bytes above 15 in some graphics), sprites anywhere (clipped at every
// edge, flipped, with the screen flipped too), both scrolls at wrapping offsets.
TEST_F(VideoTest, VectorLevelsDrawLikePlainLoops) {
    struct RestoreLevel {
        ~RestoreLevel() { vyrdan_video_set_vector_level(99); }
    } restore;
    const int top = vyrdan_video_set_vector_level(99);
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (uint16_t)(seed >> 12);
    };
    for (int g = VYRDAN_ROM_GFX1; g <= VYRDAN_ROM_GFX4; g++)
        for (uint32_t i = 0; i < vyrdan_rom_size[g]; i++) {
            uint16_t r = next();
            // One graphic in 64 (of 256 bytes) has bytes above 15.
            vyrdan_rom[g][i] = (uint8_t)(((i >> 8) % 64 == 5) ? r : r % 16);
        }
    for (int i = 0; i < 2048; i++) vyrdan_sub_write_word(0x03000 + 2 * i, next());
    for (int e = 0; e < 512; e++) {
        uint16_t w0 = next(), w2 = next();
        sprite(e, w0, next(), (uint16_t)((w2 & 0xC1FF) | (e % 3 == 0 ? 0x4000 : 0)));
    }
    draw();  // the sprite buffer takes the sprites, and keeps them from here on
    for (int flip = 0; flip < 2; flip++) {
        vyrdan_main_write_byte(0x0B006, (uint8_t)(flip * 2));
        vyrdan_main_write_word(0x0D060, (uint16_t)(100 + 300 * flip));
        vyrdan_main_write_word(0x0D062, (uint16_t)(301 - 7 * flip));
        vyrdan_main_write_word(0x0D064, (uint16_t)(499 + flip));
        vyrdan_main_write_word(0x0D066, (uint16_t)(277 + 200 * flip));
        std::vector<uint16_t> plain, plainBitmaps;
        for (int level = 0; level <= top; level++) {
            ASSERT_EQ(vyrdan_video_set_vector_level(level), level);
            for (int t = 0; t < 1024; t++) {  // new words, the same on every level: all marks set
                uint32_t s = seed + (uint32_t)t * 2654435761u;
                vyrdan_sub_write_word(0x02000 + 2 * t, (uint16_t)(s >> 3));
                vyrdan_sub_write_word(0x02800 + 2 * t, (uint16_t)(s >> 11));
                vyrdan_main_write_word(0x0C000 + 2 * t, (uint16_t)(s >> 17));
            }
            draw();
            std::vector<uint16_t> bitmaps(b()->bg_bitmap, b()->bg_bitmap + 512 * 512);
            bitmaps.insert(bitmaps.end(), b()->fg_bitmap, b()->fg_bitmap + 512 * 512);
            bitmaps.insert(bitmaps.end(), b()->text_bitmap, b()->text_bitmap + 256 * 256);
            if (level == 0) {
                plain = screen;
                plainBitmaps = bitmaps;
                continue;
            }
            EXPECT_TRUE(bitmaps == plainBitmaps) << "level " << level << ", flip " << flip;
            for (int i = 0; i < 224 * 256; i++)
                ASSERT_EQ(screen[i], plain[i]) << "level " << level << ", flip " << flip << ", line " << 255 - i / 224
                                               << ", column " << i % 224;
        }
        seed += 17;
    }
    // Bitmaps as a state stream may bring them (marks clear, so drawn as they are): runs of one
    // palette slice broken by transparent pixels and by any other word.
    std::vector<uint16_t> loaded(512 * 512 * 2 + 256 * 256);
    for (size_t i = 0; i < loaded.size(); i++) {
        uint16_t r = next();
        uint16_t run = (uint16_t)((i / 8 * 2654435761u) >> 20);
        loaded[i] = r % 8 == 0 ? next() : r % 8 == 1 ? 0xFFFF : (uint16_t)((run & 0xFFF0) | (r >> 8 & 15));
    }
    std::vector<uint16_t> plain;
    for (int level = 0; level <= top; level++) {
        vyrdan_video_set_vector_level(level);
        std::copy(loaded.begin(), loaded.begin() + 512 * 512, b()->bg_bitmap);
        std::copy(loaded.begin() + 512 * 512, loaded.begin() + 2 * 512 * 512, b()->fg_bitmap);
        std::copy(loaded.begin() + 2 * 512 * 512, loaded.end(), b()->text_bitmap);
        draw();
        if (level == 0) plain = screen;
        else ASSERT_TRUE(screen == plain) << "level " << level << " on loaded bitmaps";
    }
}

}  // namespace
}  // namespace vytest
