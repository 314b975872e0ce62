// What the emulated picture is drawn with: the screen program chosen by the scanlines setting,
// the overlay ("hud") program, the 8 x 8 scanline pattern texture and the uniforms those programs
// need, and the overlay pass. The runner owns one and forwards its presentation operations here;
// the game layer draws the quads. Main thread only, with the GL context current.
//
// Every GL change made here is either done through the engine's state cache or undone (the
// active texture unit goes back to unit 0), so the next engine draw finds the cache true.
#pragma once

#include <cstdint>
#include <mutex>

class EmulatorBase;

class ScreenPresenter {
public:
    // screenProgramIndex: the stored "scanlinesID" setting, taken as it is; pattern A is current.
    explicit ScreenPresenter(int screenProgramIndex = 0);
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Once until released: takes the screen size, builds the screen and hud programs for a board
    // picture of sourceWidth x sourceHeight pixels and uploads the current scanline pattern.
    void initShaders(int sourceWidth, int sourceHeight);
    void releaseShaders();
    // Makes the program current and refreshes its uniforms when they are dirty.
    void useScreenProgram();
    void useHudProgram();
    // After a full-screen or portrait change: both programs' uniforms are set again at next use.
    void onScreenResized();
    // 0 off, 1 half (pattern A), 2 full (pattern B); takes effect at the next initShaders.
    void SetScanlines(int id);
    // The overlay pass: nothing when the controls are hidden; otherwise the board's overlay,
    // under the layout mutex, with alpha blending.
    void drawHud(bool controlsHidden, std::mutex& layoutMutex, EmulatorBase* board);

    static bool isPowerOfTwo(int n);
    static int nextPowerOfTwo(int n);

    // Program from the resource files "<name>.vsh" and "<name>.fsh", or 0 (with its reason printed).
    unsigned buildProgram(const char* name);

    unsigned getScreenProgram() const { return screenProgram_; }
    unsigned getHudProgram() const { return hudProgram_; }
    unsigned getScanlineTexture() const { return scanlineTexture_; }
    int getScreenProgramIndex() const { return screenProgramIndex_; }
    // 0 pattern A, 1 pattern B.
    int getScanlinePattern() const { return scanlinePattern_; }
    bool isGlesFallback() const { return glesFallback_; }
    bool areShadersReady() const { return shadersReady_; }
    int getUniformScreenWidth() const { return uniformScreenWidth_; }
    int getUniformScreenHeight() const { return uniformScreenHeight_; }

    // The two 8 x 8 luminance-alpha patterns, rows of 16 bytes, top row first.
    static const uint8_t kScanlinePatternA[128];
    static const uint8_t kScanlinePatternB[128];
    static const char* screenProgramName(int index);

private:
    void takeScreenSize();
    bool loadShader(const char* fileName, unsigned type, unsigned* shader, bool* compileFailed);
    void setUniforms(unsigned program);
    void uploadScanlineTexture();
    unsigned buildBlankProgram();

    unsigned hudProgram_ = 0;
    unsigned screenProgram_ = 0;
    unsigned scanlineTexture_ = 0;
    unsigned blankProgram_ = 0;  // drawn with in place of a missing program
    int screenProgramIndex_ = 0;
    int scanlinePattern_ = 0;
    int lastScanlinesId_ = -1;
    bool glesFallback_ = false;
    bool shadersReady_ = false;
    bool hudUniformsDirty_ = true;
    bool screenUniformsDirty_ = true;
    int uniformScreenWidth_ = 0;
    int uniformScreenHeight_ = 0;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
};
