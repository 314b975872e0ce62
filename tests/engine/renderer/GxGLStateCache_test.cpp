// The state cache must let through exactly the GL calls whose value GL does not already hold.
#include <gtest/gtest.h>

#include "engine/renderer/GxGLStateCache.h"
#include "tests/engine/renderer/GLCallRecorder.h"

using gltest::GLCallRecorder;
using Calls = std::vector<std::string>;

namespace {

// Fixture for every test below; the recorder logs each GL call the cache lets through as a string
// such as "useProgram 3", and the tests compare that log.
class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Invalidate leaves the vertex array alone (see the last test), so it is reset to 0 by
        // hand; otherwise a VAO bound by an earlier test would add a "bindVertexArray 0" to the
        // attribute test.
        g2d::glStateInvalidate();
        g2d::glStateCache.vertexArray = 0;
        // Cleared last so that nothing the reset steps may have logged counts against a test.
        recorder.clear();
    }
    GLCallRecorder recorder{false};
};

TEST_F(GLStateCacheTest, ProgramIsUsedOnceUntilInvalidatedOrDeleted) {
    // Uses of 3, 3, 4, 4 give exactly two calls, because a repeat of the recorded program is
    // dropped.
    g2d::glStateUseProgram(3);
    g2d::glStateUseProgram(3);
    g2d::glStateUseProgram(4);
    g2d::glStateUseProgram(4);
    EXPECT_EQ(recorder.calls(), (Calls{"useProgram 3", "useProgram 4"}));

    recorder.clear();
    // Invalidate sets the recorded program to 0xFFFFFFFF (see the last test), so 4 is sent again
    // though GL already uses it.
    g2d::glStateInvalidate();
    g2d::glStateUseProgram(4);
    EXPECT_EQ(recorder.calls(), (Calls{"useProgram 4"}));

    // Deleting the current program forgets it, so a new program under the same name is used again.
    recorder.clear();
    g2d::glStateDeleteProgram(4);
    g2d::glStateUseProgram(4);
    EXPECT_EQ(recorder.calls(), (Calls{"deleteProgram 4", "useProgram 4"}));

    // Deleting another program keeps the current one.
    recorder.clear();
    g2d::glStateDeleteProgram(9);
    // Program 4 is still the recorded one after deleting 9, so this use is skipped and only the
    // delete shows.
    g2d::glStateUseProgram(4);
    EXPECT_EQ(recorder.calls(), (Calls{"deleteProgram 9"}));
}

