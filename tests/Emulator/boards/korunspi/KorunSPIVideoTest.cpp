// Video on synthetic memory: DMA copies, palette conversion, layer caches and the renderer.
#include "KorunSPIFixture.h"

#include <algorithm>
#include <vector>

using namespace korunspi_test;

namespace {

class KorunSPIVideo : public KorunSPITest {
protected:
    void SetUp() override {
        KorunSPITest::SetUp();
        b = makeBoard(KORUN_GAME_VYFI2);
        frame.assign(320 * 240, 0x1234);
    }
    // Sprite tile t filled with pen p (pen 63 transparent).
    void fillSpriteTile(uint32_t t, uint8_t p) {
        for (int i = 0; i < 256; ++i) korunspi_rom.spr_gfx[t * 256 + i] = p;
    }
    void setSprite(int i, uint32_t w0, uint32_t w1) {
        uint8_t* s = b->sprite_ram + 8 * i;
        for (int k = 0; k < 4; ++k) {
            s[k] = uint8_t(w0 >> (8 * k));
            s[4 + k] = uint8_t(w1 >> (8 * k));
        }
    }
    static uint32_t spriteW0(uint32_t tile, int colour, int list = 0, int w = 1, int h = 1, bool fx = false) {
        return tile << 16 | uint32_t(colour) | uint32_t(list) << 6 | uint32_t(w - 1) << 8 | uint32_t(h - 1) << 12 |
               (fx ? 0x800u : 0u);
    }
    static uint32_t spriteW1(int x, int y) { return (uint32_t(x) & 0x3FF) | (uint32_t(y) & 0x1FF) << 16; }
    uint16_t& at(int x, int y) { return frame[size_t(y) * 320 + x]; }
    void render(bool skip = false) { korunspi_render(b.get(), frame.data(), 320, skip); }

    BoardPtr b;
    std::vector<uint16_t> frame;
};

TEST_F(KorunSPIVideo, PaletteDmaConvertsColoursAndKeepsTranslucency) {
    korunspi_set_ram32(b.get(), 0x10000, 0x001F);
    korunspi_set_ram32(b.get(), 0x10004, 0x7C00 << 16 | 0x03E0);
    b->dma_source = 0x10000;
    b->dma_length = 1;  // (2 * 1 + 2) / 4 = one word
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[0], 0xF800u);
    EXPECT_EQ(b->palette[1], 0u);
    EXPECT_EQ(b->palette[2], 0u);
    b->dma_length = 3;
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[2], 0x07C0u);  // green lands in bits 6-10
    EXPECT_EQ(b->palette[3], 0x001Fu);

    // Translucent entries keep their flag through a conversion.
    ASSERT_EQ(b->palette[1840] & 0x10000, 0x10000u);
    ASSERT_EQ(b->palette[1839] & 0x10000, 0u);
    korunspi_set_ram32(b.get(), 0x10000 + 4 * 920, 0x001F);
    b->dma_length = 2 * 921;
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[1840], 0x1F800u);

    // A length of 0 (2 * 0 + 2 < 4) copies nothing; a huge one stops at palette RAM's end.
    b->dma_length = 0;
    korunspi_set_ram32(b.get(), 0x10000, 0x7FFF);
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[0], 0xF800u);
    b->dma_length = 0x7FFFFFFF;  // 2L + 2 wraps to 0: nothing
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[0], 0xF800u);
    b->dma_length = 0x40000000;
    b->dma_source = 0x3F000;  // runs off the end of main RAM as well
    korunspi_palette_dma(b.get());
    EXPECT_EQ(b->palette[0], 0u);
}

TEST_F(KorunSPIVideo, SpritesTileZeroNeverDrawnAndColumnsMirrored) {
    fillSpriteTile(1, 5);
    b->palette[7 * 64 + 5] = 0xABCD;
    b->layer_enable = 1;  // black back layer
    setSprite(0, spriteW0(0, 7) | 0xFFFF, spriteW1(50, 50));  // tile 0: skipped whatever else is set
    setSprite(1, spriteW0(1, 7), spriteW1(0, 10));
    render();
    EXPECT_EQ(at(319, 10), 0xABCD);
    EXPECT_EQ(at(304, 25), 0xABCD);
    EXPECT_EQ(at(303, 10), 0);
    EXPECT_EQ(at(319 - 50, 50), 0);
    EXPECT_EQ(at(0, 0), 0);

    // Bit 4 of the layer enable removes every sprite.
    b->layer_enable = 0x11;
    render();
    EXPECT_EQ(at(319, 10), 0);
}

