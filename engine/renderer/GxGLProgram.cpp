/*
 * Builds a GLSL program from vertex and fragment sources, compiling each with the built-in uniform
 * header in front, then links it and reads the built-in uniform locations. The expected order is
 * initWithShaderSources, bindAttributeLocation for each attribute, link, then
 * lookupBuiltinUniforms. Attribute bindings take effect only at link. Every setUniform call goes
 * through updateUniformCache, a hash from location to the last bytes sent, and reaches GL through
 * gxGL only when those bytes change. Switching and deleting the program go through the state
 * cache, so its record of the current program stays right.
 */
#include "engine/renderer/GxGLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/mxmath/mxmath.h"
#include "engine/renderer/GxGLFunctions.h"
#include "engine/renderer/GxGLStateCache.h"
#include "log/Log.h"

namespace g2d {

// Every shader sees these declarations without writing them. A built-in that a shader never uses
// has no active location, so its lookup gives -1.
const char* const kGxBuiltinUniformHeader =
    "uniform mat4 GX_PMatrix;\n"
    "uniform mat4 GX_MVMatrix;\n"
    "uniform mat4 GX_MVPMatrix;\n"
    "uniform vec4 GX_Time;\n"
    "uniform vec4 GX_SinTime;\n"
    "uniform vec4 GX_CosTime;\n"
    "uniform vec4 GX_Random01;\n"
    "//GX INCLUDES END\n\n";

GxGLProgram::GxGLProgram()
    : m_uProgram(0), m_uVertShader(0), m_uFragShader(0), m_pHashForUniforms(nullptr), m_bUsesTime(false) {
    // Locations start at 0 rather than -1 until lookupBuiltinUniforms replaces them.
    for (GLint& u : m_uUniforms) u = 0;
}

GxGLProgram::~GxGLProgram() {
    // Deleting through the state cache matters because a later program given the same name would
    // otherwise be skipped as already current.
    if (m_uProgram) glStateDeleteProgram(m_uProgram);
    GxGLProgramUniformEntry* entry;
    GxGLProgramUniformEntry* tmp;
    // HASH_ITER keeps the next entry in tmp, which lets the loop delete and free the current one.
    // Each entry owns its value buffer, which is freed before the entry.
    HASH_ITER(hh, m_pHashForUniforms, entry, tmp) {
        HASH_DEL(m_pHashForUniforms, entry);
        std::free(entry->value);
        std::free(entry);
    }
}

bool GxGLProgram::initWithShaderSources(const char* vertexSource, const char* fragmentSource) {
    // The program object is created even when a source is missing or fails, so getProgram is
    // nonzero after this call whatever it returns.
    m_uProgram = glCreateProgram();
    m_uVertShader = m_uFragShader = 0;
    bool ok = true;
    // A null source is skipped rather than counted as an error, and that stage gets no shader
    // attached.
    if (vertexSource) {
        if (!compileShader(&m_uVertShader, GL_VERTEX_SHADER, vertexSource)) {
            vy::log::warning("GxGLProgram: failed to compile vertex shader\n");
            ok = false;
        }
    }
    if (fragmentSource) {
        if (!compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
            vy::log::warning("GxGLProgram: failed to compile fragment shader\n");
            ok = false;
        }
    }
    // Only shaders that compiled are attached, because compileShader deleted and zeroed any that
    // failed.
    if (m_uVertShader) glAttachShader(m_uProgram, m_uVertShader);
    if (m_uFragShader) glAttachShader(m_uProgram, m_uFragShader);
    m_pHashForUniforms = nullptr;
    return ok;
}

bool GxGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) return false;
    // The header goes first, so its declarations come before the shader's own code. Null lengths
    // tell GL that each string ends at its terminator.
    const GLchar* sources[] = {kGxBuiltinUniformHeader, source};
    *shader = glCreateShader(type);
    gxGL.shaderSource(*shader, 2, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        // A bad shader must not end the program: print why, drop the shader and let the caller
        // report the program missing.
        printLog(*shader, false);
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return status == GL_TRUE;
}

void GxGLProgram::printLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The buffer is one byte longer than GL reports, and at least one byte, so log.data() is
    // always a terminated string, empty when there is no log.
    std::vector<char> log(length > 0 ? (size_t)length + 1 : 1, '\0');
    if (length > 0) {
        if (isProgram)
            glGetProgramInfoLog(object, length, nullptr, log.data());
        else
            glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    vy::log::warning("%s info log:\n%s\n", isProgram ? "GxGLProgram: program" : "GxGLProgram: shader", log.data());
}

