// The interface of objects drawn with one texture and a blend function.
#pragma once

#include "engine/scene/GxBlendProtocol.h"

namespace g2d {

class GxTexture2D;

class GxTextureProtocol : public GxBlendProtocol {
public:
    virtual GxTexture2D* getTexture() = 0;
    virtual void setTexture(GxTexture2D* texture) = 0;

protected:
    ~GxTextureProtocol() = default;
};

}  // namespace g2d
