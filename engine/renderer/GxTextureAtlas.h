// An array of textured quads of one texture, mirrored in a GL vertex buffer with a fixed index
// buffer, drawn a run at a time with one indexed draw. The owner sets program, uniforms and
// blending before drawing. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxTexture2D;

class GxTextureAtlas : public GxObject {
public:
    GxTextureAtlas();
    ~GxTextureAtlas() override;

    virtual uint32_t getTotalQuads() { return m_uTotalQuads; }
    virtual uint32_t getCapacity() { return m_uCapacity; }
    virtual GxTexture2D* getTexture() { return m_pTexture; }
    virtual void setTexture(GxTexture2D* texture);
    // The caller writes into the array, so the next draw uploads again.
    virtual _gxTexturedQuad* getQuads();
    // Replaces the array pointer; the old array is not freed.
    virtual void setQuads(_gxTexturedQuad* quads) { m_pQuads = quads; }

    bool initWithTexture(GxTexture2D* texture, uint32_t capacity);

    // Index arguments must be below the capacity (and, for removal, below the total).
    void updateQuad(const _gxTexturedQuad* quad, uint32_t index);
    void insertQuad(const _gxTexturedQuad* quad, uint32_t index);
    void removeQuadAtIndex(uint32_t index);
    void removeAllQuads() { m_uTotalQuads = 0; }
    bool resizeCapacity(uint32_t newCapacity);

    void drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }
    void drawNumberOfQuads(uint32_t count, uint32_t start);

    // Rebuilds the GL objects after the context came back.
    void listenBackToForeground(GxObject* object);

    const uint16_t* getIndices() const { return m_pIndices; }
    bool isDirty() const { return m_bDirty; }
    GLuint getVertexBuffer() const { return m_pBuffersVBO[0]; }
    GLuint getIndexBuffer() const { return m_pBuffersVBO[1]; }

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();

    uint16_t* m_pIndices;
    GLuint m_uVAOname;
    GLuint m_pBuffersVBO[2];
    bool m_bDirty;
    uint32_t m_uTotalQuads;
    uint32_t m_uCapacity;
    GxTexture2D* m_pTexture;
    _gxTexturedQuad* m_pQuads;
    // Quads the vertex buffer holds since the last upload.
    uint32_t m_uUploadedQuads = 0;
};

}  // namespace g2d
