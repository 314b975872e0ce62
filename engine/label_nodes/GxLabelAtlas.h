// A text drawn from a character-map image: the image is cut into equal cells, row by row from the
// top left in the order of the character codes, and each byte of the text picks a cell. One quad
// per byte in the atlas node's texture atlas, drawn in one call. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/scene/GxAtlasNode.h"

namespace g2d {

class GxTexture2D;

class GxLabelAtlas : public GxAtlasNode, public GxLabelProtocol {
public:
    GxLabelAtlas();
    ~GxLabelAtlas() override;

    // Item sizes in points; startCharMap is the code of the first cell. False when the image
    // cannot be loaded.
    bool initWithStringAndCharMapFile(const char* string, const char* charMapFile, unsigned int itemWidth,
                                      unsigned int itemHeight, unsigned int startCharMap);
    bool initWithString(const char* string, GxTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);

    // Grows the atlas for a longer text (it never shrinks) and draws one quad per byte.
    void setString(const char* label) override;
    const char* getString() override;
    void updateAtlasValues() override;

protected:
    std::string m_sString;
    uint32_t m_uMapStartChar;
};

}  // namespace g2d
