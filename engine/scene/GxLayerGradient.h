// A colour layer whose corners run from a start colour and opacity (the layer's own colour) to an
// end colour and opacity along a direction vector. With compressed interpolation the corners the
// vector points away from and towards take the pure start and end values; without it the
// gradient is spread along the diagonal. A vector of length 0 leaves a solid fill.
#pragma once

#include "engine/scene/GxLayerColor.h"

namespace g2d {

class GxLayerGradient : public GxLayerColor {
public:
    GxLayerGradient();
    ~GxLayerGradient() override;

    // Opaque black to opaque black.
    static GxLayerGradient* create();
    // Downwards: start at the top, end at the bottom.
    static GxLayerGradient* create(const gxColor4B& start, const gxColor4B& end);
    static GxLayerGradient* create(const gxColor4B& start, const gxColor4B& end, const GxPoint& vector);

    bool init() override;
    using GxLayerColor::initWithColor;
    virtual bool initWithColor(const gxColor4B& start, const gxColor4B& end);
    // Window-sized; the layer's colour becomes the start colour at full opacity.
    virtual bool initWithColor(const gxColor4B& start, const gxColor4B& end, const GxPoint& vector);

    // Every setter recomputes the corners.
    virtual const gxColor3B& getStartColor();
    virtual void setStartColor(const gxColor3B& color);
    virtual const gxColor3B& getEndColor();
    virtual void setEndColor(const gxColor3B& color);
    virtual uint8_t getStartOpacity();
    virtual void setStartOpacity(uint8_t opacity);
    virtual uint8_t getEndOpacity();
    virtual void setEndOpacity(uint8_t opacity);
    virtual const GxPoint& getVector();
    virtual void setVector(const GxPoint& vector);
    virtual void setCompressedInterpolation(bool compressed);
    virtual bool isCompressedInterpolation();

    void updateColor() override;

protected:
    gxColor3B m_endColor;
    uint8_t m_cStartOpacity;
    uint8_t m_cEndOpacity;
    GxPoint m_AlongVector;
    bool m_bCompressedInterpolation;
};

}  // namespace g2d
