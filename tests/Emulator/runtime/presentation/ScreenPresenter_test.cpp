// Screen presentation on a real (Mesa) context: the programs built from the resource shaders,
// their uniforms, the scanline patterns, a board frame drawn through them, the overlay pass, and
// the state cache left true for the engine's next draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/EmulatorBase.h"
#include "Emulator/runtime/ScreenPresenter.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLStateCache.h"
#include "tests/engine/renderer/GLCallRecorder.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/TestSupport.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// A stub board that describes 320 x 240 RGB 565 frames and does nothing except in drawOverlay.
// That method counts its calls and records the blend state GL was in while it ran. It also records
// whether the given mutex was held, so the hud test can check all of this after drawHud returns.
class OverlayBoard : public EmulatorBase {
public:
    // With no mutex given, drawOverlay skips the lock check and mutexHeld stays false.
    explicit OverlayBoard(std::mutex* layoutMutex = nullptr) : layoutMutex_(layoutMutex) {}
    int getBytesPerPixel() override { return 2; }
    int getHeight() override { return 240; }
    int getWidth() override { return 320; }
    unsigned getPixelFormat() override { return GL_RGB; }
    unsigned getPixelType() override { return GL_UNSIGNED_SHORT_5_6_5; }
    float getFrameRate() override { return 60; }
    void pauseAudio() override {}
    void resetAudio() override {}
    void playAudio() override {}
    void init(const char*, int) override {}
    void shutdown() override {}
    int getPointerRange() override { return 0; }
    void setPlayerInput(int, uint32_t) override {}
    void runFrame(int, int, int) override {}
    void render(uint16_t*, int) override {}
    int getStateSize() override { return 0; }
    bool loadState(const unsigned char*, int, int, void*) override { return false; }
    bool saveState(unsigned char*, int*, int, void*) override { return false; }
    void drawOverlay() override {
        ++overlays;
        blendDuringOverlay = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &sourceDuringOverlay);
        glGetIntegerv(GL_BLEND_DST_RGB, &destinationDuringOverlay);
        if (layoutMutex_) {
            // try_lock fails while someone else holds the mutex, so a failure means the caller
            // held it during the overlay. A success is undone at once, leaving the mutex as it was
            // found.
            mutexHeld = !layoutMutex_->try_lock();
            if (!mutexHeld) layoutMutex_->unlock();
        }
    }
    // These fields are public so the test can read them after the presenter has called
    // drawOverlay.
    int overlays = 0;
    GLboolean blendDuringOverlay = GL_FALSE;
    GLint sourceDuringOverlay = 0;
    GLint destinationDuringOverlay = 0;
    bool mutexHeld = false;

private:
    std::mutex* layoutMutex_;
};

// The surface is narrower than it is tall. The screenSize uniform checks and the pixel positions
// in the tests below depend on these two numbers.
const int kSurfaceWidth = 800;
const int kSurfaceHeight = 1000;

// Each test gets its own offscreen context of the surface size and a resource folder in the source
// tree. The screen singleton is set to the surface size, and the engine's state cache is emptied.
class ScreenPresenterGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gl member is built before SetUp runs, so a context that failed to come up stops the
        // test here, before any GL call.
        ASSERT_TRUE(gl.ok()) << gl.error();
        // The last argument 1 overwrites any value left in the environment by an earlier test or
        // by a subclass's SetUp.
        setenv("VY_RESOURCE_DIR", VY_SOURCE_DIR "/resources", 1);
        // The view is as big as the surface, so view points are pixels here.
        ScreenInfo::getInstance()->init(kSurfaceWidth, kSurfaceHeight, kSurfaceHeight, kSurfaceWidth);
        AppConfig::getInstance()->setLandscapeScreen(1);
        // The context is new but the cache is global. Invalidating it makes every cached setter
        // reach GL once, instead of trusting values from the previous test.
        g2d::glStateInvalidate();
    }

    // The GL state the engine's cache believes in must be the one GL holds.
    void expectCacheTrue() {
        GLint active = 0, program = 0, bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0) << "a later upload through the cache would hit another unit";
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // 0xFFFFFFFF in a cache field means the cache makes no claim, so that field is not
        // compared with GL.
        if (g2d::glStateCache.currentProgram != 0xFFFFFFFFu) {
            EXPECT_EQ((GLuint)program, g2d::glStateCache.currentProgram);
        }
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (g2d::glStateCache.boundTextures[0] != 0xFFFFFFFFu) {
            EXPECT_EQ((GLuint)bound, g2d::glStateCache.boundTextures[0]);
        }
        // The cache's GL_ONE/GL_ZERO pair stands for blending off, and any other known pair for
        // blending on. So the pair it holds also says whether GL_BLEND must be enabled.
        if (g2d::glStateCache.blendSource == GL_ONE && g2d::glStateCache.blendDestination == GL_ZERO) {
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
        } else if (g2d::glStateCache.blendSource != 0xFFFFFFFFu) {
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
        }
        // Checking glGetError last also clears any pending error, so it cannot leak into the next
        // test's checks.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    vytest::OffscreenGL gl{kSurfaceWidth, kSurfaceHeight};
};