TEST_F(GLStateCacheTest, BlendOneZeroDisablesBlendingWithoutBlendFunc) {
    // The pair ONE, ZERO counts as no blending, so only the disable of blending is sent and no
    // blendFunc call follows.
    g2d::glStateBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(recorder.calls(), (Calls{"disable 0xbe2"}));

    recorder.clear();
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The identical second pair is absorbed, so the enable and blendFunc each appear once.
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(recorder.calls(), (Calls{"enable 0xbe2", "blendFunc 0x302 0x303"}));
    EXPECT_EQ(g2d::glStateCache.blendSource, (uint32_t)GL_SRC_ALPHA);
    EXPECT_EQ(g2d::glStateCache.blendDestination, (uint32_t)GL_ONE_MINUS_SRC_ALPHA);

    // Only the pair changes the record; the plain setter consults nothing.
    recorder.clear();
    g2d::glStateSetBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(recorder.calls(), (Calls{"enable 0xbe2", "blendFunc 0x302 0x303"}));

    // glStateEnable never switches blending.
    recorder.clear();
    g2d::glStateEnable(1);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, TexturesAreBoundPerUnitAndDeletionForgetsOnlyUnitZero) {
    // The repeat bind of 7 on unit 0 is dropped, but the bind on unit 3 still goes through because
    // each unit keeps its own entry; every bind that reaches GL first selects its unit with
    // activeTexture.
    g2d::glStateBindTexture2D(7);
    g2d::glStateBindTexture2D(7);
    g2d::glStateBindTexture2DOnUnit(3, 7);
    EXPECT_EQ(recorder.calls(), (Calls{"activeTexture 0x84c0", "bindTexture 0xde1 7", "activeTexture 0x84c3",
                                       "bindTexture 0xde1 7"}));

    // GL names a new texture 7 again: its bind on unit 0 must reach GL.
    recorder.clear();
    g2d::glStateDeleteTexture(7);
    g2d::glStateBindTexture2D(7);
    EXPECT_EQ(recorder.calls(), (Calls{"deleteTextures 1 7", "activeTexture 0x84c0", "bindTexture 0xde1 7"}));

    // Unit 3 is not searched: its entry stays stale and the bind is skipped.
    recorder.clear();
    g2d::glStateBindTexture2DOnUnit(3, 7);
    EXPECT_TRUE(recorder.calls().empty());
    // The record still says 7 for unit 3, which is why the bind above was skipped.
    EXPECT_EQ(g2d::glStateCache.boundTextures[3], 7u);

    recorder.clear();
    // The unit-aware delete clears unit 3's entry, so the next bind reaches GL together with its
    // activeTexture.
    g2d::glStateDeleteTextureOnUnit(3, 7);
    g2d::glStateBindTexture2DOnUnit(3, 7);
    EXPECT_EQ(recorder.calls(), (Calls{"deleteTextures 1 7", "activeTexture 0x84c3", "bindTexture 0xde1 7"}));

    // A unit beyond the record is refused instead of writing past it.
    recorder.clear();
    // Unit 16 lies past the record, so neither activeTexture nor bindTexture is logged.
    g2d::glStateBindTexture2DOnUnit(16, 5);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLStateCacheTest, VertexAttribsSwitchOnlyWhatChangedAfterUnbindingTheVertexArray) {
    struct Case {
        unsigned flags;
        Calls expected;
    };
    // Bit n of flags stands for attribute array n, and each case starts from the state the one
    // before left: 7 turns on 0, 1 and 2; 5 (binary 101) drops only 1; a repeat of 5 sends
    // nothing; 2 (010) flips all three; 0 turns off the remaining 1.
    const Case cases[] = {
        {7, {"enableVertexAttribArray 0", "enableVertexAttribArray 1", "enableVertexAttribArray 2"}},
        {5, {"disableVertexAttribArray 1"}},
        {5, {}},
        {2, {"disableVertexAttribArray 0", "enableVertexAttribArray 1", "disableVertexAttribArray 2"}},
        {0, {"disableVertexAttribArray 1"}},
    };
    for (const Case& c : cases) {
        recorder.clear();
        g2d::glStateEnableVertexAttribs(c.flags);
        EXPECT_EQ(recorder.calls(), c.expected) << "flags " << c.flags;
        // Nothing here binds a vertex array, so the record stays 0 through every case.
        EXPECT_EQ(g2d::glStateCache.vertexArray, 0u);
    }

    // A bound vertex array is unbound before any attribute is touched.
    g2d::glStateBindVAO(12);
    recorder.clear();
    g2d::glStateEnableVertexAttribs(1);
    EXPECT_EQ(recorder.calls(), (Calls{"bindVertexArray 0", "enableVertexAttribArray 0"}));
}

TEST_F(GLStateCacheTest, InvalidateForgetsEverythingButTheVertexArray) {
    g2d::glStateUseProgram(2);
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE);
    g2d::glStateBindTexture2DOnUnit(5, 9);
    g2d::glStateEnableVertexAttribs(7);
    g2d::glStateBindVAO(12);
    // These two fields are set directly, so the test can show that invalidate puts them back to -1
    // and 0.
    g2d::glStateCache.projectionMarker = 3;
    g2d::glStateCache.serverState = 4;

    g2d::glStateInvalidate();
    EXPECT_EQ(g2d::glStateCache.projectionMarker, -1);
    // 0xFFFFFFFF in the program, texture and blend records is why every set after invalidate
    // reaches GL, as the calls below show.
    EXPECT_EQ(g2d::glStateCache.currentProgram, 0xFFFFFFFFu);
    for (uint32_t t : g2d::glStateCache.boundTextures) EXPECT_EQ(t, 0xFFFFFFFFu);
    EXPECT_EQ(g2d::glStateCache.blendSource, 0xFFFFFFFFu);
    EXPECT_EQ(g2d::glStateCache.blendDestination, 0xFFFFFFFFu);
    EXPECT_FALSE(g2d::glStateCache.positionAttribEnabled);
    EXPECT_FALSE(g2d::glStateCache.colorAttribEnabled);
    EXPECT_FALSE(g2d::glStateCache.texCoordsAttribEnabled);
    EXPECT_EQ(g2d::glStateCache.serverState, 0);

    recorder.clear();
    // The recorded VAO survived invalidate, so binding 12 again is still skipped.
    g2d::glStateBindVAO(12);
    EXPECT_TRUE(recorder.calls().empty());
    g2d::glStateUseProgram(2);
    g2d::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE);
    g2d::glStateBindTexture2DOnUnit(5, 9);
    EXPECT_EQ(recorder.calls(), (Calls{"useProgram 2", "enable 0xbe2", "blendFunc 0x302 0x1", "activeTexture 0x84c5",
                                       "bindTexture 0xde1 9"}));

    g2d::glStateCache.projectionMarker = 3;
    // Marking the projection changed sets the marker to -1, the same value invalidate leaves.
    g2d::glStateMarkProjectionChanged();
    EXPECT_EQ(g2d::glStateCache.projectionMarker, -1);
}

}  // namespace
