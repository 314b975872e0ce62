/*
 * Fills the GL call table with the real entry points and keeps a copy of them, so a test can swap
 * gxGL for recording functions and later restore it from gxGLDefaultFunctions.
 */
#include "engine/renderer/GxGLFunctions.h"

namespace g2d {

namespace {

// Core vertex-array objects stand in for the APPLE extension of the original platform.
void bindVertexArrayCore(GLuint array) { glBindVertexArray(array); }

// The initialiser is positional, so its order must match the fields of GxGLFunctions exactly, or a
// call reaches the wrong GL function.
const GxGLFunctions kDefault = {
    glUseProgram,
    glDeleteProgram,
    glEnable,
    glDisable,
    glBlendFunc,
    glActiveTexture,
    glBindTexture,
    glDeleteTextures,
    bindVertexArrayCore,
    glEnableVertexAttribArray,
    glDisableVertexAttribArray,
    glShaderSource,
    glUniform1i,
    glUniform2i,
    glUniform3i,
    glUniform4i,
    glUniform2iv,
    glUniform3iv,
    glUniform4iv,
    glUniform1f,
    glUniform2f,
    glUniform3f,
    glUniform4f,
    glUniform2fv,
    glUniform3fv,
    glUniform4fv,
    glUniformMatrix4fv,
};

}  // namespace

GxGLFunctions gxGL = kDefault;

const GxGLFunctions& gxGLDefaultFunctions() { return kDefault; }

bool glContextIsCurrent() { return glGetString(GL_VERSION) != nullptr; }

}  // namespace g2d
