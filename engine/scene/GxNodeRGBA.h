// A node that implements the colour model: the base of the drawn node classes.
#pragma once

#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

class GxArray;

// The cascade rules, shared by the node and the layer that implement the colour model.
// Integer part of value x parent / 255.
uint8_t gxModulateComponent(uint8_t value, uint8_t parent);
// What a parent passes down: its displayed value when it takes part and cascades, else 255 / white.
uint8_t gxCascadedParentOpacity(GxNode* parent);
gxColor3B gxCascadedParentColor(GxNode* parent);
// Hands the displayed value to every child that takes part.
void gxPassOpacityToChildren(GxArray* children, uint8_t displayedOpacity);
void gxPassColorToChildren(GxArray* children, const gxColor3B& displayedColor);

class GxNodeRGBA : public GxNode, public GxRGBAProtocol {
public:
    GxNodeRGBA();
    ~GxNodeRGBA() override;

    static GxNodeRGBA* create();
    bool init() override;

    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override;
    // Real and displayed opacity := opacity; with cascading on, the displayed value is then taken
    // under the parent's (255 when the parent does not cascade) and passed to the children.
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

    // Nothing to premultiply here; sprites and labels override both.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

protected:
    uint8_t m_displayedOpacity;
    uint8_t m_realOpacity;
    gxColor3B m_displayedColor;
    gxColor3B m_realColor;
    bool m_cascadeColorEnabled;
    bool m_cascadeOpacityEnabled;
};

}  // namespace g2d
