// The shared cache of the engine's built-in programs, built on first use and handed out by key.
// Main thread only, with the GL context current.
#pragma once

#include <string>

#include "engine/base/GxObject.h"

namespace g2d {

class GxDictionary;
class GxGLProgram;

enum {
    kGxShaderType_PositionTextureColor,
    kGxShaderType_PositionTextureColorAlphaTest,
    kGxShaderType_PositionColor,
    kGxShaderType_PositionTexture,
    kGxShaderType_PositionTexture_uColor,
    kGxShaderType_PositionTextureA8Color,
    kGxShaderType_Position_uColor,
    kGxShaderType_PositionLengthTexureColor,
    kGxShaderType_MAX,
};

class GxShaderCache : public GxObject {
public:
    GxShaderCache();
    ~GxShaderCache() override;

    static GxShaderCache* sharedShaderCache();
    // Releases the shared cache; programs still retained elsewhere stay valid.
    static void purgeSharedShaderCache();

    bool init();
    void loadDefaultShaders();
    // False when the program failed to compile or link (it is then not stored).
    bool loadDefaultShader(GxGLProgram* program, int type);
    // Null for a key that is not stored (or whose program failed to build). No reference is given.
    GxGLProgram* programForKey(const char* key);

private:
    GxDictionary* m_pPrograms;
};

}  // namespace g2d
