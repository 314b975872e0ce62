/*
 * Keeps matrices in one malloc'd block that grows by a fixed step and never shrinks. Push copies
 * the value in and returns the new top. Pop only moves the count and top back. Release frees the
 * block and zeroes every field.
 */
#include "engine/mxmath/src/GL/mat4stack.h"

#include <cstdlib>
#include <cstring>

#include "engine/mxmath/src/utility.h"

static const int kInitialSize = 30;
static const int kIncrement = 50;

void mx_mat4_stack_initialize(mx_mat4_stack* stack) {
    stack->stack = static_cast<mxMat4*>(std::malloc(sizeof(mxMat4) * kInitialSize));
    mxAssert(stack->stack && "Out of memory for the matrix stack");
    stack->capacity = kInitialSize;
    stack->top = nullptr;
    stack->item_count = 0;
}

mxMat4* mx_mat4_stack_push(mx_mat4_stack* stack, const mxMat4* item) {
    // After release the capacity is 0, so a push without a fresh initialize fails this assert.
    mxAssert(stack->item_count < stack->capacity && "Matrix stack storage missing");
    stack->top = &stack->stack[stack->item_count];
    mxMat4Assign(stack->top, item);
    stack->item_count++;
    // Growing as soon as the block is full keeps a free slot for the next push: with 30 slots, the
    // 30th push moves everything into 80.
    if (stack->item_count >= stack->capacity) {
        // Grow on the push that fills the last free slot.
        int newCapacity = stack->capacity + kIncrement;
        mxMat4* storage = static_cast<mxMat4*>(std::malloc(sizeof(mxMat4) * newCapacity));
        mxAssert(storage && "Out of memory for the matrix stack");
        std::memcpy(storage, stack->stack, sizeof(mxMat4) * stack->capacity);
        std::free(stack->stack);
        stack->stack = storage;
        stack->capacity = newCapacity;
        // The top is re-pointed because the block it pointed into has just been freed.
        stack->top = &stack->stack[stack->item_count - 1];
    }
    return stack->top;
}

mxMat4* mx_mat4_stack_pop(mx_mat4_stack* stack, mxMat4* pOut) {
    mxAssert(stack->item_count && "Cannot pop an empty stack");
    stack->item_count--;
    // An emptied stack designates no matrix (never storage[-1]).
    stack->top = stack->item_count ? &stack->stack[stack->item_count - 1] : nullptr;
    return stack->top;
}

void mx_mat4_stack_release(mx_mat4_stack* stack) {
    std::free(stack->stack);
    stack->stack = nullptr;
    stack->top = nullptr;
    stack->item_count = 0;
    stack->capacity = 0;
}