TEST_F(KorunSPIVideo, SpriteWrapsFromTheRightEdgeAndFlipsItsPixels) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) korunspi_rom.spr_gfx[2 * 256 + r * 16 + c] = c < 4 ? 1 : 63;
    b->palette[3 * 64 + 1] = 0x1111;
    b->layer_enable = 1;
    setSprite(0, spriteW0(2, 3), spriteW1(500, 0));
    render();
    // Drawn again at x = -12: picture columns 0-3 hold its pixels 12-15, which are transparent.
    EXPECT_EQ(at(319, 0), 0);
    b->layer_enable = 0x11;
    render();
    b->layer_enable = 1;
    setSprite(0, spriteW0(2, 3, 0, 1, 1, true), spriteW1(500, 0));  // flipped: pixels 0-3 on the right
    render();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(319 - x, 0), 0x1111) << x;
    EXPECT_EQ(at(315, 0), 0);
}

// A sprite partly above the top edge (and one partly below the bottom), on the gather path and on
// the plain loops: only its visible rows are drawn, and no pointer is formed for the rows that lie
// outside the frame (the sanitizer run checks the latter).
TEST_F(KorunSPIVideo, SpritesPartlyAboveOrBelowTheScreenDrawTheirVisibleRows) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) korunspi_rom.spr_gfx[3 * 256 + r * 16 + c] = uint8_t(1 + r);
    for (int p = 1; p <= 16; ++p) b->palette[5 * 64 + p] = uint32_t(0x100 + p);
    b->layer_enable = 1;
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "gather path" : "plain loops");
        korunspi_video_set_avx2(avx2);
        setSprite(0, spriteW0(3, 5), spriteW1(100, -5));   // rows 5-15 on lines 0-10
        setSprite(1, spriteW0(3, 5), spriteW1(200, 230));  // rows 0-9 on lines 230-239
        frame.assign(320 * 240, 0x1234);
        render();
        for (int line = 0; line < 11; ++line) EXPECT_EQ(at(319 - 100, line), 0x100 + 6 + line) << line;
        EXPECT_EQ(at(319 - 100, 11), 0);
        for (int line = 230; line < 240; ++line) EXPECT_EQ(at(319 - 215, line), 0x100 + 1 + line - 230) << line;
    }
    korunspi_video_set_avx2(true);
}

TEST_F(KorunSPIVideo, MultiTileSpriteNumbersTilesColumnByColumn) {
    fillSpriteTile(10, 1);
    fillSpriteTile(11, 2);
    fillSpriteTile(12, 3);
    fillSpriteTile(13, 4);
    for (int p = 1; p <= 4; ++p) b->palette[64 * 4 + p] = uint32_t(p);
    b->layer_enable = 1;
    setSprite(0, spriteW0(10, 4, 0, 2, 2), spriteW1(0, 0));
    render();
    EXPECT_EQ(at(319, 0), 1);    // column 0, row 0
    EXPECT_EQ(at(319, 16), 2);   // column 0, row 1
    EXPECT_EQ(at(303, 0), 3);    // column 1, row 0
    EXPECT_EQ(at(303, 16), 4);
}

TEST_F(KorunSPIVideo, TranslucentSpriteColourMixesWithMask7BDE) {
    fillSpriteTile(1, 0);
    b->palette[63 * 64] |= 0xFFFF;  // entry 4032: translucent at creation
    b->palette[62 * 64] = 0xFFFF;
    b->layer_enable = 1;
    setSprite(0, spriteW0(1, 63), spriteW1(0, 0));
    setSprite(1, spriteW0(1, 62), spriteW1(100, 0));
    render();
    EXPECT_EQ(at(319, 0), 0x7BDE);
    EXPECT_EQ(at(219, 0), 0xFFFF);
}