// Each case gives n, the power of two it rounds up to, and whether n is itself one. 0 is not a
// power but rounds to 1, exact powers map to themselves, and 2^20 + 1 goes to 2^21.
TEST(ScreenPresenterTest, PowersOfTwo) {
    const struct {
        int n;
        int next;
        bool power;
    } cases[] = {
        {0, 1, false}, {1, 1, true}, {2, 2, true}, {3, 4, false}, {224, 256, false}, {240, 256, false},
        {256, 256, true}, {257, 512, false}, {320, 512, false}, {1 << 20, 1 << 20, true}, {(1 << 20) + 1, 1 << 21, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenPresenter::nextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(ScreenPresenter::isPowerOfTwo(c.n), c.power) << c.n;
    }
}

TEST(ScreenPresenterTest, ScanlinePatternsAreByteExact) {
    // Pads the listed leading bytes with zeros to a 16-byte row, so row({}) is sixteen zero bytes.
    auto row = [](std::initializer_list<uint8_t> head) {
        std::vector<uint8_t> r(head);
        r.resize(16, 0);
        return r;
    };
    // Rows 0 and 3 are where the two patterns differ; they are checked against darkA and darkB, so
    // their empty entries here are never compared.
    const std::vector<uint8_t> shared[8] = {
        {},
        row({0xFF, 0x00, 0xFF, 0x00, 0xE6, 0x20}),
        row({0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x10}),
        {},
        row({0xE6, 0x20, 0xFF, 0x00, 0xFF, 0x00}),
        row({0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x08}),
        row({}),
        row({}),
    };
    const std::vector<uint8_t> darkA = row({0x00, 0x80, 0x00, 0x80, 0x00, 0x80});
    const std::vector<uint8_t> darkB = row({0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF});
    // Row r of a pattern starts at byte r * 16. Eight rows make 128 bytes, the amount the GL test
    // reads back from the uploaded texture.
    for (int r = 0; r < 8; ++r) {
        const bool dark = r == 0 || r == 3;
        std::vector<uint8_t> a(ScreenPresenter::kScanlinePatternA + r * 16, ScreenPresenter::kScanlinePatternA + r * 16 + 16);
        std::vector<uint8_t> b(ScreenPresenter::kScanlinePatternB + r * 16, ScreenPresenter::kScanlinePatternB + r * 16 + 16);
        EXPECT_EQ(a, dark ? darkA : shared[r]) << "pattern A row " << r;
        EXPECT_EQ(b, dark ? darkB : shared[r]) << "pattern B row " << r;
    }
}

TEST(ScreenPresenterTest, SetScanlinesPicksProgramAndPattern) {
    struct Case {
        int initialIndex;
        std::vector<int> ids;
        int index;
        int pattern;  // 0 A, 1 B
    };
    // Each case builds a presenter at initialIndex and applies the ids in order. In the sixth
    // case, id 2 gives index 2 with pattern B, then id 0 gives index 0 but pattern B stays.
    const Case cases[] = {
        {0, {}, 0, 0},
        {1, {}, 1, 0},  // the stored setting is taken as it is, with pattern A
        {0, {1}, 2, 0},
        {0, {2}, 2, 1},
        {0, {2, 2}, 2, 1},
        {2, {2, 0}, 0, 1},  // off keeps the pattern
        {0, {2, 7}, 2, 1},  // an unknown id changes nothing
        {0, {2, 1}, 2, 0},
        {0, {-1}, 0, 0},    // -1 is the initial last id: nothing at all
    };
    for (const Case& c : cases) {
        ScreenPresenter p(c.initialIndex);
        for (int id : c.ids) p.SetScanlines(id);
        EXPECT_EQ(p.getScreenProgramIndex(), c.index) << "case starting at " << c.initialIndex;
        EXPECT_EQ(p.getScanlinePattern(), c.pattern) << "case starting at " << c.initialIndex;
    }
    // The second call with the same id does nothing, even after the state was changed meanwhile.
    ScreenPresenter p(0);
    // After 2 then 0 the last id is 0, so the repeated 0 returns early.
    p.SetScanlines(2);
    p.SetScanlines(0);
    p.SetScanlines(0);
    EXPECT_EQ(p.getScreenProgramIndex(), 0);
    // Indexes 1 and 2 name the same scanline program; only the pattern tells them apart.
    EXPECT_EQ(ScreenPresenter::screenProgramName(0), std::string("default"));
    EXPECT_EQ(ScreenPresenter::screenProgramName(1), std::string("scanline"));
    EXPECT_EQ(ScreenPresenter::screenProgramName(2), std::string("scanline"));
}

// textureSize is each board side rounded up to a power of two: 320 x 240 gives 512 x 256, and 224
// x 256 gives 256 x 256.
TEST_F(ScreenPresenterGLTest, ProgramsCarryTheBoardAndScreenSizes) {
    const struct {
        int w, h;
        float tw, th;
    } boards[] = {{320, 240, 512, 256}, {224, 256, 256, 256}};
    for (const auto& b : boards) {
        // Starting at index 2 makes the screen program the scanline one. That is why the trace
        // names scanline.vsh and the program has a scanline_sampler uniform.
        ScreenPresenter p(2);
        // Stdout is captured so the exact compile trace can be compared and printed with any
        // failed assertion.
        vytest::StdoutCapture out;
        p.initShaders(b.w, b.h);
        std::string text = out.take();
        ASSERT_NE(p.getScreenProgram(), 0u) << text;
        ASSERT_NE(p.getHudProgram(), 0u) << text;
        EXPECT_EQ(text, "scanline.vsh compiled\nscanline.fsh compiled\nhud.vsh compiled\nhud.fsh compiled\n");
        EXPECT_FALSE(p.isGlesFallback());
        for (GLuint program : {p.getScreenProgram(), p.getHudProgram()}) {
            // A uniform the program lacks has location -1, and the lambda then returns {-1, -1},
            // which fails the comparison instead of reading from an invalid location.
            auto vec2 = [&](const char* name) {
                std::array<float, 2> v = {-1, -1};
                GLint at = glGetUniformLocation(program, name);
                if (at >= 0) glGetUniformfv(program, at, v.data());
                return v;
            };
            if (program == p.getScreenProgram()) {
                EXPECT_EQ(vec2("textureSize"), (std::array<float, 2>{b.tw, b.th})) << b.w;
                GLint unit = -1;
                // The pattern sits on unit 1, leaving unit 0, read by sampler, for the board
                // frame.
                glGetUniformiv(program, glGetUniformLocation(program, "scanline_sampler"), &unit);
                EXPECT_EQ(unit, 1);
            }
            EXPECT_EQ(vec2("screenSize"), (std::array<float, 2>{(float)kSurfaceWidth, (float)kSurfaceHeight}));
            GLint unit = -1;
            glGetUniformiv(program, glGetUniformLocation(program, "sampler"), &unit);
            EXPECT_EQ(unit, 0);
        }
        // initShaders uploaded on unit 1, yet it must leave unit 0 active and the cache matching
        // GL.
        expectCacheTrue();

        // The uploaded pattern is pattern A, on unit 1.
        std::vector<uint8_t> texels(128, 0xAA);
        // Switching units directly bypasses the cache, so unit 0 is restored by hand before the
        // cache is checked again.
        glActiveTexture(GL_TEXTURE1);
        GLint onUnit1 = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit1);
        EXPECT_EQ((GLuint)onUnit1, p.getScanlineTexture());
        // Alignment 1 makes glGetTexImage write rows tightly, with no padding between them, so the
        // bytes line up with the flat pattern array.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(texels, std::vector<uint8_t>(ScreenPresenter::kScanlinePatternA, ScreenPresenter::kScanlinePatternA + 128));

        // A resize takes the screen size again and refreshes the uniforms at the next use.
        ScreenInfo::getInstance()->setLandscapeSize(400, 300);
        p.onScreenResized();
        p.useScreenProgram();
        EXPECT_EQ(p.getUniformScreenWidth(), 400);
        std::array<float, 2> screen = {0, 0};
        glGetUniformfv(p.getScreenProgram(), glGetUniformLocation(p.getScreenProgram(), "screenSize"), screen.data());
        EXPECT_EQ(screen, (std::array<float, 2>{400, 300}));
        // ScreenInfo is a process-wide singleton, so the surface size is put back for the next
        // board and for later tests.
        ScreenInfo::getInstance()->setLandscapeSize(kSurfaceWidth, kSurfaceHeight);

        GLuint screenProgram = p.getScreenProgram();
        // releaseShaders also deletes the scanline texture, which is why its handle reads 0
        // afterwards.
        p.releaseShaders();
        EXPECT_FALSE(p.areShadersReady());
        EXPECT_EQ(p.getScanlineTexture(), 0u);
        // Still current, so GL only flags it; the cache no longer claims it is current.
        GLint flagged = GL_FALSE;
        glGetProgramiv(screenProgram, GL_DELETE_STATUS, &flagged);
        EXPECT_EQ(flagged, GL_TRUE);
        // With the cache making no claim, the next cached use of any program, even one reusing
        // this number, goes to GL.
        EXPECT_EQ(g2d::glStateCache.currentProgram, 0xFFFFFFFFu);
        expectCacheTrue();
    }
}

