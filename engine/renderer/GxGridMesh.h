// What the vertex grid and the tile grid share: the mesh arrays, drawn as six indices a cell, and
// the reuse step that takes the moved mesh as the next effect's starting point.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer/GxGridBase.h"

namespace g2d {

class GxGridMesh : public GxGridBase {
public:
    void blit() override;
    void reuse() override;

    // The arrays as built: (u, v) and (x, y, z) per point, six indices per cell.
    const std::vector<float>& getTexCoordinates() const { return m_texCoordinates; }
    const std::vector<float>& getVertices() const { return m_vertices; }
    const std::vector<float>& getOriginalVertices() const { return m_originalVertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

protected:
    std::vector<float> m_texCoordinates;
    std::vector<float> m_vertices;
    std::vector<float> m_originalVertices;
    std::vector<uint16_t> m_indices;
};

}  // namespace g2d