void GxGLProgram::bindAttributeLocation(const char* attributeName, GLuint index) {
    // The binding takes effect only at the next link, so call this between initWithShaderSources
    // and link.
    glBindAttribLocation(m_uProgram, index, attributeName);
}

bool GxGLProgram::link() {
    glLinkProgram(m_uProgram);
    // The shaders are no longer needed after linking. GL keeps attached shaders until the program
    // goes, so deleting them here frees them along with the program.
    if (m_uVertShader) glDeleteShader(m_uVertShader);
    if (m_uFragShader) glDeleteShader(m_uFragShader);
    m_uVertShader = m_uFragShader = 0;
    GLint status = 0;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    if (!status) {
        printLog(m_uProgram, true);
        return false;
    }
    return true;
}

void GxGLProgram::lookupBuiltinUniforms() {
    static const char* const names[kGxUniform_MAX] = {
        kGxUniformPMatrix_s, kGxUniformMVMatrix_s, kGxUniformMVPMatrix_s, kGxUniformTime_s,
        kGxUniformSinTime_s, kGxUniformCosTime_s,  kGxUniformRandom01_s,  kGxUniformSampler_s,
    };
    // A built-in the shader does not declare or use gets -1, and every setter then skips it
    // through updateUniformCache.
    for (int i = 0; i < kGxUniform_MAX; ++i) m_uUniforms[i] = glGetUniformLocation(m_uProgram, names[i]);
    // Any one of the three time uniforms is enough to make setUniformsForBuiltins compute the time
    // values on each call.
    m_bUsesTime = m_uUniforms[kGxUniformTime] != -1 || m_uUniforms[kGxUniformSinTime] != -1 ||
                  m_uUniforms[kGxUniformCosTime] != -1;
    // glUniform writes to the current program, so this program must be made current before the
    // sampler is pointed at unit 0.
    use();
    setUniformInt(m_uUniforms[kGxUniformSampler], 0);
}

void GxGLProgram::use() { glStateUseProgram(m_uProgram); }

bool GxGLProgram::updateUniformCache(GLint location, const void* data, unsigned int bytes) {
    // A missing uniform has location -1, so its setters store nothing and make no GL call.
    if (location < 0) return false;
    GxGLProgramUniformEntry* entry = nullptr;
    HASH_FIND_INT(m_pHashForUniforms, &location, entry);
    if (!entry) {
        entry = static_cast<GxGLProgramUniformEntry*>(std::calloc(1, sizeof(GxGLProgramUniformEntry)));
        // On allocation failure this answers true. The value still reaches GL, just without a
        // cache entry, and the next call tries to store it again.
        if (!entry) return true;
        // At least one byte is allocated so that a zero-byte value (count 0) still gets a non-null
        // buffer and is not taken as an allocation failure.
        entry->value = std::malloc(bytes ? bytes : 1);
        if (!entry->value) {
            std::free(entry);
            return true;
        }
        std::memcpy(entry->value, data, bytes);
        entry->bytes = bytes;
        entry->location = location;
        HASH_ADD_INT(m_pHashForUniforms, location, entry);
        return true;
    }
    // Example: calling setUniformVec4(3, 1, 0, 0, 1) twice. The first call adds an entry for
    // location 3 and returns true. The second finds the same 16 bytes and returns false, so GL is
    // called only once.
    if (entry->bytes == bytes && std::memcmp(entry->value, data, bytes) == 0) return false;
    // A location set again at another size, such as an array with a different count, has its
    // buffer resized before the copy.
    if (entry->bytes != bytes) {
        void* grown = std::realloc(entry->value, bytes ? bytes : 1);
        if (!grown) return true;
        entry->value = grown;
        entry->bytes = bytes;
    }
    std::memcpy(entry->value, data, bytes);
    return true;
}

void GxGLProgram::setUniformInt(GLint location, GLint i1) {
    // Each setter packs its arguments in the layout the cache compares, then sends them only when
    // the cache reports a change.
    if (updateUniformCache(location, &i1, sizeof(i1))) gxGL.uniform1i(location, i1);
}

void GxGLProgram::setUniformIVec2(GLint location, GLint i1, GLint i2) {
    GLint v[2] = {i1, i2};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform2i(location, i1, i2);
}

void GxGLProgram::setUniformIVec3(GLint location, GLint i1, GLint i2, GLint i3) {
    GLint v[3] = {i1, i2, i3};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform3i(location, i1, i2, i3);
}

