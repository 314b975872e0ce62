/*
 * Builds and holds the GL programs that draw the emulated screen and the HUD, plus an 8x8 scanline
 * pattern texture kept on unit 1. initShaders reads the shader files from resources, compiles
 * them, retrying once with the GL ES lines commented out after a compile failure, links them and
 * sets their uniforms, adding a program that draws nothing when either build fails. The use
 * methods select a program through the state cache and re-apply uniforms only after a resize has
 * marked them dirty. Binding, blending and deletion go through the cache so that its record
 * matches what GL holds; releaseShaders must run before initShaders will build again.
 */
#include "Emulator/runtime/ScreenPresenter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/EmulatorBase.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"
#include "platform/AtomicFile.h"

// clang-format off
const uint8_t ScreenPresenter::kScanlinePatternA[128] = {
    0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xFF, 0x00, 0xE6, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xE6, 0x20, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// Chosen when scanlinePattern_ is 1; like pattern A it is uploaded as 8x8 luminance-alpha texels
// of two bytes each, 128 bytes in all.
const uint8_t ScreenPresenter::kScanlinePatternB[128] = {
    0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xFF, 0x00, 0xE6, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xE6, 0x20, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0x00, 0xE6, 0x20, 0xFF, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {
// Written into the cache's record of a unit to mark its binding as not known, so the cache will
// not skip a later bind there.
const uint32_t kUnknownTexture = 0xFFFFFFFFu;
// Matches the value given to the "scanline_sampler" uniform in setUniforms.
const GLuint kScanlineUnit = 1;
}  // namespace

ScreenPresenter::ScreenPresenter(int screenProgramIndex) : screenProgramIndex_(screenProgramIndex) {}

ScreenPresenter::~ScreenPresenter() {
    // GL objects belong to the context; the owner releases them on the main thread.
}

const char* ScreenPresenter::screenProgramName(int index) {
    // 1 and 2 both use the scanline program; the pattern tells them apart. An unknown stored
    // index falls back to the plain program rather than reading past the table.
    return (index == 1 || index == 2) ? "scanline" : "default";
}

// Clearing the lowest set bit leaves zero only for a single set bit, e.g. 256 & 255 == 0 but 320 &
// 319 == 256.
bool ScreenPresenter::isPowerOfTwo(int n) { return n != 0 && (n & (n - 1)) == 0; }

// Copies the highest set bit of n-1 into every lower bit, then adds one: 320 gives 319
// (0b100111111), filled to 511, returning 512; an exact power such as 256 returns itself.
int ScreenPresenter::nextPowerOfTwo(int n) {
    if (n == 0) return 1;
    unsigned v = (unsigned)n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return (int)(v + 1);
}

// A landscape setting other than 0 or 1 leaves the stored screen size as it was.
void ScreenPresenter::takeScreenSize() {
    int landscape = AppConfig::getInstance()->isLandscapeScreen();
    if (landscape == 1)
        ScreenInfo::getInstance()->getLandscapeSize(&uniformScreenWidth_, &uniformScreenHeight_);
    else if (landscape == 0)
        ScreenInfo::getInstance()->getPortraitSize(&uniformScreenWidth_, &uniformScreenHeight_);
}

// The sizes are stored before any program is built, because buildProgram calls setUniforms, which
// reads them.
void ScreenPresenter::initShaders(int sourceWidth, int sourceHeight) {
    if (shadersReady_) return;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    takeScreenSize();
    screenProgram_ = buildProgram(screenProgramName(screenProgramIndex_));
    hudProgram_ = buildProgram("hud");
    // The blank program is only built when at least one of the two programs failed; a use call
    // then draws with it in place of the missing one.
    if (!screenProgram_ || !hudProgram_) blankProgram_ = buildBlankProgram();
    glGenTextures(1, &scanlineTexture_);
    uploadScanlineTexture();
    // buildProgram has just set both programs' uniforms, so nothing is pending.
    screenUniformsDirty_ = false;  // set by the build
    hudUniformsDirty_ = false;
    shadersReady_ = true;
}

void ScreenPresenter::releaseShaders() {
    if (!shadersReady_) return;
    // Through the cache, so that a program or texture name GL hands out again is not skipped.
    if (screenProgram_) g2d::glStateDeleteProgram(screenProgram_);
    if (hudProgram_) g2d::glStateDeleteProgram(hudProgram_);
    if (blankProgram_) g2d::glStateDeleteProgram(blankProgram_);
    if (scanlineTexture_) g2d::glStateDeleteTextureOnUnit(kScanlineUnit, scanlineTexture_);
    // Zeroed names let a later initShaders build everything again, and keep a second release from
    // deleting anything.
    screenProgram_ = hudProgram_ = blankProgram_ = 0;
    scanlineTexture_ = 0;
    shadersReady_ = false;
}

void ScreenPresenter::useScreenProgram() {
    g2d::glStateUseProgram(screenProgram_ ? screenProgram_ : blankProgram_);
    // The blank program has no uniforms, so the flag is cleared even when only it is in use.
    if (screenUniformsDirty_) {
        if (screenProgram_) setUniforms(screenProgram_);
        screenUniformsDirty_ = false;
    }
}

void ScreenPresenter::useHudProgram() {
    g2d::glStateUseProgram(hudProgram_ ? hudProgram_ : blankProgram_);
    if (hudUniformsDirty_) {
        if (hudProgram_) setUniforms(hudProgram_);
        hudUniformsDirty_ = false;
    }
}

// Marks both programs' uniforms for re-upload at their next use, with the new screen size taken
// here.
void ScreenPresenter::onScreenResized() {
    screenUniformsDirty_ = true;
    hudUniformsDirty_ = true;
    takeScreenSize();
}

// Ids 1 and 2 pick pattern A or B with program index 2, and 0 picks the default program; any other
// id changes neither but is remembered. Only the choice is recorded here: initShaders and
// uploadScanlineTexture read it when they next build.
void ScreenPresenter::SetScanlines(int id) {
    if (id == lastScanlinesId_) return;
    if (id == 1) {
        scanlinePattern_ = 0;
        screenProgramIndex_ = 2;
    } else if (id == 2) {
        scanlinePattern_ = 1;
        screenProgramIndex_ = 2;
    } else if (id == 0) {
        screenProgramIndex_ = 0;
    }
    lastScanlinesId_ = id;
}

// The layout mutex is held only while the board draws its overlay, with alpha blending switched on
// around it.
void ScreenPresenter::drawHud(bool controlsHidden, std::mutex& layoutMutex, EmulatorBase* board) {
    if (controlsHidden) return;
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        std::lock_guard<std::mutex> lock(layoutMutex);
        if (board) board->drawOverlay();
    }
    // (ONE, ZERO) is the cache's "blending off", so the record matches what GL holds.
    g2d::glStateBlendFunc(GL_ONE, GL_ZERO);
}

// Stands in for a program that failed to build. Program 0 would select the compatibility
// profile's fixed-function pipeline, which paints the game quad in flat white; this one puts every
// vertex outside the view, so a missing program draws nothing, as intended.
unsigned ScreenPresenter::buildBlankProgram() {
    // No texture or uniforms are used, so the program works whatever the screen's source size is.
    static const char* const vertex = "attribute vec4 position;\nvoid main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n";
    static const char* const fragment = "void main() { gl_FragColor = vec4(0.0); }\n";
    GLuint program = glCreateProgram();
    for (GLenum type : {(GLenum)GL_VERTEX_SHADER, (GLenum)GL_FRAGMENT_SHADER}) {
        GLuint shader = glCreateShader(type);
        const GLchar* text = type == GL_VERTEX_SHADER ? vertex : fragment;
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Deleting an attached shader only marks it; GL frees it with the program.
        glDeleteShader(shader);  // freed with the program
    }
    // Position goes to attribute 0, the same location buildProgram binds, so the screen quad's
    // vertex setup works with either program.
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A link failure returns 0, and a use call then passes program 0 to the cache.
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void ScreenPresenter::setUniforms(unsigned program) {
    // glUniform acts on the current program, so the program has to be in use before its uniforms
    // are set.
    g2d::glStateUseProgram(program);
    const int w = sourceWidth_;
    const int h = sourceHeight_;
    int tw = w, th = h;
    // A width that is not a power of two rounds both sides up, e.g. 384x224 gives a texture size
    // of 512x256; a power-of-two width keeps both sides as given, even a height that is not one.
    if (!isPowerOfTwo(w)) {
        tw = nextPowerOfTwo(w);
        th = nextPowerOfTwo(h);
    }
    glUniform1i(glGetUniformLocation(program, "sampler"), 0);
    glUniform1i(glGetUniformLocation(program, "scanline_sampler"), 1);
    glUniform2f(glGetUniformLocation(program, "textureSize"), (float)tw, (float)th);
    glUniform2f(glGetUniformLocation(program, "sourceSize"), (float)w, (float)h);
    glUniform2f(glGetUniformLocation(program, "screenSize"), (float)uniformScreenWidth_, (float)uniformScreenHeight_);
}

void ScreenPresenter::uploadScanlineTexture() {
    glActiveTexture(GL_TEXTURE0 + kScanlineUnit);
    glBindTexture(GL_TEXTURE_2D, scanlineTexture_);
    // Alignment 1 suits the two-byte texels; 4 afterwards restores GL's default for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 8, 8, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 scanlinePattern_ == 1 ? kScanlinePatternB : kScanlinePatternA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest filtering keeps each pattern texel sharp when it is magnified across screen pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The pattern stays bound on unit 1 for the screen program. Unit 0 becomes active again (a
    // later upload through the cache would otherwise land on this texture), and the cache
    // forgets unit 1, which it did not bind.
    g2d::glStateCache.boundTextures[kScanlineUnit] = kUnknownTexture;
    glActiveTexture(GL_TEXTURE0);
}

bool ScreenPresenter::loadShader(const char* fileName, unsigned type, unsigned* shader, bool* compileFailed) {
    *compileFailed = false;
    char* path = getResourceFilePath(fileName);
    FILE* file = path ? vy::openRegularStream(path, "rb") : nullptr;
    // Something that is there but not a file (a folder, a named pipe) cannot be read.
    const bool there = !file && path && (errno == EISDIR || errno == EINVAL);
    std::free(path);
    if (!file) {
        vy::log::warning(there ? "Failed to read shader: %s\n" : "Failed to load shader: %s\n", fileName);
        return false;
    }
    // Read to the end rather than trusting a size from seeking: a read of a file with I/O errors
    // fails.
    std::vector<char> source;
    bool readOk = true;
    try {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) source.insert(source.end(), chunk, chunk + n);
        readOk = !std::ferror(file);
        // The terminating zero lets glShaderSource take the source with a null length array.
        source.push_back('\0');
    } catch (const std::bad_alloc&) {
        readOk = false;
    }
    std::fclose(file);
    if (!readOk) {
        vy::log::warning("Failed to read shader: %s\n", fileName);
        return false;
    }
    if (glesFallback_) {
        // Only the first occurrence of each line is changed: its first two characters become "//",
        // turning the line into a comment.
        for (const char* line : {"#if GL_ES", "precision highp float;", "#endif"}) {
            char* at = std::strstr(source.data(), line);
            if (at) at[0] = at[1] = '/';
        }
        // The whole adjusted source goes to the debug log.
        g2d::debugLog("%s", source.data());
    }
    GLuint s = glCreateShader(type);
    const GLchar* text = source.data();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint status = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    if (status) {
        *shader = s;
        return true;
    }
    GLint logLength = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &logLength);
    // One extra zero byte keeps the log terminated, and an empty log still leaves log[0] readable.
    std::vector<char> log(logLength > 0 ? (size_t)logLength + 1 : 1, '\0');
    if (logLength > 0) glGetShaderInfoLog(s, logLength, nullptr, log.data());
    if (log[0])
        vy::log::warning("Shader compile log:\n%s\n", log.data());
    else
        vy::log::warning("no compile log\n");
    glDeleteShader(s);
    // The flag stays set for every later load, so every shader built after this compiles with the
    // GL ES lines commented out.
    glesFallback_ = true;
    *compileFailed = true;
    return false;
}

