/*
 * Swaps the engine's GL function table, g2d::gxGL, for a table of recording functions while a
 * GLCallRecorder lives. Each recording function appends one line of text to a file-wide list and,
 * when forwarding is on, passes the call on to the default function. The constructor clears the
 * list, sets forwarding and installs the table. The destructor puts the default table back and
 * clears the list. The list and flag are file-static, so every recorder shares them, and only
 * calls the engine makes through gxGL are seen.
 */
#include "tests/engine/renderer/GLCallRecorder.h"

#include <cstdio>

namespace gltest {

namespace {

std::vector<std::string> s_calls;
bool s_forward = false;

// Text past 255 characters is cut off by snprintf; the format must match the argument types, since
// they pass through C varargs.
template <typename... Args>
void record(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    s_calls.push_back(text);
}

// Forwarding goes to the default table, not through gxGL, which holds the recording functions
// while a recorder lives, so a forwarded call is neither recorded twice nor looped back.
const g2d::GxGLFunctions& real() { return g2d::gxGLDefaultFunctions(); }

// Used as the last statement of each wrapper; the call happens only when forwarding is on.
#define FORWARD(call) \
    if (s_forward) real().call

void useProgram(GLuint p) { record("useProgram %u", p); FORWARD(useProgram(p)); }
void deleteProgram(GLuint p) { record("deleteProgram %u", p); FORWARD(deleteProgram(p)); }
void enable(GLenum c) { record("enable 0x%x", c); FORWARD(enable(c)); }
void disable(GLenum c) { record("disable 0x%x", c); FORWARD(disable(c)); }
void blendFunc(GLenum s, GLenum d) { record("blendFunc 0x%x 0x%x", s, d); FORWARD(blendFunc(s, d)); }
void activeTexture(GLenum u) { record("activeTexture 0x%x", u); FORWARD(activeTexture(u)); }
void bindTexture(GLenum t, GLuint n) { record("bindTexture 0x%x %u", t, n); FORWARD(bindTexture(t, n)); }
// Records the count and only the first name, so n must point to at least one name.
void deleteTextures(GLsizei c, const GLuint* n) { record("deleteTextures %d %u", c, n[0]); FORWARD(deleteTextures(c, n)); }
void bindVertexArray(GLuint a) { record("bindVertexArray %u", a); FORWARD(bindVertexArray(a)); }
void enableVertexAttribArray(GLuint i) { record("enableVertexAttribArray %u", i); FORWARD(enableVertexAttribArray(i)); }
void disableVertexAttribArray(GLuint i) { record("disableVertexAttribArray %u", i); FORWARD(disableVertexAttribArray(i)); }
void shaderSource(GLuint s, GLsizei c, const GLchar* const* str, const GLint* l) {
    // "terminated" when no lengths are passed, meaning the strings end in a null; the shader
    // header test expects "shaderSource 2 terminated".
    record("shaderSource %d %s", c, l ? "lengths" : "terminated");
    FORWARD(shaderSource(s, c, str, l));
}
void uniform1i(GLint l, GLint a) { record("uniform1i %d %d", l, a); FORWARD(uniform1i(l, a)); }
void uniform2i(GLint l, GLint a, GLint b) { record("uniform2i %d %d %d", l, a, b); FORWARD(uniform2i(l, a, b)); }
// Only the location is recorded for these two.
void uniform3i(GLint l, GLint a, GLint b, GLint c) { record("uniform3i %d", l); FORWARD(uniform3i(l, a, b, c)); }
void uniform4i(GLint l, GLint a, GLint b, GLint c, GLint d) { record("uniform4i %d", l); FORWARD(uniform4i(l, a, b, c, d)); }
void uniform2iv(GLint l, GLsizei n, const GLint* v) { record("uniform2iv %d %d", l, n); FORWARD(uniform2iv(l, n, v)); }
void uniform3iv(GLint l, GLsizei n, const GLint* v) { record("uniform3iv %d %d", l, n); FORWARD(uniform3iv(l, n, v)); }
void uniform4iv(GLint l, GLsizei n, const GLint* v) { record("uniform4iv %d %d", l, n); FORWARD(uniform4iv(l, n, v)); }
// %g prints at most six significant digits, so 0.5 is recorded as "0.5".
void uniform1f(GLint l, GLfloat a) { record("uniform1f %d %g", l, a); FORWARD(uniform1f(l, a)); }
void uniform2f(GLint l, GLfloat a, GLfloat b) { record("uniform2f %d %g %g", l, a, b); FORWARD(uniform2f(l, a, b)); }
void uniform3f(GLint l, GLfloat a, GLfloat b, GLfloat c) { record("uniform3f %d %g %g %g", l, a, b, c); FORWARD(uniform3f(l, a, b, c)); }
void uniform4f(GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    // %.7g keeps seven significant digits, which the time test matches with its own %.7g of sinf
    // and cosf.
    record("uniform4f %d %.7g %.7g %.7g %.7g", l, a, b, c, d);
    FORWARD(uniform4f(l, a, b, c, d));
}
void uniform2fv(GLint l, GLsizei n, const GLfloat* v) { record("uniform2fv %d %d", l, n); FORWARD(uniform2fv(l, n, v)); }
void uniform3fv(GLint l, GLsizei n, const GLfloat* v) { record("uniform3fv %d %d", l, n); FORWARD(uniform3fv(l, n, v)); }
void uniform4fv(GLint l, GLsizei n, const GLfloat* v) { record("uniform4fv %d %d", l, n); FORWARD(uniform4fv(l, n, v)); }
void uniformMatrix4fv(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    record("uniformMatrix4fv %d %d %d", l, n, (int)t);
    FORWARD(uniformMatrix4fv(l, n, t, v));
}

#undef FORWARD

// Filled by position, so the entries must follow the member order of GxGLFunctions; two swapped
// functions of the same type, such as enable and disable, would still compile.
const g2d::GxGLFunctions kRecording = {
    useProgram,   deleteProgram, enable,     disable,    blendFunc,  activeTexture,    bindTexture,
    deleteTextures, bindVertexArray, enableVertexAttribArray, disableVertexAttribArray, shaderSource,
    uniform1i,    uniform2i,     uniform3i,  uniform4i,  uniform2iv, uniform3iv,       uniform4iv,
    uniform1f,    uniform2f,     uniform3f,  uniform4f,  uniform2fv, uniform3fv,       uniform4fv,
    uniformMatrix4fv,
};

}  // namespace

// The call list and forwarding flag are file-wide, so a second recorder clears the first one's
// calls and sets forwarding for both.
GLCallRecorder::GLCallRecorder(bool forward) {
    s_calls.clear();
    s_forward = forward;
    g2d::gxGL = kRecording;
}

// Restores the default table whatever was installed before the recorder.
GLCallRecorder::~GLCallRecorder() {
    g2d::gxGL = g2d::gxGLDefaultFunctions();
    s_calls.clear();
}

const std::vector<std::string>& GLCallRecorder::calls() const { return s_calls; }

// compare runs over the prefix's length: a call shorter than the prefix never matches, and an
// empty prefix matches every call.
std::vector<std::string> GLCallRecorder::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : s_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

// Leaves the installed table and the forwarding flag as they are.
void GLCallRecorder::clear() { s_calls.clear(); }

}  // namespace gltest