void GxGLProgram::setUniformIVec4(GLint location, GLint i1, GLint i2, GLint i3, GLint i4) {
    GLint v[4] = {i1, i2, i3, i4};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform4i(location, i1, i2, i3, i4);
}

void GxGLProgram::setUniformIVec2Array(GLint location, const GLint* ints, unsigned int count) {
    // The size is two ints per element times count; a count of 0 stores and compares zero bytes.
    if (updateUniformCache(location, ints, sizeof(GLint) * 2 * count)) gxGL.uniform2iv(location, (GLsizei)count, ints);
}

void GxGLProgram::setUniformIVec3Array(GLint location, const GLint* ints, unsigned int count) {
    if (updateUniformCache(location, ints, sizeof(GLint) * 3 * count)) gxGL.uniform3iv(location, (GLsizei)count, ints);
}

void GxGLProgram::setUniformIVec4Array(GLint location, const GLint* ints, unsigned int count) {
    if (updateUniformCache(location, ints, sizeof(GLint) * 4 * count)) gxGL.uniform4iv(location, (GLsizei)count, ints);
}

void GxGLProgram::setUniformFloat(GLint location, GLfloat f1) {
    if (updateUniformCache(location, &f1, sizeof(f1))) gxGL.uniform1f(location, f1);
}

void GxGLProgram::setUniformVec2(GLint location, GLfloat f1, GLfloat f2) {
    GLfloat v[2] = {f1, f2};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform2f(location, f1, f2);
}

void GxGLProgram::setUniformVec3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    GLfloat v[3] = {f1, f2, f3};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform3f(location, f1, f2, f3);
}

void GxGLProgram::setUniformVec4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformCache(location, v, sizeof(v))) gxGL.uniform4f(location, f1, f2, f3, f4);
}

void GxGLProgram::setUniformVec2Array(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 2 * count)) gxGL.uniform2fv(location, (GLsizei)count, floats);
}

void GxGLProgram::setUniformVec3Array(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 3 * count)) gxGL.uniform3fv(location, (GLsizei)count, floats);
}

void GxGLProgram::setUniformVec4Array(GLint location, const GLfloat* floats, unsigned int count) {
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 4 * count)) gxGL.uniform4fv(location, (GLsizei)count, floats);
}

void GxGLProgram::setUniformMatrix4Array(GLint location, const GLfloat* matrices, unsigned int count) {
    // Sixteen floats are sent per matrix, untransposed.
    if (updateUniformCache(location, matrices, sizeof(GLfloat) * 16 * count))
        gxGL.uniformMatrix4fv(location, (GLsizei)count, GL_FALSE, matrices);
}

void GxGLProgram::setUniformsForBuiltins() {
    mxMat4 projection, modelView, mvp;
    mxGLGetMatrix(MX_GL_PROJECTION, &projection);
    mxGLGetMatrix(MX_GL_MODELVIEW, &modelView);
    // The product is projection times model-view.
    mxMat4Multiply(&mvp, &projection, &modelView);

    // A matrix that has not changed since the last draw costs only the byte comparison.
    setUniformMatrix4Array(m_uUniforms[kGxUniformPMatrix], projection.mat, 1);
    setUniformMatrix4Array(m_uUniforms[kGxUniformMVMatrix], modelView.mat, 1);
    setUniformMatrix4Array(m_uUniforms[kGxUniformMVPMatrix], mvp.mat, 1);

    if (m_bUsesTime) {
        GxDirector* director = GxDirector::sharedDirector();
        // Time is frames times interval. For example, 120 frames at an interval of 1/60 give 2.0,
        // so GX_Time is (0.2, 2, 4, 8) and GX_SinTime is (0.25, 0.5, 1, sin 2).
        const float time = (float)(director->getTotalFrames() * director->getAnimationInterval());
        setUniformVec4(m_uUniforms[kGxUniformTime], (float)(time / 10.0), time, time * 2, time * 4);
        setUniformVec4(m_uUniforms[kGxUniformSinTime], (float)(time / 8.0), (float)(time / 4.0), (float)(time / 2.0), sinf(time));
        setUniformVec4(m_uUniforms[kGxUniformCosTime], (float)(time / 8.0), (float)(time / 4.0), (float)(time / 2.0), cosf(time));
    }
    // The values come fresh from rand() on every call, so the cache seldom skips this uniform.
    if (m_uUniforms[kGxUniformRandom01] != -1) {
        float r[4];
        for (float& v : r) v = (float)((float)rand() / 2147483648.0);
        setUniformVec4(m_uUniforms[kGxUniformRandom01], r[0], r[1], r[2], r[3]);
    }
}

}  // namespace g2d
