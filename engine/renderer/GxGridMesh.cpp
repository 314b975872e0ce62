/*
 * Draws a grid's arrays and hands a moved mesh on. blit sends the positions, the texture
 * coordinates and six 16-bit indices per cell straight from the vectors. reuse makes the current
 * positions the resting ones.
 */
#include "engine/renderer/GxGridMesh.h"

#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"

namespace g2d {

void GxGridMesh::blit()
{
    const int cells = static_cast<int>(m_sGridSize.width) * static_cast<int>(m_sGridSize.height);
    glStateEnableVertexAttribs(kGxVertexAttribFlag_Position | kGxVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    glVertexAttribPointer(kGxVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, m_vertices.data());
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_texCoordinates.data());
    glDrawElements(GL_TRIANGLES, cells * 6, GL_UNSIGNED_SHORT, m_indices.data());
    ++g_drawCallCount;
}

void GxGridMesh::reuse()
{
    // Each reuse spends one of the counted takes; once the count reaches zero the originals stay
    // as they are.
    if (m_nReuseGrid > 0) {
        m_originalVertices = m_vertices;
        --m_nReuseGrid;
    }
}

}  // namespace g2d
