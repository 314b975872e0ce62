// A coloured node that draws a run of quads of one texture atlas in a single draw call. The
// texture is a grid of equal items; subclasses fill the atlas's quads with items and say how
// many to draw. The whole run is tinted through the shader's colour uniform; with a texture of
// premultiplied alpha the colour is premultiplied by the opacity as well.
#pragma once

#include <cstdint>

#include "engine/renderer/GxGL.h"
#include "engine/sprite_nodes/GxTextureProtocol.h"
#include "engine/scene/GxNodeRGBA.h"

namespace g2d {

class GxTexture2D;
class GxTextureAtlas;

class GxAtlasNode : public GxNodeRGBA, public GxTextureProtocol {
public:
    GxAtlasNode();
    // Releases the atlas (and through it the texture).
    ~GxAtlasNode() override;

    // Null when the tile image cannot be loaded.
    static GxAtlasNode* create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);
    bool initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    // False for a null texture.
    bool initWithTexture(GxTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    virtual GxTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    virtual void setTextureAtlas(GxTextureAtlas* textureAtlas);
    _gxBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(_gxBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
    // Nothing here: subclasses fill the atlas.
    virtual void updateAtlasValues();
    GxTexture2D* getTexture() override;
    // The blend function and the premultiplication follow the new texture.
    void setTexture(GxTexture2D* texture) override;

    // The colour as last set, before premultiplication, while opacity modifies RGB.
    const gxColor3B& getColor() override;
    void setColor(const gxColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    void draw() override;

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }
    GLint getUniformColor() const { return m_nUniformColor; }

protected:
    void updateBlendFunc();
    void updateOpacityModifyRGB();
    void calculateMaxItems();

    uint32_t m_uItemsPerRow;
    uint32_t m_uItemsPerColumn;
    uint32_t m_uItemWidth;
    uint32_t m_uItemHeight;
    gxColor3B m_tColorUnmodified;
    GxTextureAtlas* m_pTextureAtlas;  // owned
    bool m_bIsOpacityModifyRGB;
    _gxBlendFunc m_tBlendFunc;
    uint32_t m_uQuadsToDraw;
    GLint m_nUniformColor;
};

}  // namespace g2d
