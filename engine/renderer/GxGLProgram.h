// A linked GLSL program with the locations of the engine's built-in uniforms and a cache of the
// values last sent per location, so that an unchanged value costs a byte comparison instead of a
// GL call. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include <uthash.h>

#include "engine/base/GxObject.h"
#include "engine/renderer/GxGL.h"

namespace g2d {

enum {
    kGxUniformPMatrix,
    kGxUniformMVMatrix,
    kGxUniformMVPMatrix,
    kGxUniformTime,
    kGxUniformSinTime,
    kGxUniformCosTime,
    kGxUniformRandom01,
    kGxUniformSampler,
    kGxUniform_MAX,
};

#define kGxShader_PositionTextureColor "ShaderPositionTextureColor"
#define kGxShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kGxShader_PositionColor "ShaderPositionColor"
#define kGxShader_PositionTexture "ShaderPositionTexture"
#define kGxShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kGxShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kGxShader_Position_uColor "ShaderPosition_uColor"
#define kGxShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"

#define kGxUniformPMatrix_s "GX_PMatrix"
#define kGxUniformMVMatrix_s "GX_MVMatrix"
#define kGxUniformMVPMatrix_s "GX_MVPMatrix"
#define kGxUniformTime_s "GX_Time"
#define kGxUniformSinTime_s "GX_SinTime"
#define kGxUniformCosTime_s "GX_CosTime"
#define kGxUniformRandom01_s "GX_Random01"
#define kGxUniformSampler_s "GX_Texture0"
#define kGxUniformAlphaTestValue "GX_alpha_value"

#define kGxAttributeNameColor "a_color"
#define kGxAttributeNamePosition "a_position"
#define kGxAttributeNameTexCoord "a_texCoord"

// The header handed to GL in front of every source, as a string of its own.
extern const char* const kGxBuiltinUniformHeader;

struct GxGLProgramUniformEntry {
    GLint location;
    void* value;
    unsigned int bytes;  // a location set with another size later is stored again at that size
    UT_hash_handle hh;
};

class GxGLProgram : public GxObject {
public:
    GxGLProgram();
    ~GxGLProgram() override;

    // False when a given source fails to compile (its info log is printed); the program is then
    // unusable and its caller must not hand it out.
    bool initWithShaderSources(const char* vertexSource, const char* fragmentSource);
    // Null source: false, no shader. The header goes to GL as the first of two strings.
    bool compileShader(GLuint* shader, GLenum type, const char* source);
    void bindAttributeLocation(const char* attributeName, GLuint index);
    // False when GL reports the link failed (its info log is printed).
    bool link();
    // Reads the built-in locations and points the sampler at texture unit 0.
    void lookupBuiltinUniforms();
    void use();
    GLuint getProgram() const { return m_uProgram; }
    GLint getUniformLocation(int builtin) const { return m_uUniforms[builtin]; }
    bool usesTime() const { return m_bUsesTime; }

    // True when the value must be sent: a new location or different bytes. Negative locations
    // are refused and store nothing.
    bool updateUniformCache(GLint location, const void* data, unsigned int bytes);

    void setUniformInt(GLint location, GLint i1);
    void setUniformIVec2(GLint location, GLint i1, GLint i2);
    void setUniformIVec3(GLint location, GLint i1, GLint i2, GLint i3);
    void setUniformIVec4(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
    void setUniformIVec2Array(GLint location, const GLint* ints, unsigned int count);
    void setUniformIVec3Array(GLint location, const GLint* ints, unsigned int count);
    void setUniformIVec4Array(GLint location, const GLint* ints, unsigned int count);
    void setUniformFloat(GLint location, GLfloat f1);
    void setUniformVec2(GLint location, GLfloat f1, GLfloat f2);
    void setUniformVec3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformVec4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformVec2Array(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformVec3Array(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformVec4Array(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformMatrix4Array(GLint location, const GLfloat* matrices, unsigned int count);

    // Projection, model-view and their product from the matrix stacks; the time values when the
    // program uses them; four random values when it has GX_Random01. Make the program current first.
    void setUniformsForBuiltins();

private:
    void printLog(GLuint object, bool isProgram);

    GLuint m_uProgram;
    GLuint m_uVertShader;
    GLuint m_uFragShader;
    GLint m_uUniforms[kGxUniform_MAX];
    GxGLProgramUniformEntry* m_pHashForUniforms;
    bool m_bUsesTime;
};

}  // namespace g2d
