/*
 * Builds the engine's built-in GL programs and keeps them in a dictionary under their key strings.
 * sharedShaderCache creates the single cache on its first call, and the cache's init compiles
 * every entry of kDefaultShaders. programForKey then looks a program up by its key.
 * purgeSharedShaderCache drops the cache, so the next call builds a fresh one with freshly
 * compiled programs.
 */
#include "engine/renderer/GxShaderCache.h"

#include <cstdio>

#include "engine/base/GxDictionary.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaders.h"
#include "log/Log.h"

namespace g2d {

namespace {

// The cache made by sharedShaderCache; null before the first call and after a purge.
GxShaderCache* s_sharedShaderCache = nullptr;

// One row of the built-in table: the key the program is stored under, its two sources and the
// attribute locations bound before linking.
struct DefaultShader {
    const char* key;
    const char* vertex;
    const char* fragment;
    // Attribute names with their indices, in binding order.
    struct { const char* name; GLuint index; } attributes[3];
    int attributeCount;
};

// Row i must describe shader type i, because loadDefaultShader reads kDefaultShaders[type]. The
// last row binds a_texcoord because that vertex source names its attribute that way.
const DefaultShader kDefaultShaders[kGxShaderType_MAX] = {
    {kGxShader_PositionTextureColor, gxPositionTextureColor_vert, gxPositionTextureColor_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameColor, kGxVertexAttrib_Color},
      {kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords}}, 3},
    {kGxShader_PositionTextureColorAlphaTest, gxPositionTextureColor_vert, gxPositionTextureColorAlphaTest_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameColor, kGxVertexAttrib_Color},
      {kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords}}, 3},
    {kGxShader_PositionColor, gxPositionColor_vert, gxPositionColor_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameColor, kGxVertexAttrib_Color}}, 2},
    {kGxShader_PositionTexture, gxPositionTexture_vert, gxPositionTexture_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords}}, 2},
    {kGxShader_PositionTexture_uColor, gxPositionTexture_uColor_vert, gxPositionTexture_uColor_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords}}, 2},
    {kGxShader_PositionTextureA8Color, gxPositionTextureA8Color_vert, gxPositionTextureA8Color_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {kGxAttributeNameColor, kGxVertexAttrib_Color},
      {kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords}}, 3},
    {kGxShader_Position_uColor, gxPosition_uColor_vert, gxPosition_uColor_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}}, 1},
    {kGxShader_PositionLengthTexureColor, gxPositionColorLengthTexture_vert, gxPositionColorLengthTexture_frag,
     {{kGxAttributeNamePosition, kGxVertexAttrib_Position}, {"a_texcoord", kGxVertexAttrib_TexCoords},
      {kGxAttributeNameColor, kGxVertexAttrib_Color}}, 3},
};

}  // namespace

GxShaderCache::GxShaderCache() : m_pPrograms(nullptr) {}

GxShaderCache::~GxShaderCache() {
    if (m_pPrograms) m_pPrograms->release();
}

// Builds the cache on first use. If init fails, the cache is deleted and null is returned, so the
// next call tries again.
GxShaderCache* GxShaderCache::sharedShaderCache() {
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new GxShaderCache();
        if (!s_sharedShaderCache->init()) {
            delete s_sharedShaderCache;
            s_sharedShaderCache = nullptr;
        }
    }
    return s_sharedShaderCache;
}

void GxShaderCache::purgeSharedShaderCache() {
    if (s_sharedShaderCache) s_sharedShaderCache->release();
    // Cleared so that the next sharedShaderCache call builds a new cache instead of returning the
    // released one.
    s_sharedShaderCache = nullptr;
}

bool GxShaderCache::init() {
    m_pPrograms = new GxDictionary();
    // Every built-in program is compiled here, so the first sharedShaderCache call needs the GL
    // context current.
    loadDefaultShaders();
    return true;
}

void GxShaderCache::loadDefaultShaders() {
    for (int type = 0; type < kGxShaderType_MAX; ++type) {
        GxGLProgram* program = new GxGLProgram();
        // Only programs that compiled and linked are stored. A failed one is logged under its key,
        // and programForKey later gives null for it.
        if (loadDefaultShader(program, type)) {
            m_pPrograms->setObject(program, kDefaultShaders[type].key);
        } else {
            vy::log::warning("GxShaderCache: program %s is missing\n", kDefaultShaders[type].key);
        }
        // Drops the reference taken by new, whether or not the program was stored.
        program->release();
    }
}

bool GxShaderCache::loadDefaultShader(GxGLProgram* program, int type) {
    if (!program || type < 0 || type >= kGxShaderType_MAX) return false;
    const DefaultShader& d = kDefaultShaders[type];
    // GL applies bound attribute locations only at link time, so binding must come before link.
    // Binding and linking are both attempted even after a failed compile.
    bool ok = program->initWithShaderSources(d.vertex, d.fragment);
    for (int i = 0; i < d.attributeCount; ++i) program->bindAttributeLocation(d.attributes[i].name, d.attributes[i].index);
    ok = program->link() && ok;
    // Built-in uniform locations are looked up only for a program that compiled and linked.
    if (ok) program->lookupBuiltinUniforms();
    return ok;
}

GxGLProgram* GxShaderCache::programForKey(const char* key) {
    if (!key || !m_pPrograms) return nullptr;
    // Returns the dictionary's pointer without retaining it, so a caller that keeps it past a
    // purge must retain it.
    return static_cast<GxGLProgram*>(m_pPrograms->objectForKey(std::string(key)));
}

}  // namespace g2d
