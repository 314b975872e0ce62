// Programs on a real (Mesa) context: the built-in programs build, the uniform cache spares GL the
// values it already holds, and the built-in uniforms carry the matrices and the time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "tests/engine/renderer/GLCallRecorder.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/TestSupport.h"

namespace g2d {
// Writes the director's private frame count and window size directly, so a test can set 600 frames
// and a 64 by 64 window without running frames.
struct GxDirectorTestAccess {
    static void setTotalFrames(GxDirector* d, uint32_t frames) { d->m_uTotalFrames = frames; }
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
};
}  // namespace g2d

using g2d::GxGLProgram;
using g2d::GxShaderCache;
using gltest::GLCallRecorder;
using Calls = std::vector<std::string>;

namespace {

// GX_MVPMatrix is not declared here; compileShader passes the built-in uniform header ahead of the
// source, as the header test below checks.
const char* const kPlainVertex =
    "attribute vec4 a_position;\n"
    "void main() { gl_Position = GX_MVPMatrix * a_position; }\n";

// Uses all three time uniforms, so none is optimised away.
const char* const kTimeFragment =
    "void main() { gl_FragColor = GX_Time + GX_SinTime + GX_CosTime; }\n";

// The gl member is built before SetUp runs, so the context is current in every test; TearDown
// purges the shader cache while that context still exists.
class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // Drops the state cache's remembered GL state, so nothing carried over from an earlier
        // test's context lets a bind or enable be skipped.
        g2d::glStateInvalidate();
    }
    void TearDown() override { GxShaderCache::purgeSharedShaderCache(); }

    // A linked program of the given sources, or null.
    GxGLProgram* build(const char* vertex, const char* fragment) {
        GxGLProgram* p = new GxGLProgram();
        bool ok = p->initWithShaderSources(vertex, fragment);
        // The attribute binding is set before link, since a binding takes effect only when the
        // program links.
        p->bindAttributeLocation(kGxAttributeNamePosition, g2d::kGxVertexAttrib_Position);
        // link runs even after a failed compile, because ok sits on the right of &&; both failures
        // then print their logs.
        ok = p->link() && ok;
        if (!ok) {
            p->release();
            return nullptr;
        }
        // Built-in uniform locations are looked up only on success; the caller owns the returned
        // program and must release it.
        p->lookupBuiltinUniforms();
        return p;
    }

    vytest::OffscreenGL gl{64, 64};
};

