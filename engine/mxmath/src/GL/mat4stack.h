// A growable stack of 4x4 matrices; it never shrinks, so a steady frame allocates nothing.
#pragma once

#include "engine/mxmath/src/mat4.h"

struct mx_mat4_stack {
    int capacity;     // matrices the storage holds
    int item_count;   // matrices pushed
    mxMat4* top;      // current matrix inside the storage, null when empty or released
    mxMat4* stack;    // storage
};

void mx_mat4_stack_initialize(mx_mat4_stack* stack);
mxMat4* mx_mat4_stack_push(mx_mat4_stack* stack, const mxMat4* item);
mxMat4* mx_mat4_stack_pop(mx_mat4_stack* stack, mxMat4* pOut);
void mx_mat4_stack_release(mx_mat4_stack* stack);
