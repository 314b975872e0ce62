// The GL entry points that the state cache and the program's uniform setters reach. They go
// through this table so that a test can record every call that actually reaches GL (the whole
// point of both caches is to skip calls). Main thread only.
#pragma once

#include "engine/renderer/GxGL.h"

namespace g2d {

struct GxGLFunctions {
    void (*useProgram)(GLuint program);
    void (*deleteProgram)(GLuint program);
    void (*enable)(GLenum cap);
    void (*disable)(GLenum cap);
    void (*blendFunc)(GLenum source, GLenum destination);
    void (*activeTexture)(GLenum unit);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*deleteTextures)(GLsizei count, const GLuint* textures);
    void (*bindVertexArray)(GLuint array);
    void (*enableVertexAttribArray)(GLuint index);
    void (*disableVertexAttribArray)(GLuint index);
    void (*shaderSource)(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths);
    void (*uniform1i)(GLint location, GLint v0);
    void (*uniform2i)(GLint location, GLint v0, GLint v1);
    void (*uniform3i)(GLint location, GLint v0, GLint v1, GLint v2);
    void (*uniform4i)(GLint location, GLint v0, GLint v1, GLint v2, GLint v3);
    void (*uniform2iv)(GLint location, GLsizei count, const GLint* values);
    void (*uniform3iv)(GLint location, GLsizei count, const GLint* values);
    void (*uniform4iv)(GLint location, GLsizei count, const GLint* values);
    void (*uniform1f)(GLint location, GLfloat v0);
    void (*uniform2f)(GLint location, GLfloat v0, GLfloat v1);
    void (*uniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    void (*uniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void (*uniform2fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniform3fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniform4fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
};

// The table in use; starts as the real GL entry points.
extern GxGLFunctions gxGL;
// The real entry points, for restoring the table.
const GxGLFunctions& gxGLDefaultFunctions();

// Whether a GL context is current on this thread. Without one (a board run with no window) GL
// answers no version and nothing can be uploaded.
bool glContextIsCurrent();

}  // namespace g2d
