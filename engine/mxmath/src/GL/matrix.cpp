/*
 * Holds three matrix stacks in file-level state, plus a pointer to the one the mode selects. Every
 * call except pop and free first creates the stacks, each seeded with one identity, so no setup
 * call is needed. Translate, rotate, scale and multiply post-multiply the current top, so with
 * column vectors the newest transform acts on vertices first. Push duplicates the top for a later
 * pop to restore; popping the seed leaves an empty stack, and the next call that reads the top
 * asserts. Free releases all three, and the next call starts over with fresh identities.
 */
#include "engine/mxmath/src/GL/matrix.h"

#include "engine/mxmath/src/GL/mat4stack.h"
#include "engine/mxmath/src/utility.h"
#include "engine/mxmath/src/vec3.h"

static mx_mat4_stack modelview_matrix_stack;
static mx_mat4_stack projection_matrix_stack;
static mx_mat4_stack texture_matrix_stack;
static mx_mat4_stack* current_stack = nullptr;
static bool initialized = false;

static void mxGLInitialiseStacks() {
    if (initialized) return;
    mx_mat4_stack_initialize(&modelview_matrix_stack);
    mx_mat4_stack_initialize(&projection_matrix_stack);
    mx_mat4_stack_initialize(&texture_matrix_stack);
    current_stack = &modelview_matrix_stack;
    initialized = true;
    // Each stack starts with one identity, so currentTop has a matrix before any push.
    mxMat4 identity;
    mxMat4Identity(&identity);
    mx_mat4_stack_push(&modelview_matrix_stack, &identity);
    mx_mat4_stack_push(&projection_matrix_stack, &identity);
    mx_mat4_stack_push(&texture_matrix_stack, &identity);
}

// The current matrix; a stack popped to empty has none.
static mxMat4* currentTop() {
    mxMat4* top = current_stack->top;
    mxAssert(top && "The current matrix stack is empty");
    return top;
}

void mxGLMatrixMode(int mode) {
    mxGLInitialiseStacks();
    switch (mode) {
        case MX_GL_MODELVIEW: current_stack = &modelview_matrix_stack; break;
        case MX_GL_PROJECTION: current_stack = &projection_matrix_stack; break;
        case MX_GL_TEXTURE: current_stack = &texture_matrix_stack; break;
        default: mxAssert(0 && "Invalid matrix mode specified"); break;
    }
}

void mxGLPushMatrix(void) {
    mxGLInitialiseStacks();
    // Copy first: the push may move the storage the top lives in.
    mxMat4 top;
    mxMat4Assign(&top, currentTop());
    mx_mat4_stack_push(current_stack, &top);
}

void mxGLPopMatrix(void) {
    // Pop does not create the stacks, so popping before any other call fails here rather than
    // popping a freshly seeded identity.
    mxAssert(initialized && "Cannot Pop empty matrix stack");
    mx_mat4_stack_pop(current_stack, nullptr);
}

void mxGLLoadIdentity(void) {
    mxGLInitialiseStacks();
    mxMat4Identity(currentTop());
}

void mxGLLoadMatrix(const mxMat4* pIn) {
    mxGLInitialiseStacks();
    mxMat4* top = currentTop();
    // Loading the top into itself is skipped because mxMat4Assign asserts on self-assignment.
    if (top != pIn) mxMat4Assign(top, pIn);
}

void mxGLMultMatrix(const mxMat4* pIn) {
    mxGLInitialiseStacks();
    mxMat4* top = currentTop();
    mxMat4Multiply(top, top, pIn);
}

void mxGLTranslatef(float x, float y, float z) {
    mxGLInitialiseStacks();
    mxMat4 translation;
    mxMat4Translation(&translation, x, y, z);
    mxMat4* top = currentTop();
    // Here top becomes top x T. After a translate by (10,0,0) then a scale by 2, the point (1,0,0)
    // is first scaled to (2,0,0), then moved to (12,0,0).
    mxMat4Multiply(top, top, &translation);
}

void mxGLRotatef(float angle, float x, float y, float z) {
    mxGLInitialiseStacks();
    mxVec3 axis;
    mxVec3Fill(&axis, x, y, z);
    mxMat4 rotation;
    mxMat4RotationAxisAngle(&rotation, &axis, mxDegreesToRadians(angle));
    mxMat4* top = currentTop();
    mxMat4Multiply(top, top, &rotation);
}

void mxGLScalef(float x, float y, float z) {
    mxGLInitialiseStacks();
    mxMat4 scaling;
    mxMat4Scaling(&scaling, x, y, z);
    mxMat4* top = currentTop();
    mxMat4Multiply(top, top, &scaling);
}

void mxGLGetMatrix(int mode, mxMat4* pOut) {
    mxGLInitialiseStacks();
    const mx_mat4_stack* stack;
    switch (mode) {
        case MX_GL_MODELVIEW: stack = &modelview_matrix_stack; break;
        case MX_GL_PROJECTION: stack = &projection_matrix_stack; break;
        case MX_GL_TEXTURE: stack = &texture_matrix_stack; break;
        // An unknown mode returns silently, unlike mxGLMatrixMode, which asserts.
        default: return;
    }
    mxAssert(stack->top && "The matrix stack is empty");
    if (stack->top != pOut) mxMat4Assign(pOut, stack->top);
}

void mxGLFreeAll(void) {
    mx_mat4_stack_release(&modelview_matrix_stack);
    mx_mat4_stack_release(&texture_matrix_stack);
    mx_mat4_stack_release(&projection_matrix_stack);
    initialized = false;
    current_stack = nullptr;
}
