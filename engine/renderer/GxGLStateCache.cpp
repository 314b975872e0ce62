/*
 * Keeps a record of the GL state last set and passes a change to GL through gxGL only when it
 * differs from that record. Entries set to kUnknown never match a real request, so the first
 * request after start, or after glStateInvalidate, always reaches GL.
 */
#include "engine/renderer/GxGLStateCache.h"

#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLFunctions.h"

namespace g2d {

namespace {
const uint32_t kUnknown = 0xFFFFFFFFu;
}

// Fields follow GxGLStateCacheRecord. The attributes are recorded off and the vertex array as 0,
// matching GL's defaults, so a first glStateBindVAO(0) makes no call.
GxGLStateCacheRecord glStateCache = {
    -1,
    kUnknown,
    {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
     kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown},
    kUnknown,
    kUnknown,
    false,
    false,
    false,
    0,
    0,
};

void glStateInvalidate() {
    mxGLFreeAll();
    glStateCache.projectionMarker = -1;
    glStateCache.positionAttribEnabled = false;
    glStateCache.colorAttribEnabled = false;
    glStateCache.texCoordsAttribEnabled = false;
    glStateCache.currentProgram = kUnknown;
    // Every unit is forgotten, so the next bind on any unit reaches GL.
    for (uint32_t& t : glStateCache.boundTextures) t = kUnknown;
    glStateCache.blendSource = kUnknown;
    glStateCache.blendDestination = kUnknown;
    glStateCache.serverState = 0;
}

void glStateUseProgram(GLuint program) {
    if (program == glStateCache.currentProgram) return;
    glStateCache.currentProgram = program;
    gxGL.useProgram(program);
}

void glStateDeleteProgram(GLuint program) {
    // Forgetting a deleted program lets a new program that gets the same name be made current
    // again.
    if (program == glStateCache.currentProgram) glStateCache.currentProgram = kUnknown;
    gxGL.deleteProgram(program);
}

void glStateBlendFunc(GLenum source, GLenum destination) {
    if (source == glStateCache.blendSource && destination == glStateCache.blendDestination) return;
    glStateCache.blendSource = source;
    glStateCache.blendDestination = destination;
    // The pair is recorded only when it changes; glStateSetBlending itself always calls GL.
    glStateSetBlending(source, destination);
}

void glStateSetBlending(GLenum source, GLenum destination) {
    if (source == GL_ONE && destination == GL_ZERO) {
        gxGL.disable(GL_BLEND);
    } else {
        gxGL.enable(GL_BLEND);
        gxGL.blendFunc(source, destination);
    }
}

void glStateBindTexture2D(GLuint texture) { glStateBindTexture2DOnUnit(0, texture); }

void glStateBindTexture2DOnUnit(GLuint unit, GLuint texture) {
    if (unit >= (GLuint)kGxMaxActiveTexture) return;  // caller error; never index past the record
    if (glStateCache.boundTextures[unit] == texture) return;
    glStateCache.boundTextures[unit] = texture;
    // The active unit is not recorded, so it is selected every time. This must come before the
    // bind, because the bind applies to the active unit.
    gxGL.activeTexture(GL_TEXTURE0 + unit);
    gxGL.bindTexture(GL_TEXTURE_2D, texture);
}

void glStateDeleteTexture(GLuint texture) { glStateDeleteTextureOnUnit(0, texture); }

void glStateDeleteTextureOnUnit(GLuint unit, GLuint texture) {
    // Forgetting the name matters because GL may hand it out again for a new texture, which would
    // otherwise be taken as already bound.
    if (unit < (GLuint)kGxMaxActiveTexture && glStateCache.boundTextures[unit] == texture)
        glStateCache.boundTextures[unit] = kUnknown;
    gxGL.deleteTextures(1, &texture);
}

void glStateBindVAO(GLuint vertexArray) {
    if (glStateCache.vertexArray == vertexArray) return;
    glStateCache.vertexArray = vertexArray;
    gxGL.bindVertexArray(vertexArray);
}

void glStateEnable(int flags) { (void)flags; }

namespace {
void switchAttrib(bool wanted, bool* recorded, GLuint index) {
    if (wanted == *recorded) return;
    if (wanted)
        gxGL.enableVertexAttribArray(index);
    else
        gxGL.disableVertexAttribArray(index);
    *recorded = wanted;
}
}  // namespace

void glStateEnableVertexAttribs(unsigned int flags) {
    // Attribute enables belong to the bound vertex array, so the default one is bound first and
    // the three recorded flags describe it. Example: a call with Position|Color after a
    // Position-only call enables only attribute 1.
    glStateBindVAO(0);
    switchAttrib((flags & kGxVertexAttribFlag_Position) != 0, &glStateCache.positionAttribEnabled, kGxVertexAttrib_Position);
    switchAttrib((flags & kGxVertexAttribFlag_Color) != 0, &glStateCache.colorAttribEnabled, kGxVertexAttrib_Color);
    switchAttrib((flags & kGxVertexAttribFlag_TexCoords) != 0, &glStateCache.texCoordsAttribEnabled, kGxVertexAttrib_TexCoords);
}

void glStateMarkProjectionChanged() { glStateCache.projectionMarker = -1; }

}  // namespace g2d