// A 320 x 240 board frame in four coloured quarters, drawn as the game layer draws the sequels'
// boards: rotated, each board row a column of the view from left to right, each row running from
// the top down, three view pixels per board pixel.
class PresentedFrameTest : public ScreenPresenterGLTest {
protected:
    // The quarters split at row 120 and column 160, half of 240 and 320, in 565 values.
    static uint16_t boardColour(int row, int col) {
        if (row < 120) return col < 160 ? 0xF800 : 0x07E0;  // red, green
        return col < 160 ? 0x001F : 0xFFFF;                 // blue, white
    }
    // Each 565 channel is scaled to 0..255 by its own maximum: 31 and 63 both map to 255, and 0 to
    // 0. So the four quarter colours come out as pure red, green, blue and white.
    static Rgba rgbOf(uint16_t c) {
        auto expand = [](int v, int bits) { return (uint8_t)(v * 255 / ((1 << bits) - 1)); };
        return {expand(c >> 11, 5), expand((c >> 5) & 63, 6), expand(c & 31, 5), 255};
    }

    // Builds programs for a 320 x 240 board and uploads the frame into the top-left of a 512 x 256
    // texture, the size the textureSize uniform names. It then draws one textured strip over the
    // kX, kY, kW, kH rectangle.
    void present(ScreenPresenter& p) {
        p.initShaders(320, 240);
        ASSERT_NE(p.getScreenProgram(), 0u);
        std::vector<uint16_t> frame(320 * 240);
        for (int r = 0; r < 240; ++r)
            for (int c = 0; c < 320; ++c) frame[r * 320 + c] = boardColour(r, c);
        glGenTextures(1, &texture);
        g2d::glStateBindTexture2D(texture);
        // The texture is allocated empty and then partly filled. Nearest filtering makes each view
        // pixel take exactly one texel, which the exact colour checks need.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 512, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 320, 240, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, frame.data());

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // S and T are the share of the texture the board fills: 320 / 512 = 0.625 and 240 / 256 =
        // 0.9375.
        const float S = 320.0f / 512, T = 240.0f / 256;
        const GLfloat vertices[] = {kX, kY, kX + kW, kY, kX, kY + kH, kX + kW, kY + kH};
        // The view's top-left takes texel (0, 0), board row 0 column 0. Its bottom-left takes (S,
        // 0), the end of row 0, and its top-right takes (0, T), row 239. So board rows run left to
        // right and columns run downward.
        const GLfloat texcoords[] = {S, 0, S, T, 0, 0, 0, T};  // bottom-left, bottom-right, top-left, top-right
        g2d::glStateEnableVertexAttribs(g2d::kGxVertexAttribFlag_Position | g2d::kGxVertexAttribFlag_TexCoords);
        // Setting GL_ONE/GL_ZERO through the cache draws the frame with blending off.
        g2d::glStateBlendFunc(GL_ONE, GL_ZERO);
        p.useScreenProgram();
        // The frame is bound through the cache after the program is in use, on unit 0, which the
        // sampler uniform reads.
        g2d::glStateBindTexture2D(texture);
        // The arrays are client-side, so these pointers must stay valid until glDrawArrays has
        // read them.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    void TearDown() override {
        // Deleting through the cache makes it drop the binding, so a later test cannot be told the
        // texture is still bound.
        if (texture) g2d::glStateDeleteTexture(texture);
    }

