/*
 * Holds up to a capacity of textured quads in client memory, mirrors them into a GL vertex buffer,
 * and draws a run of them with one indexed call. initWithTexture allocates both arrays, fills the
 * index array and builds the array object and buffers. The edit calls and getQuads only mark the
 * atlas dirty. drawNumberOfQuads uploads again when the atlas is dirty or the run reaches past the
 * last upload. resizeCapacity rebuilds the indices and buffer contents, and a foreground
 * notification rebuilds the GL objects from the client copy.
 */
#include "engine/renderer/GxTextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/base/GxNotificationCenter.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxTexture2D.h"

namespace g2d {

GxTextureAtlas::GxTextureAtlas()
    : m_pIndices(nullptr),
      m_uVAOname(0),
      m_pBuffersVBO{0, 0},
      m_bDirty(false),
      m_uTotalQuads(0),
      m_uCapacity(0),
      m_pTexture(nullptr),
      m_pQuads(nullptr) {}

GxTextureAtlas::~GxTextureAtlas() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1]) glDeleteBuffers(2, m_pBuffersVBO);
    if (m_uVAOname) {
        // GL forgets a deleted array; the state cache must too, or a later array given the same
        // name would never be bound.
        if (glStateCache.vertexArray == m_uVAOname) glStateBindVAO(0);
        glDeleteVertexArrays(1, &m_uVAOname);
    }
    if (m_pTexture) m_pTexture->release();
    // Removes the observer added in initWithTexture, so no notification can reach the destroyed
    // atlas.
    GxNotificationCenter::sharedNotificationCenter()->removeObserver(this, kGxEventComeToForeground);
}

void GxTextureAtlas::setTexture(GxTexture2D* texture) {
    if (texture) texture->retain();
    if (m_pTexture) m_pTexture->release();
    m_pTexture = texture;
}

// Writes through the returned pointer reach GL at the next draw only because of this flag.
_gxTexturedQuad* GxTextureAtlas::getQuads() {
    m_bDirty = true;
    return m_pQuads;
}

bool GxTextureAtlas::initWithTexture(GxTexture2D* texture, uint32_t capacity) {
    m_uCapacity = capacity;
    m_uTotalQuads = 0;
    m_pTexture = texture;
    if (m_pTexture) m_pTexture->retain();
    // Allocating at least one element keeps a zero capacity from giving null arrays, which the
    // check below would read as failure.
    m_pQuads = static_cast<_gxTexturedQuad*>(std::calloc(capacity ? capacity : 1, sizeof(_gxTexturedQuad)));
    m_pIndices = static_cast<uint16_t*>(std::calloc(capacity ? capacity * 6u : 1, sizeof(uint16_t)));
    if (!m_pQuads || !m_pIndices) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        if (m_pTexture) m_pTexture->release();
        m_pTexture = nullptr;
        return false;
    }
    // Coming back to the foreground rebuilds the GL objects from the quads kept here.
    GxNotificationCenter::sharedNotificationCenter()->addObserver(
        this, static_cast<NotificationSelector>(&GxTextureAtlas::listenBackToForeground), kGxEventComeToForeground,
        nullptr);
    // The indices must be filled before setupVBOandVAO copies them into the index buffer.
    setupIndices();
    setupVBOandVAO();
    m_bDirty = true;
    return true;
}

void GxTextureAtlas::listenBackToForeground(GxObject*) {
    setupVBOandVAO();
    m_bDirty = true;
}

// Quad i uses vertices 4i to 4i+3 as triangles (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1). For i = 2
// these are 8, 9, 10 and 11, 10, 9.
void GxTextureAtlas::setupIndices() {
    for (uint32_t i = 0; i < m_uCapacity; ++i) {
        const uint16_t base = static_cast<uint16_t>(i * 4);
        uint16_t* out = m_pIndices + i * 6;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 3);
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 1);
    }
}

