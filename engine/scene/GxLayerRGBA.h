// A layer with a colour and an opacity that pass down to its children by the node colour rules:
// the base of the menu and of the colour layers.
#pragma once

#include "engine/scene/GxLayer.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

class GxLayerRGBA : public GxLayer, public GxRGBAProtocol {
public:
    GxLayerRGBA();
    ~GxLayerRGBA() override;

    static GxLayerRGBA* create();
    // The layer's init, then white, opaque and no cascading (through the virtual setters).
    bool init() override;

    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    bool isCascadeOpacityEnabled() override;
    void setCascadeOpacityEnabled(bool enabled) override;

    const gxColor3B& getColor() override;
    const gxColor3B& getDisplayedColor() override;
    void setColor(const gxColor3B& color) override;
    void updateDisplayedColor(const gxColor3B& parentColor) override;
    bool isCascadeColorEnabled() override;
    void setCascadeColorEnabled(bool enabled) override;

    // Nothing to premultiply.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

protected:
    uint8_t m_displayedOpacity;
    uint8_t m_realOpacity;
    gxColor3B m_displayedColor;
    gxColor3B m_realColor;
    bool m_cascadeOpacityEnabled;
    bool m_cascadeColorEnabled;
};

}  // namespace g2d
