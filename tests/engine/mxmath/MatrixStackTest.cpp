/*
 * Tests the GL-style matrix stacks in mxmath, which are three stacks chosen by mode (model-view,
 * projection and texture), each holding one identity once it is first used. Push, pop, multiply,
 * load and translate act on the stack of the current mode, while mxGLGetMatrix reads any mode's
 * top without switching to it. The raw mx_mat4_stack is also driven directly to check when its
 * capacity grows and that growing keeps every entry. A death test checks that popping or using an
 * empty stack, or choosing an unknown mode, stops with its assertion.
 */
#include <gtest/gtest.h>

#include "engine/mxmath/mxmath.h"

namespace {

class MxGLStack : public ::testing::Test {
protected:
    // Freeing the stacks before and after each test keeps state from carrying over, since the
    // first test shows that freed stacks come back as one identity each with model-view current.
    void SetUp() override { mxGLFreeAll(); }
    void TearDown() override { mxGLFreeAll(); }
};

// The tests identify entries by mat[12], which holds the x translation in this column-major
// layout.
mxMat4 translation(float x) {
    mxMat4 m;
    mxMat4Translation(&m, x, 0, 0);
    return m;
}

TEST_F(MxGLStack, EachStackStartsWithOneIdentityAndGetMatrixFollowsTheMode) {
    mxMat4 out;
    mxGLGetMatrix(MX_GL_PROJECTION, &out);
    EXPECT_TRUE(mxMat4IsIdentity(&out));

    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLTranslatef(1, 0, 0);
    mxGLMatrixMode(MX_GL_TEXTURE);
    mxGLScalef(2, 2, 2);
    mxGLMatrixMode(MX_GL_MODELVIEW);
    // A 90 degree turn about z puts (cos, sin) = (0, 1) in column 0 and (-1, 0) in column 1, so
    // mat[1] = 1 and mat[4] = -1.
    mxGLRotatef(90, 0, 0, 5);  // axis need not be unit length

    mxGLGetMatrix(MX_GL_PROJECTION, &out);
    EXPECT_EQ(out.mat[12], 1.0f);
    mxGLGetMatrix(MX_GL_TEXTURE, &out);
    EXPECT_EQ(out.mat[0], 2.0f);
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_NEAR(out.mat[1], 1.0f, 1e-4f);
    EXPECT_NEAR(out.mat[4], -1.0f, 1e-4f);

    mxMat4 untouched;
    for (float& e : untouched.mat) e = 3.0f;
    // A mode outside the three leaves the output as it was, shown by filling it with 3 beforehand.
    mxGLGetMatrix(0x1703, &untouched);
    for (float e : untouched.mat) EXPECT_EQ(e, 3.0f);

    // Freed stacks come back as one identity each, model-view current.
    mxGLFreeAll();
    mxGLTranslatef(4, 0, 0);
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 4.0f);
    mxGLGetMatrix(MX_GL_PROJECTION, &out);
    EXPECT_TRUE(mxMat4IsIdentity(&out));
}

TEST_F(MxGLStack, PushPopMultiplyAndLoad) {
    mxGLLoadIdentity();
    mxGLTranslatef(1, 0, 0);
    mxGLPushMatrix();
    mxGLTranslatef(2, 0, 0);
    mxMat4 out;
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 3.0f);
    mxGLPopMatrix();
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 1.0f);

    mxMat4 s;
    mxMat4Scaling(&s, 2, 2, 2);
    mxGLMultMatrix(&s);  // top = top * s: translation untouched, scale applied
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 1.0f);
    EXPECT_EQ(out.mat[0], 2.0f);

    mxMat4 loaded = translation(9);
    mxGLLoadMatrix(&loaded);
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 9.0f);
}

// Capacity starts at 30 and grows by 50 on the push that fills the last slot: the 30th push gives
// 80, and the 80th push (30 + 50) gives 130.
TEST_F(MxGLStack, StackGrowsOnThePushThatFillsItWithoutLosingEntries) {
    mx_mat4_stack st;
    mx_mat4_stack_initialize(&st);
    EXPECT_EQ(st.capacity, 30);
    for (int i = 0; i < 29; ++i) {
        mxMat4 m = translation(float(i));
        mx_mat4_stack_push(&st, &m);
    }
    EXPECT_EQ(st.capacity, 30);
    mxMat4 m = translation(29);
    mx_mat4_stack_push(&st, &m);  // the 30th push fills the last slot
    EXPECT_EQ(st.capacity, 80);
    EXPECT_EQ(st.item_count, 30);
    EXPECT_EQ(st.top->mat[12], 29.0f);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(st.stack[i].mat[12], float(i));
    for (int i = 0; i < 50; ++i) {
        mxMat4 n = translation(float(30 + i));
        mx_mat4_stack_push(&st, &n);
    }
    EXPECT_EQ(st.capacity, 130);
    // 79 pops from 80 entries leave entry 0; after each pop the top holds translation i - 1.
    for (int i = 79; i >= 1; --i) {
        mx_mat4_stack_pop(&st, nullptr);
        EXPECT_EQ(st.top->mat[12], float(i - 1));
    }
    mx_mat4_stack_release(&st);
    EXPECT_EQ(st.capacity, 0);
    EXPECT_EQ(st.top, nullptr);

    // Through the GL interface: the lazy identity plus 29 pushes, each copying the top.
    for (int i = 0; i < 29; ++i) {
        mxGLPushMatrix();
        mxGLTranslatef(1, 0, 0);
    }
    mxMat4 out;
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 29.0f);
    // Each pop drops one step of 1, so the top goes back from 28 down to the lazy identity at 0.
    for (int i = 28; i >= 0; --i) {
        mxGLPopMatrix();
        mxGLGetMatrix(MX_GL_MODELVIEW, &out);
        EXPECT_EQ(out.mat[12], float(i));
    }
}

using MxGLStackDeathTest = MxGLStack;

// Each block runs in a child process, and its message is matched as a regular expression against
// the assertion text; the first pop fails because the stacks were freed in SetUp and nothing has
// created one yet.
TEST_F(MxGLStackDeathTest, MisuseStopsWithItsAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(mxGLPopMatrix(), "initialized && \"Cannot Pop empty matrix stack\"");
    EXPECT_DEATH(mxGLMatrixMode(0x1234), "Invalid matrix mode specified");
    EXPECT_DEATH(
        {
            mxGLPopMatrix();  // the lazy identity is gone
            mxGLPopMatrix();
        },
        "Cannot Pop empty matrix stack");
    // mxGLLoadIdentity creates the stack, so the second pop reaches the raw stack's own empty
    // check rather than the check on an uninitialised stack.
    EXPECT_DEATH(
        {
            mxGLLoadIdentity();
            mxGLPopMatrix();
            mxGLPopMatrix();
        },
        "stack->item_count && \"Cannot pop an empty stack\"");
    EXPECT_DEATH(
        {
            mxGLLoadIdentity();
            mxGLPopMatrix();
            mxGLTranslatef(1, 0, 0);  // no current matrix: never touches storage[-1]
        },
        "empty");
}

}  // namespace