TEST_F(KorunSPIVideo, TilemapDmaMarksDirtyAndSkipUpdatesCacheOnly) {
    // One background tile of pen 9, layout normal: back area from S.
    for (int i = 0; i < 256; ++i) korunspi_rom.bg_gfx[3 * 256 + i] = 9;
    korunspi_render(b.get(), frame.data(), 320, true);  // clean all caches
    korunspi_set_ram32(b.get(), 0x20000, 0x00030000 | (1u << 13 | 3));  // tiles (0,0) and (1,0)
    b->dma_source = 0x20000;
    korunspi_tilemap_dma(b.get());
    EXPECT_EQ(b->back.dirty[0], 1u);
    EXPECT_EQ(b->back.dirty[1], 0u);  // word i marks tile i only
    b->palette[0x1000 + 64 + 9] = 0x4321;
    std::vector<uint16_t> before = frame;
    render(true);
    EXPECT_EQ(frame, before);
    EXPECT_EQ(b->back.pixels[0], 0x1000 + 64 + 9);
    EXPECT_EQ(b->back.dirty[0], 0u);
    render();
    EXPECT_EQ(at(319, 0), 0x4321);
    EXPECT_EQ(at(304, 15), 0x4321);
    // The second tile was not marked, so its cached pixels are still the old ones.
    EXPECT_NE(at(303, 0), 0x4321);

    // A copied word equal to tile RAM marks nothing.
    korunspi_render(b.get(), frame.data(), 320, true);
    korunspi_tilemap_dma(b.get());
    EXPECT_EQ(b->back.dirty[0], 0u);
}

TEST_F(KorunSPIVideo, WideLayoutTilemapDmaAreas) {
    korunspi_i386_write_dword(0x418, 0x80000000);
    const uint32_t s = 0x20000;
    const uint32_t areas[][3] = {
        // source offset, tile RAM word, value
        {0x0000, 0x000, 0x11111111}, {0x1000, 0x400, 0x22222222}, {0x2000, 0x800, 0x33333333},
        {0x3000, 0xC00, 0x44444444}, {0x0800, 0x200, 0x55555555},
    };
    for (const auto& a : areas) korunspi_set_ram32(b.get(), s + a[0], a[2]);
    korunspi_set_ram32(b.get(), s + 0x1800, 0x66666666);
    korunspi_set_ram32(b.get(), s + 0x2800, 0x77777777);
    b->dma_source = s;
    korunspi_render(b.get(), frame.data(), 320, true);
    korunspi_tilemap_dma(b.get());
    auto word = [&](uint32_t i) {
        const uint8_t* p = b->tile_ram + 4 * i;
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    };
    for (const auto& a : areas) EXPECT_EQ(word(a[1]), a[2]) << std::hex << a[0];
    EXPECT_EQ(word(0x600), 0x77777777u);  // copied twice, the second copy wins
    EXPECT_EQ(b->back.dirty[0], 1u);
    EXPECT_EQ(b->fore.dirty[0], 1u);
    EXPECT_EQ(b->mid.dirty[0], 1u);
    EXPECT_EQ(b->text.dirty[0], 1u);
    EXPECT_EQ(b->back.dirty[1], 0u);
}

TEST_F(KorunSPIVideo, LayerEnableBitsAndTransparentPens) {
    korunspi_rom.bg_gfx.assign(0x2001 * 256, 63);  // mid tile 0 | 0x2000
    korunspi_rom.bg_gfx[0x2000 * 256 + 0] = 4;
    for (int i = 0; i < 256; ++i) korunspi_rom.bg_gfx[i] = 0;  // back tile 0
    b->palette[0x1000] = 0x0101;  // back tile 0, pen 0
    b->palette[0x1400 + 4] = 0x0F0F;
    render();
    EXPECT_EQ(at(319, 0), 0x0F0F);  // mid pen 4 over the back layer
    EXPECT_EQ(at(318, 0), 0x0101);  // transparent mid pen shows the back layer
    korunspi_set_layer_enable(b.get(), 2);
    EXPECT_EQ(b->mid.enabled, 0u);
    EXPECT_EQ(b->back.enabled, 1u);
    render();
    EXPECT_EQ(at(319, 0), 0x0101);
    korunspi_set_layer_enable(b.get(), 1);
    render();
    EXPECT_EQ(at(318, 0), 0);
}

TEST_F(KorunSPIVideo, ScrollWrapsAt512) {
    for (int i = 0; i < 256; ++i) korunspi_rom.bg_gfx[1 * 256 + i] = 2;
    korunspi_set_ram32(b.get(), 0x20000 + 4 * 15, 1u << 16);  // back tile (31, 0)
    b->dma_source = 0x20000;
    korunspi_tilemap_dma(b.get());
    b->palette[0x1000 + 2] = 0x2222;
    b->scroll[0] = 0xF0;  // x scroll 496
    b->scroll[1] = 0x01;
    render();
    EXPECT_EQ(at(319, 0), 0x2222);
    EXPECT_EQ(at(304, 0), 0x2222);
    EXPECT_NE(at(303, 0), 0x2222);
}

