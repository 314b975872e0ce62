/*
 * Gives each of the four corners its own colour, on top of the colour layer, so the fill runs
 * between two colours along a vector. The start colour is the layer's own colour. The end colour
 * and both end opacities are separate fields. Every setter calls the overridden updateColor.
 * updateColor first lets the base fill a solid colour, then projects each corner onto the
 * normalised vector and blends the start and end values by that projection.
 */
#include "engine/scene/GxLayerGradient.h"

#include <cmath>

namespace g2d {

GxLayerGradient::GxLayerGradient()
    : m_endColor{0, 0, 0},
      m_cStartOpacity(255),
      m_cEndOpacity(255),
      m_AlongVector(0.0f, -1.0f),
      m_bCompressedInterpolation(true)
{
}

GxLayerGradient::~GxLayerGradient() = default;

GxLayerGradient* GxLayerGradient::create()
{
    GxLayerGradient* layer = new GxLayerGradient();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GxLayerGradient* GxLayerGradient::create(const gxColor4B& start, const gxColor4B& end)
{
    GxLayerGradient* layer = new GxLayerGradient();
    if (!layer->initWithColor(start, end)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GxLayerGradient* GxLayerGradient::create(const gxColor4B& start, const gxColor4B& end, const GxPoint& vector)
{
    GxLayerGradient* layer = new GxLayerGradient();
    if (!layer->initWithColor(start, end, vector)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GxLayerGradient::init()
{
    // Both ends are opaque black, running downwards.
    return initWithColor(gxc4(0, 0, 0, 255), gxc4(0, 0, 0, 255));
}

bool GxLayerGradient::initWithColor(const gxColor4B& start, const gxColor4B& end)
{
    return initWithColor(start, end, GxPoint(0.0f, -1.0f));
}

bool GxLayerGradient::initWithColor(const gxColor4B& start, const gxColor4B& end, const GxPoint& vector)
{
    m_endColor = {end.r, end.g, end.b};
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_AlongVector = vector;
    m_bCompressedInterpolation = true;
    // The layer colour gets the start RGB at full opacity. The start alpha is kept in
    // m_cStartOpacity instead, so the node opacity is left free to scale both ends.
    return GxLayerColor::initWithColor(gxc4(start.r, start.g, start.b, 255));
}

const gxColor3B& GxLayerGradient::getStartColor()
{
    // The start colour is the real colour, not the displayed one, and updateColor blends from the
    // displayed one.
    return m_realColor;
}

void GxLayerGradient::setStartColor(const gxColor3B& color)
{
    // setColor ends in the virtual updateColor, so this redraws the gradient, not a solid fill.
    setColor(color);
}

const gxColor3B& GxLayerGradient::getEndColor()
{
    return m_endColor;
}

void GxLayerGradient::setEndColor(const gxColor3B& color)
{
    m_endColor = color;
    updateColor();
}

uint8_t GxLayerGradient::getStartOpacity()
{
    return m_cStartOpacity;
}

void GxLayerGradient::setStartOpacity(uint8_t opacity)
{
    m_cStartOpacity = opacity;
    updateColor();
}

uint8_t GxLayerGradient::getEndOpacity()
{
    return m_cEndOpacity;
}

void GxLayerGradient::setEndOpacity(uint8_t opacity)
{
    m_cEndOpacity = opacity;
    updateColor();
}

const GxPoint& GxLayerGradient::getVector()
{
    return m_AlongVector;
}

void GxLayerGradient::setVector(const GxPoint& vector)
{
    m_AlongVector = vector;
    updateColor();
}

void GxLayerGradient::setCompressedInterpolation(bool compressed)
{
    m_bCompressedInterpolation = compressed;
    updateColor();
}

bool GxLayerGradient::isCompressedInterpolation()
{
    return m_bCompressedInterpolation;
}

void GxLayerGradient::updateColor()
{
    // The base fills every corner with the solid colour. That fill remains when the vector has
    // zero length.
    GxLayerColor::updateColor();

    const float h = std::sqrt(m_AlongVector.x * m_AlongVector.x + m_AlongVector.y * m_AlongVector.y);
    if (h == 0.0f)
        return;
    const float c = std::sqrt(2.0f);
    float ux = m_AlongVector.x / h;
    float uy = m_AlongVector.y / h;
    if (m_bCompressedInterpolation) {
        // Stretched so that |u.x| + |u.y| = c: the extreme corners reach the pure values.
        const float stretch = c / (std::fabs(ux) + std::fabs(uy));
        // For (0,-1), the stretch is √2, so uy = -√2. Without it, uy = -1 and no corner reaches a
        // factor of 0 or 1: the values run from about 0.146 to 0.854. A diagonal such as (1,1)/√2
        // already sums to √2 and is left as it is.
        ux *= stretch;
        uy *= stretch;
    }
    // The node opacity scales both end alphas. A start opacity of 255 with the layer at opacity
    // 128 gives a start alpha of about 0.502.
    const float o = m_displayedOpacity / 255.0f;
    const gxColor4F start = {m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f,
                             m_displayedColor.b / 255.0f, m_cStartOpacity * o / 255.0f};
    const gxColor4F end = {m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                           m_cEndOpacity * o / 255.0f};
    // Signs of the corners (0, 0), (width, 0), (0, height), (width, height).
    const float sx[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    const float sy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int k = 0; k < 4; ++k) {
        // Unit or compressed components keep the factor within 0..1. With (0,-1) compressed,
        // corner (0,0) gets (√2 − √2)/(2√2) = 0, the end, and corner (0,height) gets 2√2/(2√2) =
        // 1, the start.
        const float factor = (c + sx[k] * ux + sy[k] * uy) / (2.0f * c);
        m_pSquareColors[k].r = end.r + (start.r - end.r) * factor;
        m_pSquareColors[k].g = end.g + (start.g - end.g) * factor;
        m_pSquareColors[k].b = end.b + (start.b - end.b) * factor;
        m_pSquareColors[k].a = end.a + (start.a - end.a) * factor;
    }
}

}  // namespace g2d