unsigned ScreenPresenter::buildProgram(const char* name) {
    GLuint program = glCreateProgram();
    GLuint shaders[2] = {0, 0};
    const struct {
        const char* format;
        GLenum type;
        const char* failure;
    } stages[2] = {
        {"%s.vsh", GL_VERTEX_SHADER, "Failed to compile vertex shader %s\n"},
        {"%s.fsh", GL_FRAGMENT_SHADER, "Failed to compile fragment shader %s\n"},
    };
    for (int i = 0; i < 2; ++i) {
        std::string fileName(name);
        // Skipping the two characters of "%s" appends ".vsh" or ".fsh" to the name.
        fileName += stages[i].format + 2;
        bool compileFailed = false;
        if (!loadShader(fileName.c_str(), stages[i].type, &shaders[i], &compileFailed)) {
            vy::log::warning(stages[i].failure, fileName.c_str());
            // A compile failure sets the fallback flag and earns one more try with the GL ES lines
            // commented out; a missing or unreadable file does not.
            if (!compileFailed || !glesFallback_ ||
                !loadShader(fileName.c_str(), stages[i].type, &shaders[i], &compileFailed)) {
                // Shaders compiled before the failure are deleted along with the program, so
                // nothing is left behind.
                for (GLuint s : shaders)
                    if (s) glDeleteShader(s);
                glDeleteProgram(program);
                return 0;
            }
        }
        g2d::debugLog("%s compiled\n", fileName.c_str());
    }
    glAttachShader(program, shaders[0]);
    glAttachShader(program, shaders[1]);
    // Attribute locations only take effect at link time, so they are bound before glLinkProgram.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 2, "texcoord");
    glLinkProgram(program);
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    // A length of 1 is just the terminator, so only a longer log is fetched and printed.
    if (logLength > 1) {
        std::vector<char> log((size_t)logLength + 1, '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        if (log[0]) vy::log::warning("Program link log:\n%s\n", log.data());
    }
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        vy::log::warning("Failed to link program: %d\n", (int)program);
        glDeleteShader(shaders[0]);
        glDeleteShader(shaders[1]);
        // Deleted through the cache, matching releaseShaders, so that GL handing out this program
        // name again is not mistaken for a program already in use.
        g2d::glStateDeleteProgram(program);
        return 0;
    }
    // Uniforms are set while the program is fresh, and the shaders are deleted after linking,
    // which GL keeps until the program itself is deleted.
    setUniforms(program);
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
    return program;
}
