// One pointer contact (the left mouse button). Points are kept in view coordinates as the view
// adapter delivers them; GL coordinates are computed on every request, never cached.
#pragma once

#include <cstdint>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"

namespace g2d {

// Turns a point in view coordinates (y growing downwards) into GL coordinates.
typedef GxPoint (*GxTouchLocationConverter)(const GxPoint& viewPoint);

class GxTouch : public GxObject {
public:
    GxTouch();

    // The previous point becomes the last point; the first call also fixes the start point.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return m_nId; }

    GxPoint getLocationInView() const { return m_point; }
    GxPoint getPreviousLocationInView() const { return m_prevPoint; }
    GxPoint getStartLocationInView() const { return m_startPoint; }

    GxPoint getLocation() const;
    GxPoint getPreviousLocation() const;
    GxPoint getStartLocation() const;
    // getLocation minus getPreviousLocation.
    GxPoint getDelta() const;

    // The director installs its view-to-GL conversion here when it is created; without one the
    // GL locations are the view points unchanged.
    static void setLocationConverter(GxTouchLocationConverter converter);
    static GxTouchLocationConverter getLocationConverter();

private:
    static GxPoint viewToGL(const GxPoint& viewPoint);

    int32_t m_nId;
    bool m_startPointCaptured;
    GxPoint m_startPoint;
    GxPoint m_point;
    GxPoint m_prevPoint;
};

}  // namespace g2d