    // The view pixel (GL coordinates) showing sub-pixel (k across, j down) of board pixel (row, col).
    Rgba at(int row, int col, int k = 1, int j = 1) { return gl.pixel(kX + 3 * row + k, kY + kH - 1 - 3 * col - j); }

    // 720 = 3 × 240 and 960 = 3 × 320. The 40, 20 offset leaves a border inside the 800 x 1000
    // surface where pixels must stay the clear colour.
    static constexpr int kX = 40, kY = 20, kW = 720, kH = 960;
    GLuint texture = 0;
};

// Blended colours pass through float maths in the shader, so each channel may differ from the
// computed value by up to 2.
void expectNear(const Rgba& actual, const Rgba& expected, const std::string& where) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

TEST_F(PresentedFrameTest, DefaultProgramShowsTheFrameRotatedInItsRectangle) {
    ScreenPresenter p(0);
    present(p);
    const struct {
        int row, col;
    } corners[] = {{0, 0}, {0, 319}, {239, 0}, {239, 319}, {119, 159}, {120, 160}, {119, 160}, {120, 159}};
    for (const auto& c : corners)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(at(c.row, c.col, k, j), rgbOf(boardColour(c.row, c.col)))
                    << "board pixel " << c.row << "," << c.col << " sub " << k << "," << j;
    // Board top-left at the view's top-left, its first row's end at the bottom-left.
    EXPECT_EQ(gl.pixel(kX, kY + kH - 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(gl.pixel(kX, kY), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(gl.pixel(kX + kW - 1, kY + kH - 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(gl.pixel(kX + kW - 1, kY), (Rgba{255, 255, 255, 255}));
    // Nothing outside the rectangle.
    for (auto xy : {std::array<int, 2>{kX - 1, kY + 5}, {kX + kW, kY + 5}, {kX + 5, kY - 1}, {kX + 5, kY + kH}})
        EXPECT_EQ(gl.pixel(xy[0], xy[1]), (Rgba{0, 0, 0, 255})) << xy[0] << "," << xy[1];
    expectCacheTrue();
}

TEST_F(PresentedFrameTest, ScanlineProgramLaysThePatternOverEachBoardPixel) {
    // Each id is built and drawn separately with a fresh presenter; SCOPED_TRACE labels any
    // failure with the pattern in use.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id == 1 ? "pattern A" : "pattern B");
        ScreenPresenter p(0);
        p.SetScanlines(id);
        present(p);
        const uint8_t* pattern = id == 1 ? ScreenPresenter::kScanlinePatternA : ScreenPresenter::kScanlinePatternB;
        // Board rows 0 and 1 (even, odd) and a white and a red pixel; every sub-pixel of each.
        for (int row : {0, 1, 238, 239})
            for (int col : {0, 200}) {
                const Rgba src = rgbOf(boardColour(row, col));
                for (int k = 0; k < 3; ++k)
                    for (int j = 0; j < 3; ++j) {
                        // Even board rows read pattern rows 0 to 2 and odd rows read rows 3 to 5,
                        // chosen by sub-pixel k, while j picks the 2-byte entry. For example, row
                        // 1, k 2, j 1 gives pr 5, pc 1, bytes 81 and 82.
                        const int pr = (row % 2) * 3 + k, pc = j;
                        const float l = pattern[pr * 16 + pc * 2], a = pattern[pr * 16 + pc * 2 + 1] / 255.0f;
                        Rgba expected;
                        // Each channel is src × (1 − a) + l × a, rounded. At board (0, 0),
                        // sub-pixel (0, 0), pattern A gives l 0 and a 128 / 255, so red 255
                        // becomes 255 × 127 / 255 + 0.5, that is 127.
                        for (int i = 0; i < 3; ++i) expected[i] = (uint8_t)(src[i] * (1 - a) + l * a + 0.5f);
                        expected[3] = 255;
                        expectNear(at(row, col, k, j), expected,
                                   "board " + std::to_string(row) + "," + std::to_string(col) + " sub " + std::to_string(k) +
                                       "," + std::to_string(j));
                    }
            }
        // The dark line: half dark under pattern A, black under pattern B.
        expectNear(at(0, 0, 0, 0), id == 1 ? Rgba{127, 0, 0, 255} : Rgba{0, 0, 0, 255}, "dark line");
        // The cache is checked while the programs still exist, then everything this pass made is
        // freed. Setting texture to 0 keeps TearDown from deleting the frame a second time.
        expectCacheTrue();
        p.releaseShaders();
        g2d::glStateDeleteTexture(texture);
        texture = 0;
    }
}

// drawHud(true, …) is the pass with the controls hidden; drawHud(false, …) draws the overlay
// blended.
TEST_F(ScreenPresenterGLTest, HudPassBlendsOnlyWhenTheControlsShow) {
    std::mutex layoutMutex;
    OverlayBoard board(&layoutMutex);
    ScreenPresenter p(0);
    p.initShaders(320, 240);
    p.useHudProgram();
    glEnable(GL_BLEND);  // a state the hidden pass must leave alone
    glBlendFunc(GL_ONE, GL_ONE);
    {
        // The recorder collects the GL calls made in its scope; the hidden pass must issue none,
        // not even a state reset.
        gltest::GLCallRecorder recorder(true);
        p.drawHud(true, layoutMutex, &board);
        EXPECT_TRUE(recorder.calls().empty());
    }
    EXPECT_EQ(board.overlays, 0);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_ONE);

    // The direct glEnable and glBlendFunc above bypassed the cache, so it is emptied before the
    // shown pass relies on it.
    g2d::glStateInvalidate();
    // The shown pass calls the overlay once, with blending on and SRC_ALPHA / ONE_MINUS_SRC_ALPHA,
    // while holding the layout mutex. Afterwards blending is off again.
    p.drawHud(false, layoutMutex, &board);
    EXPECT_EQ(board.overlays, 1);
    EXPECT_TRUE(board.blendDuringOverlay);
    EXPECT_EQ(board.sourceDuringOverlay, GL_SRC_ALPHA);
    EXPECT_EQ(board.destinationDuringOverlay, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(board.mutexHeld);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    expectCacheTrue();

    // The engine's next blended draw must reach GL although the overlay used the same pair.
    gltest::GLCallRecorder recorder(true);
    // This turns blending on only if drawHud left the cache not claiming that pair after switching
    // blending off.
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    p.drawHud(false, layoutMutex, nullptr);  // no board yet: blending is still put back
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    p.releaseShaders();
}

TEST_F(ScreenPresenterGLTest, ScreenProgramUseKeepsTheCacheTrue) {
    ScreenPresenter p(2);
    p.initShaders(320, 240);
    g2d::glStateUseProgram(p.getHudProgram());  // an engine draw's program, recorded as current
    // useScreenProgram changes GL's current program, so the cache must follow it or stop claiming
    // the hud program.
    p.useScreenProgram();
    expectCacheTrue();
    // Back to the hud program through the cache: it must reach GL.
    g2d::glStateUseProgram(p.getHudProgram());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((GLuint)current, p.getHudProgram());
    // After the programs are deleted, the cache must no longer name either of them as current.
    p.releaseShaders();
    expectCacheTrue();
}

// Shaders from a resource folder of the test's own.
class ShaderFilesTest : public ScreenPresenterGLTest {
protected:
    void SetUp() override {
        // The base SetUp points at the source resources first; the temp folder then replaces it,
        // so buildProgram sees only files the test wrote.
        ScreenPresenterGLTest::SetUp();
        setenv("VY_RESOURCE_DIR", dir.path().c_str(), 1);
    }
    void put(const std::string& name, const std::string& text) {
        // A failed ASSERT ends only this helper; the test carries on without that file.
        ASSERT_TRUE(vytest::writeFile(dir.file(name), text.data(), text.size()));
    }
    // TempDir is a member, so the folder exists before SetUp uses its path.
    vytest::TempDir dir;
};

// The precision statement is inside #if GL_ES, so desktop GL compiles this shader as it stands.
const char* const kVertex =
    "attribute vec2 position;\nattribute vec2 texcoord;\nvarying vec2 v_texcoord;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); v_texcoord = texcoord; }\n";
const char* const kFragment =
    "#if GL_ES\nprecision highp float;\n#endif\nvarying vec2 v_texcoord;\n"
    "void main() { gl_FragColor = vec4(v_texcoord, 0.0, 1.0); }\n";
// Written for GL ES: desktop GL refuses the unguarded precision statement.
const char* const kEsVertex =
    "precision highp float;\n#if GL_ES\n#endif\n"
    "attribute vec2 position;\nattribute vec2 texcoord;\nvarying vec2 v_texcoord;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); v_texcoord = texcoord; }\n";

TEST_F(ShaderFilesTest, ShaderThatFailsIsRetriedWithTheGLESLinesCommentedOut) {
    put("es.vsh", kEsVertex);
    put("es.fsh", kFragment);
    ScreenPresenter p(0);
    vytest::StdoutCapture out;
    vytest::StderrCapture err;
    // buildProgram reads <name>.vsh and <name>.fsh from the resource folder.
    GLuint program = p.buildProgram("es");
    std::string text = out.take();
    const std::string warnings = err.take();
    EXPECT_NE(program, 0u) << text << warnings;
    EXPECT_TRUE(p.isGlesFallback());
    EXPECT_NE(warnings.find("Shader compile log:\n"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Failed to compile vertex shader es.vsh\n"), std::string::npos) << warnings;
    // The retry prints the rewritten source, then succeeds.
    EXPECT_NE(text.find("//ecision highp float;\n//f GL_ES\n//ndif\nattribute"), std::string::npos) << text;
    EXPECT_NE(text.find("es.vsh compiled\n"), std::string::npos) << text;
    // Every later shader is rewritten before its first compile.
    EXPECT_NE(text.find("//f GL_ES\n//ecision highp float;\n//ndif\nvarying vec2 v_texcoord;"), std::string::npos) << text;
    EXPECT_NE(text.find("es.fsh compiled\n"), std::string::npos) << text;
    EXPECT_EQ(warnings.find("Failed to compile fragment shader"), std::string::npos) << warnings;
    // Deleting through the cache keeps it from naming this program current afterwards.
    if (program) g2d::glStateDeleteProgram(program);
    expectCacheTrue();
}

TEST_F(ShaderFilesTest, MissingOrBrokenShadersMakeNoProgram) {
    put("half.vsh", kVertex);
    put("bad.vsh", kVertex);
    put("bad.fsh", "void main() { gl_FragColor = nonsense; }\n");
    put("nolink.vsh", kVertex);
    put("nolink.fsh", "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n");
    // A folder under a shader's name, and a file that opens but whose reads fail.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.vsh")));
    put("unreadable.vsh", kVertex);
    ASSERT_EQ(::symlink("/proc/self/mem", dir.file("unreadable.fsh").c_str()), 0);
    // fallback is true only for "bad": a failed compile turns the retry mode on even when the
    // retry fails as well. Load, read and link failures leave it off.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool fallback;
    } cases[] = {
        {"absent", {"Failed to load shader: absent.vsh\n", "Failed to compile vertex shader absent.vsh\n"}, false},
        {"half", {"half.vsh compiled\n", "Failed to load shader: half.fsh\n", "Failed to compile fragment shader half.fsh\n"}, false},
        {"bad", {"Shader compile log:\n", "Failed to compile fragment shader bad.fsh\n"}, true},
        {"nolink", {"Program link log:\n", "Failed to link program: "}, false},
        {"folder", {"Failed to read shader: folder.vsh\n", "Failed to compile vertex shader folder.vsh\n"}, false},
        {"unreadable",
         {"unreadable.vsh compiled\n", "Failed to read shader: unreadable.fsh\n",
          "Failed to compile fragment shader unreadable.fsh\n"},
         false},
    };
    for (const auto& c : cases) {
        ScreenPresenter p(0);
        vytest::StdoutCapture out;
        vytest::StderrCapture err;
        GLuint program = p.buildProgram(c.name);
        const std::string traced = out.take(), text = err.take();
        EXPECT_EQ(program, 0u) << c.name;
        // A shader that compiled is a tracing line; every failure is a warning.
        for (const std::string& line : c.lines) {
            // Lines with " compiled\n" are searched for in stdout, and all others in stderr.
            const std::string& stream = line.find(" compiled\n") != std::string::npos ? traced : text;
            EXPECT_NE(stream.find(line), std::string::npos) << c.name << ": " << stream;
        }
        EXPECT_EQ(p.isGlesFallback(), c.fallback) << c.name;
        // A missing file is not loaded twice.
        if (std::string(c.name) == "absent") {
            // An equal first and last position means "Failed to load shader" appears at most once.
            EXPECT_EQ(text.find("Failed to load shader"), text.rfind("Failed to load shader"));
        }
    }
    // A presenter whose programs are missing goes on without them, and its draws show nothing.
    ScreenPresenter p(0);
    vytest::StdoutCapture out;
    // The temp folder holds no scanline or hud files, so both programs are 0, yet areShadersReady
    // still reports true.
    p.initShaders(320, 240);
    out.take();
    EXPECT_EQ(p.getScreenProgram(), 0u);
    EXPECT_EQ(p.getHudProgram(), 0u);
    EXPECT_TRUE(p.areShadersReady());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLfloat quad[] = {0, 0, 800, 0, 0, 1000, 800, 1000};
    g2d::glStateEnableVertexAttribs(g2d::kGxVertexAttribFlag_Position | g2d::kGxVertexAttribFlag_TexCoords);
    // A full-surface quad is drawn with each program in turn; with program 0 nothing may appear,
    // so the sample pixels keep the black clear colour.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            p.useScreenProgram();
        else
            p.useHudProgram();
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        // The same array feeds positions and texture coordinates; its contents do not matter,
        // since nothing may be drawn.
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        for (auto xy : {std::array<int, 2>{1, 1}, {400, 500}, {799, 999}})
            EXPECT_EQ(gl.pixel(xy[0], xy[1]), (Rgba{0, 0, 0, 255})) << "pass " << pass << " at " << xy[0] << "," << xy[1];
    }
    p.releaseShaders();
    expectCacheTrue();
}

}  // namespace
