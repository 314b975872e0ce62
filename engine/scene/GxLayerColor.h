// A layer that fills its content rectangle with one colour and opacity, drawn as a four-vertex
// triangle strip with a colour per corner (the gradient layer colours the corners apart).
#pragma once

#include "engine/scene/GxBlendProtocol.h"
#include "engine/scene/GxLayerRGBA.h"

namespace g2d {

class GxLayerColor : public GxLayerRGBA, public GxBlendProtocol {
public:
    GxLayerColor();
    ~GxLayerColor() override;

    // Transparent black, window-sized.
    static GxLayerColor* create();
    static GxLayerColor* create(const gxColor4B& color, float width, float height);
    // Window-sized.
    static GxLayerColor* create(const gxColor4B& color);

    bool init() override;
    // Always true.
    virtual bool initWithColor(const gxColor4B& color, float width, float height);
    virtual bool initWithColor(const gxColor4B& color);

    _gxBlendFunc getBlendFunc() override;
    void setBlendFunc(_gxBlendFunc blendFunc) override;

    // Moves the far corners; the colours stay.
    void setContentSize(const GxSize& size) override;
    void changeWidthAndHeight(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    // Each corner := the displayed colour and opacity.
    virtual void updateColor();
    void setColor(const gxColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // One draw call.
    void draw() override;

    // Corners in the order (0, 0), (width, 0), (0, height), (width, height).
    const gxVertex2F* getSquareVertices() const { return m_pSquareVertices; }
    const gxColor4F* getSquareColors() const { return m_pSquareColors; }

protected:
    gxVertex2F m_pSquareVertices[4];
    gxColor4F m_pSquareColors[4];
    _gxBlendFunc m_tBlendFunc;
};

}  // namespace g2d
