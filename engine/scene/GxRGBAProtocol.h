// The colour model of nodes that draw with a colour: a real colour and opacity set by the owner,
// and displayed ones that are the real values times what the parent passes down. A parent passes
// its displayed values on only while its cascade flags are on. Whether a node takes part is a
// type test (dynamic_cast) on this interface, for the parent and for each child.
#pragma once

#include <cstdint>

#include "engine/renderer/GxTypes.h"

namespace g2d {

using gxColor3B = _gxColor3B;
using gxColor4B = _gxColor4B;
using gxColor4F = GxColor4F;
using gxVertex2F = _gxVertex2F;

// The colour a node with a colour starts with, and returns to when it is reset.
constexpr gxColor3B kWhite = {255, 255, 255};

inline gxColor4B gxc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return gxColor4B{r, g, b, a};
}

class GxRGBAProtocol {
public:
    virtual void setColor(const gxColor3B& color) = 0;
    virtual const gxColor3B& getColor() = 0;
    virtual const gxColor3B& getDisplayedColor() = 0;
    virtual uint8_t getDisplayedOpacity() = 0;
    virtual uint8_t getOpacity() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    // Sprites and labels premultiply their colour by the opacity when this is on.
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(const gxColor3B& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;

protected:
    // Objects are never destroyed through this interface.
    ~GxRGBAProtocol() = default;
};

}  // namespace g2d
