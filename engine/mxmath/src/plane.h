// A plane a*x + b*y + c*z + d = 0.
#pragma once

struct mxPlane {
    float a, b, c, d;
};
