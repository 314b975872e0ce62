// The interfaces of nodes that draw with a blend function, and of those that also draw one texture.
#pragma once

#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxTexture2D;

class GxBlendProtocol {
public:
    virtual void setBlendFunc(_gxBlendFunc blendFunc) = 0;
    virtual _gxBlendFunc getBlendFunc() = 0;

protected:
    // Objects are never destroyed through this interface.
    ~GxBlendProtocol() = default;
};

class GxTextureProtocol : public GxBlendProtocol {
public:
    virtual GxTexture2D* getTexture() = 0;
    virtual void setTexture(GxTexture2D* texture) = 0;

protected:
    ~GxTextureProtocol() = default;
};

}  // namespace g2d
