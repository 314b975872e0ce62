// The GL state cache: the engine changes program, blending, 2D texture bindings, the vertex array
// and the enabled vertex attributes only through these functions, which skip every call whose
// value GL already holds. A plain GL change behind their back leaves the record wrong. Main thread
// only, with the GL context current.
#pragma once

#include <cstdint>

#include "engine/renderer/GxGL.h"

namespace g2d {

// Vertex attribute indices of the built-in programs.
enum GxVertexAttribIndex {
    kGxVertexAttrib_Position = 0,
    kGxVertexAttrib_Color = 1,
    kGxVertexAttrib_TexCoords = 2,
};

// Bits taken by glStateEnableVertexAttribs.
enum GxVertexAttribFlag {
    kGxVertexAttribFlag_None = 0,
    kGxVertexAttribFlag_Position = 1 << 0,
    kGxVertexAttribFlag_Color = 1 << 1,
    kGxVertexAttribFlag_TexCoords = 1 << 2,
    kGxVertexAttribFlag_PosColorTex = kGxVertexAttribFlag_Position | kGxVertexAttribFlag_Color | kGxVertexAttribFlag_TexCoords,
};

const int kGxMaxActiveTexture = 16;

// All bits set matches no GL name or enum, so the next request always reaches GL.
struct GxGLStateCacheRecord {
    int32_t projectionMarker;
    uint32_t currentProgram;
    uint32_t boundTextures[kGxMaxActiveTexture];
    uint32_t blendSource;
    uint32_t blendDestination;
    bool positionAttribEnabled;
    bool colorAttribEnabled;
    bool texCoordsAttribEnabled;
    int32_t serverState;
    uint32_t vertexArray;
};

extern GxGLStateCacheRecord glStateCache;

// Frees the GL matrix stacks and forgets everything but the bound vertex array.
void glStateInvalidate();
void glStateUseProgram(GLuint program);
void glStateDeleteProgram(GLuint program);
void glStateBlendFunc(GLenum source, GLenum destination);
// (GL_ONE, GL_ZERO) only disables blending; any other pair enables it and sets the function.
void glStateSetBlending(GLenum source, GLenum destination);
void glStateBindTexture2D(GLuint texture);
// unit: 0 to 15.
void glStateBindTexture2DOnUnit(GLuint unit, GLuint texture);
void glStateDeleteTexture(GLuint texture);
// Only that unit's entry is forgotten; other units are not searched.
void glStateDeleteTextureOnUnit(GLuint unit, GLuint texture);
void glStateBindVAO(GLuint vertexArray);
// Does nothing: blending is switched only by glStateBlendFunc.
void glStateEnable(int flags);
// Unbinds any vertex array first, so attribute pointers set afterwards belong to the default one.
void glStateEnableVertexAttribs(unsigned int flags);
void glStateMarkProjectionChanged();

}  // namespace g2d