void GxTextureAtlas::setupVBOandVAO() {
    // The buffer is filled for the whole capacity, so any run inside it can be drawn before the
    // next upload.
    m_uUploadedQuads = m_uCapacity;
    glGenVertexArrays(1, &m_uVAOname);
    glStateBindVAO(m_uVAOname);
    glGenBuffers(2, m_pBuffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_gxTexturedQuad)) * m_uCapacity, m_pQuads,
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = sizeof(_gxTexturedVertex);
    glEnableVertexAttribArray(kGxVertexAttrib_Position);
    glVertexAttribPointer(kGxVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(_gxTexturedVertex, vertices)));
    glEnableVertexAttribArray(kGxVertexAttrib_Color);
    glVertexAttribPointer(kGxVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(_gxTexturedVertex, colors)));
    glEnableVertexAttribArray(kGxVertexAttrib_TexCoords);
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(_gxTexturedVertex, texCoords)));

    // The array object is bound at this point, so it records this index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t)) * m_uCapacity * 6, m_pIndices,
                 GL_STATIC_DRAW);

    // The array object is unbound before the element buffer, because unbinding that buffer first
    // would detach it from the object.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GxTextureAtlas::mapBuffers() {
    // With no array object bound, the element-buffer binding below cannot replace the one the
    // object recorded.
    glStateBindVAO(0);
    m_uUploadedQuads = m_uCapacity;
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_gxTexturedQuad)) * m_uCapacity, m_pQuads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t)) * m_uCapacity * 6, m_pIndices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GxTextureAtlas::updateQuad(const _gxTexturedQuad* quad, uint32_t index) {
    // Writing beyond the total raises it to index + 1 and leaves the quads in between as they
    // were.
    if (index >= m_uCapacity) return;
    m_uTotalQuads = std::max(m_uTotalQuads, index + 1);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void GxTextureAtlas::insertQuad(const _gxTexturedQuad* quad, uint32_t index) {
    // An index equal to the total appends, and a full atlas refuses. With a total of 5, index 2
    // shifts quads 2 to 4 up to 3 to 5.
    if (index >= m_uCapacity || m_uTotalQuads >= m_uCapacity || index > m_uTotalQuads) return;
    const uint32_t moving = m_uTotalQuads - index;
    if (moving) std::memmove(&m_pQuads[index + 1], &m_pQuads[index], moving * sizeof(_gxTexturedQuad));
    m_pQuads[index] = *quad;
    ++m_uTotalQuads;
    m_bDirty = true;
}

void GxTextureAtlas::removeQuadAtIndex(uint32_t index) {
    if (index >= m_uTotalQuads) return;
    // With a total of 5, index 1 shifts quads 2 to 4 down to 1 to 3.
    const uint32_t moving = m_uTotalQuads - index - 1;
    if (moving) std::memmove(&m_pQuads[index], &m_pQuads[index + 1], moving * sizeof(_gxTexturedQuad));
    --m_uTotalQuads;
    m_bDirty = true;
}

bool GxTextureAtlas::resizeCapacity(uint32_t newCapacity) {
    if (newCapacity == m_uCapacity) return true;
    // A null array, left by an earlier failed resize, counts as holding no quads, so the whole new
    // array is zeroed.
    const uint32_t oldCapacity = m_pQuads ? m_uCapacity : 0;
    m_uTotalQuads = std::min(m_uTotalQuads, newCapacity);
    m_uCapacity = newCapacity;

    const size_t quadBytes = sizeof(_gxTexturedQuad) * (newCapacity ? newCapacity : 1);
    const size_t indexBytes = sizeof(uint16_t) * 6 * (newCapacity ? newCapacity : 1);
    // Each pointer is kept when its realloc succeeds, so the cleanup below frees whichever blocks
    // are still live.
    _gxTexturedQuad* quads = static_cast<_gxTexturedQuad*>(std::realloc(m_pQuads, quadBytes));
    if (quads) m_pQuads = quads;
    uint16_t* indices = static_cast<uint16_t*>(std::realloc(m_pIndices, indexBytes));
    if (indices) m_pIndices = indices;
    if (!quads || !indices) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        m_uCapacity = m_uTotalQuads = 0;
        return false;
    }
    if (newCapacity > oldCapacity)
        std::memset(&m_pQuads[oldCapacity], 0, (newCapacity - oldCapacity) * sizeof(_gxTexturedQuad));
    setupIndices();
    mapBuffers();
    m_bDirty = true;
    return true;
}

void GxTextureAtlas::drawNumberOfQuads(uint32_t count, uint32_t start) {
    // A run outside the array would read past it.
    if (count == 0 || start > m_uCapacity || count > m_uCapacity - start) return;
    glStateBindTexture2D(m_pTexture ? m_pTexture->getName() : 0);
    // A run reaching past what the last upload held would make GL read outside the buffer.
    if (m_bDirty || start + count > m_uUploadedQuads) {
        // The upload always starts at quad 0 and covers up to the end of the run.
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(_gxTexturedQuad)) * (start + count);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        // Orphan the old storage so the copy does not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        void* target = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
        if (target) {
            std::memcpy(target, m_pQuads, static_cast<size_t>(bytes));
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // A failed map copies nothing and sets this to zero, so the next draw uploads again.
        m_uUploadedQuads = target ? start + count : 0;
        m_bDirty = false;
    }
    glStateBindVAO(m_uVAOname);
    // The byte offset is start times 6 indices of 2 bytes each, 12 bytes per quad.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(start) * 6 * sizeof(uint16_t)));
    ++g_drawCallCount;
}

}  // namespace g2d