TEST_F(KorunSPIVideo, IndicesBeyondTheGraphicsDrawNothing) {
    b->layer_enable = 1;
    setSprite(0, spriteW0(0xFFFF, 1, 0, 8, 8), spriteW1(0, 0) | 0x1000);
    korunspi_set_ram32(b.get(), 0x20000, 0x1FFF1FFF);
    b->dma_source = 0x3FF00;  // the copy runs past main RAM's end
    korunspi_tilemap_dma(b.get());
    render();
    EXPECT_EQ(at(319, 0), 0);
}

// The gather paths (used where the CPU has AVX2) against the plain loops, on pictures with every
// kind of pixel: transparent and out-of-range pens, translucent entries, flipped and clipped
// sprites, scrolled and wrapped layers.
TEST_F(KorunSPIVideo, FastPathsDrawWhatThePlainLoopsDraw) {
    uint32_t seed = 12345;
    auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    auto pen = [&rnd](uint8_t transparent) { uint32_t r = rnd(); return r % 4 == 0 ? transparent : uint8_t(r); };
    korunspi_rom.bg_gfx.resize(0x4000 * 256);
    for (uint8_t& p : korunspi_rom.bg_gfx) p = pen(63);
    for (uint8_t& p : korunspi_rom.text_gfx) p = pen(31);
    for (uint8_t& p : korunspi_rom.spr_gfx) p = pen(63);
    // Whole rows and columns of one pen, so that runs of 16 are all clear or all solid too.
    for (int t = 0; t < 64; ++t)
        for (int i = 0; i < 256; ++i)
            if ((i >> 4) % 3 == 0 || i % 5 == 0) korunspi_rom.spr_gfx[t * 256 + i] = 63;
    for (size_t i = 0; i < 0x2000 * 256; i += 3 * 256) std::fill_n(&korunspi_rom.bg_gfx[i], 256, uint8_t(63));
    for (uint32_t& e : b->palette) e = (e & 0x10000) | (rnd() & 0xFFFF) | (rnd() % 16 == 0 ? 0x10000 : 0);
    for (uint8_t& t : b->tile_ram) t = uint8_t(rnd());
    for (int i = 0; i < 512; ++i) {
        int w = 1 + int(rnd() % 3), h = 1 + int(rnd() % 3);
        uint32_t w0 = spriteW0(1 + rnd() % 250, int(rnd() % 64), int(rnd() % 4), w, h, rnd() % 2) | (rnd() % 2) << 15;
        setSprite(i, i % 7 == 0 ? 0 : w0, spriteW1(int(rnd() % 1024), int(rnd() % 512)));
    }
    const struct {
        uint32_t enable;
        uint16_t sx, sy;
    } cases[] = {{0, 0, 0}, {0, 7, 3}, {0, 200, 500}, {1, 301, 17}, {2, 511, 255}, {4, 13, 100}, {6, 480, 1}};
    for (const auto& c : cases) {
        korunspi_set_layer_enable(b.get(), c.enable);
        b->layer_enable = c.enable;
        for (int k = 0; k < 3; ++k) {
            b->scroll[4 * k] = uint8_t(c.sx + 37 * k);
            b->scroll[4 * k + 1] = uint8_t((c.sx + 37 * k) >> 8);
            b->scroll[4 * k + 2] = uint8_t(c.sy + 11 * k);
            b->scroll[4 * k + 3] = uint8_t((c.sy + 11 * k) >> 8);
        }
        std::vector<uint16_t> pictures[2];
        for (int plain = 0; plain < 2; ++plain) {
            korunspi_video_set_avx2(plain == 0);
            korunspi_mark_all_dirty(b.get());
            frame.assign(320 * 240, 0x1234);
            render();
            pictures[plain] = frame;
        }
        korunspi_video_set_avx2(true);
        int differ = 0;
        for (size_t i = 0; i < frame.size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0) << "enable " << c.enable << " scroll " << c.sx << "," << c.sy;
    }
}

}  // namespace
