// The interface of objects drawn with a blend function.
#pragma once

#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxBlendProtocol {
public:
    virtual void setBlendFunc(_gxBlendFunc blendFunc) = 0;
    virtual _gxBlendFunc getBlendFunc() = 0;

protected:
    // Objects are never destroyed through this interface.
    ~GxBlendProtocol() = default;
};

}  // namespace g2d
