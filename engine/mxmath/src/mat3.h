// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c.
#pragma once

struct mxMat3 {
    float mat[9];
};
