// Plain vertex, colour and blend records shared by everything that draws.
#pragma once

#include <cstdint>

#include "engine/renderer/GxGL.h"

namespace g2d {

struct _gxColor3B {
    uint8_t r, g, b;
};

struct _gxColor4B {
    uint8_t r, g, b, a;
};

// Red, green, blue, alpha as floats in 0 .. 1.
struct GxColor4F {
    float r, g, b, a;
};

struct _gxVertex2F {
    float x, y;
};

struct _gxVertex3F {
    float x, y, z;
};

struct _gxTex2F {
    float u, v;
};

// One corner of a textured quad: 24 bytes.
struct _gxTexturedVertex {
    _gxVertex3F vertices;
    _gxColor4B colors;
    _gxTex2F texCoords;
};

// Four corners in the order top-left, bottom-left, top-right, bottom-right: 96 bytes.
struct _gxTexturedQuad {
    _gxTexturedVertex tl;
    _gxTexturedVertex bl;
    _gxTexturedVertex tr;
    _gxTexturedVertex br;
};

// A vertex of a two-dimensional fan: 20 bytes.
struct _gxTexturedVertex2D {
    _gxVertex2F vertices;
    _gxColor4B colors;
    _gxTex2F texCoords;
};

// Source and destination factors of glBlendFunc.
struct _gxBlendFunc {
    GLenum src;
    GLenum dst;
};

static_assert(sizeof(_gxTexturedVertex) == 24, "vertex layout read by GL");
static_assert(sizeof(_gxTexturedQuad) == 96, "quad layout read by GL");
static_assert(sizeof(_gxTexturedVertex2D) == 20, "fan vertex layout read by GL");

}  // namespace g2d