TEST_F(GLProgramTest, EveryBuiltinProgramBuildsAndIsHandedOutByKey) {
    const char* const keys[] = {
        "ShaderPositionTextureColor", "ShaderPositionTextureColorAlphaTest", "ShaderPositionColor",
        "ShaderPositionTexture",      "ShaderPositionTexture_uColor",        "ShaderPositionTextureA8Color",
        "ShaderPosition_uColor",      "ShaderPositionLengthTextureColor",
    };
    // Captures stderr around the cache's creation, which must build every built-in program without
    // printing.
    vytest::StderrCapture out;
    GxShaderCache* cache = GxShaderCache::sharedShaderCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(out.take(), "");
    for (const char* key : keys) {
        GxGLProgram* p = cache->programForKey(key);
        ASSERT_NE(p, nullptr) << key;
        GLint linked = 0;
        glGetProgramiv(p->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
        EXPECT_NE(p->getUniformLocation(g2d::kGxUniformMVPMatrix), -1) << key;
    }
    GxGLProgram* uColor = cache->programForKey("ShaderPosition_uColor");
    EXPECT_NE(glGetUniformLocation(uColor->getProgram(), "u_color"), -1);
    EXPECT_NE(glGetUniformLocation(uColor->getProgram(), "u_pointSize"), -1);
    // The cache's programs put a_texcoord and a_color at fixed attribute slots, as checked here.
    EXPECT_EQ(glGetAttribLocation(cache->programForKey("ShaderPositionLengthTextureColor")->getProgram(), "a_texcoord"), 2);
    EXPECT_EQ(glGetAttribLocation(cache->programForKey("ShaderPositionTextureColor")->getProgram(), "a_color"), 1);
    // An unknown key gives null rather than a program.
    EXPECT_EQ(cache->programForKey("ShaderUnknown"), nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GLProgramTest, PurgeBuildsNewProgramsAndKeepsRetainedOnesAlive) {
    GxGLProgram* kept = GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor");
    ASSERT_NE(kept, nullptr);
    // The test's own retain keeps the program after the purge drops the cache's reference, so its
    // GL name stays valid until the release below.
    kept->retain();
    GLuint keptName = kept->getProgram();
    GxShaderCache::purgeSharedShaderCache();
    EXPECT_TRUE(glIsProgram(keptName));
    GxGLProgram* fresh = GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor");
    ASSERT_NE(fresh, nullptr);
    // The rebuilt cache makes a new object and a new GL program for the same key.
    EXPECT_NE(fresh, kept);
    EXPECT_NE(fresh->getProgram(), keptName);
    kept->release();
    // Releasing the last reference deletes the GL program.
    EXPECT_FALSE(glIsProgram(keptName));
}

TEST_F(GLProgramTest, HeaderGoesToGLAsItsOwnString) {
    GxGLProgram* p = new GxGLProgram();
    GLuint shader = 0;
    {
        // Forwarding is on so the shader really compiles and its source can be read back.
        GLCallRecorder recorder(true);
        ASSERT_TRUE(p->compileShader(&shader, GL_VERTEX_SHADER, kPlainVertex));
        // One shaderSource call with two null-terminated strings: the header and the given source,
        // which GL joins in that order.
        EXPECT_EQ(recorder.calls(), (Calls{"shaderSource 2 terminated"}));
    }
    char text[2048] = {0};
    glGetShaderSource(shader, sizeof text, nullptr, text);
    EXPECT_EQ(std::string(text), std::string(g2d::kGxBuiltinUniformHeader) + kPlainVertex);
    glDeleteShader(shader);

    // A null source fails and leaves the output name as it was; 77 only marks that compileShader
    // wrote nothing.
    GLuint none = 77;
    EXPECT_FALSE(p->compileShader(&none, GL_VERTEX_SHADER, nullptr));
    EXPECT_EQ(none, 77u);
    p->release();
}

TEST_F(GLProgramTest, BrokenShaderPrintsItsLogAndIsReportedMissing) {
    // Captures the output of both the compile failure and the link failure below.
    vytest::StderrCapture out;
    GxGLProgram* p = new GxGLProgram();
    bool compiled = p->initWithShaderSources(kPlainVertex, "void main() { gl_FragColor = undeclared; }\n");
    p->release();
    // A fragment stage reading a varying that the vertex stage never declares links to nothing.
    GxGLProgram* unlinkable = build(kPlainVertex, "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n");
    std::string text = out.take();

    EXPECT_FALSE(compiled);
    EXPECT_NE(text.find("failed to compile fragment shader"), std::string::npos) << text;
    EXPECT_NE(text.find("undeclared"), std::string::npos) << "the compiler's log names the culprit: " << text;
    EXPECT_EQ(unlinkable, nullptr);
    // A link failure prints the program's info log, and build returns null.
    EXPECT_NE(text.find("program info log"), std::string::npos) << text;
}

TEST_F(GLProgramTest, UniformCacheSendsOnlyChangedValues) {
    GxGLProgram* p = build(kPlainVertex, "uniform float u_f;\nuniform vec4 u_v;\n"
                                         "void main() { gl_FragColor = u_v * u_f; }\n");
    ASSERT_NE(p, nullptr);
    GLint f = glGetUniformLocation(p->getProgram(), "u_f");
    GLint v = glGetUniformLocation(p->getProgram(), "u_v");
    ASSERT_GE(f, 0);
    ASSERT_GE(v, 0);
    // The program is made current before the uploads, since glUniform acts on the current program.
    p->use();

    // Forwarding is on so the values really reach GL, which the read-back below checks.
    GLCallRecorder recorder(true);
    p->setUniformFloat(f, 0.5f);
    p->setUniformFloat(f, 0.5f);
    p->setUniformFloat(f, 0.25f);
    p->setUniformVec4(v, 1, 2, 3, 4);
    p->setUniformVec4(v, 1, 2, 3, 4);
    // The second 0.5 and the second vector equal the cached values and are skipped; 0.25 differs
    // and is sent.
    EXPECT_EQ(recorder.calls(), (Calls{"uniform1f " + std::to_string(f) + " 0.5", "uniform1f " + std::to_string(f) + " 0.25",
                                       "uniform4f " + std::to_string(v) + " 1 2 3 4"}));

    recorder.clear();
    // Location -1 means the uniform is absent, so none of these reaches GL and updateUniformCache
    // reports no change.
    p->setUniformFloat(-1, 1.0f);
    p->setUniformVec4(-1, 1, 1, 1, 1);
    p->setUniformMatrix4Array(-1, std::vector<float>(16, 1.0f).data(), 1);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_FALSE(p->updateUniformCache(-1, "abcd", 4));

    // A location later set with another size is stored again at that size, never compared past
    // the first copy.
    recorder.clear();
    const GLfloat wide[4] = {0.25f, 9, 9, 9};
    p->setUniformVec4Array(f, wide, 1);
    p->setUniformVec4Array(f, wide, 1);
    // The first 16-byte upload is sent; the identical second one is skipped.
    EXPECT_EQ(recorder.calls().size(), 1u);
    // wide[0] is also 0.25, but the cached copy is 16 bytes and this one 4, so the float is sent.
    p->setUniformFloat(f, 0.25f);
    EXPECT_EQ(recorder.calls().size(), 2u);
    (void)glGetError();  // the wide upload to a float is GL's error, not ours

    GLfloat back = 0;
    glGetUniformfv(p->getProgram(), f, &back);
    // The float upload left the value at 0.25.
    EXPECT_EQ(back, 0.25f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    p->release();
}

TEST_F(GLProgramTest, BuiltinsUploadMatricesOnceAndTimeAfter600Frames) {
    GxGLProgram* p = build(kPlainVertex, kTimeFragment);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->usesTime());
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    director->setAnimationInterval(1.0 / 60);
    // 600 frames at 1/60 s is t = 10 s, the time the expected values below use.
    g2d::GxDirectorTestAccess::setTotalFrames(director, 600);
    g2d::GxDirectorTestAccess::setWinSize(director, 64, 64);
    director->setProjection(g2d::kGxDirectorProjection2D);
    p->use();

    GLCallRecorder recorder(true);
    p->setUniformsForBuiltins();
    const Calls matrices = recorder.callsStartingWith("uniformMatrix4fv");
    ASSERT_EQ(matrices.size(), 1u) << "only the MVP matrix survives in this program";
    // One matrix, transpose false.
    EXPECT_EQ(matrices[0], "uniformMatrix4fv " + std::to_string(p->getUniformLocation(g2d::kGxUniformMVPMatrix)) + " 1 0");

    char expected[3][128];
    // GX_Time is expected as (t/10, t, 2t, 4t) = (1, 10, 20, 40).
    std::snprintf(expected[0], sizeof expected[0], "uniform4f %d 1 10 20 40", p->getUniformLocation(g2d::kGxUniformTime));
    // GX_SinTime and GX_CosTime are expected as (t/8, t/4, t/2, sin or cos of t) = (1.25, 2.5, 5,
    // sin 10 or cos 10), the last printed with %.7g as the recorder does.
    std::snprintf(expected[1], sizeof expected[1], "uniform4f %d 1.25 2.5 5 %.7g", p->getUniformLocation(g2d::kGxUniformSinTime),
                  (double)sinf(10.0f));
    std::snprintf(expected[2], sizeof expected[2], "uniform4f %d 1.25 2.5 5 %.7g", p->getUniformLocation(g2d::kGxUniformCosTime),
                  (double)cosf(10.0f));
    EXPECT_EQ(recorder.callsStartingWith("uniform4f"), (Calls{expected[0], expected[1], expected[2]}));

    // Nothing changed: the next draw uploads nothing.
    recorder.clear();
    p->setUniformsForBuiltins();
    EXPECT_TRUE(recorder.calls().empty());

    // A changed model-view reaches GL again.
    mxGLMatrixMode(MX_GL_MODELVIEW);
    // Translating the model-view changes the MVP product, so one matrix upload is expected again.
    mxGLTranslatef(1, 0, 0);
    p->setUniformsForBuiltins();
    EXPECT_EQ(recorder.callsStartingWith("uniformMatrix4fv").size(), 1u);
    p->release();
}

TEST_F(GLProgramTest, BuiltinMatricesPlaceADrawInPoints) {
    g2d::GxDirector* director = g2d::GxDirector::sharedDirector();
    // A 64 by 64 window in 2D projection over the 64 by 64 target maps one point to one pixel,
    // which the pixel checks rely on.
    g2d::GxDirectorTestAccess::setWinSize(director, 64, 64);
    director->setProjection(g2d::kGxDirectorProjection2D);
    GxGLProgram* p = GxShaderCache::sharedShaderCache()->programForKey("ShaderPosition_uColor");
    ASSERT_NE(p, nullptr);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A square from 8 to 24 on both axes as a four-vertex strip: pixel (16, 16) lies inside, (4,
    // 4) and (30, 30) outside.
    const GLfloat square[] = {8, 8, 24, 8, 8, 24, 24, 24};
    // Only the position array is enabled; the square supplies nothing else.
    g2d::glStateEnableVertexAttribs(g2d::kGxVertexAttribFlag_Position);
    p->use();
    p->setUniformsForBuiltins();
    p->setUniformVec4(glGetUniformLocation(p->getProgram(), "u_color"), 0, 1, 0, 1);
    // ONE, ZERO writes the colour unchanged, so the inside pixel is exactly 0, 255, 0, 255.
    g2d::glStateBlendFunc(GL_ONE, GL_ZERO);
    glVertexAttribPointer(g2d::kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, square);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(gl.pixel(16, 16), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(gl.pixel(4, 4), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(gl.pixel(30, 30), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
