// A colour boxed as an object, so that colours can live in a dictionary.
#pragma once

#include "engine/base/GxObject.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {
namespace extension {

class GxColor3bObject : public GxObject {
public:
    explicit GxColor3bObject(gxColor3B value) : value(value) {}

    gxColor3B value;
};

}  // namespace extension
}  // namespace g2d
