// What a node's visit uses of a grid effect: while the grid is active it captures the node's
// drawing (beforeDraw) and draws the captured image through its mesh (afterDraw). The grid
// classes implement it.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxNode;

class GxGridBase : public GxObject {
public:
    virtual bool isActive() = 0;
    virtual void beforeDraw() = 0;
    virtual void afterDraw(GxNode* target) = 0;
};

}  // namespace g2d
