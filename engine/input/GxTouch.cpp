/*
 * Stores a touch's points as the view reports them and converts them to GL on each read, through a
 * single converter that all touches share. setTouchInfo shifts the current point into the previous
 * one and fixes the start point on its first call. Every GL getter passes through viewToGL.
 */
#include "engine/input/GxTouch.h"

namespace g2d {

namespace {
// There is one converter for the whole process. Changing it alters what every existing touch
// reports from then on, because nothing is cached.
GxTouchLocationConverter s_locationConverter = nullptr;
}

GxTouch::GxTouch() : m_nId(0), m_startPointCaptured(false) {}

void GxTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point = GxPoint(x, y);
    // The id is overwritten on every call, but the start point is set only on the first.
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

GxPoint GxTouch::viewToGL(const GxPoint& viewPoint) {
    return s_locationConverter ? s_locationConverter(viewPoint) : viewPoint;
}

GxPoint GxTouch::getLocation() const { return viewToGL(m_point); }

GxPoint GxTouch::getPreviousLocation() const { return viewToGL(m_prevPoint); }

GxPoint GxTouch::getStartLocation() const { return viewToGL(m_startPoint); }

// The delta is taken after conversion, so without a converter the points (10,20) then (15,26) give
// (5,6). A converter that flips y also flips the sign of the y delta.
GxPoint GxTouch::getDelta() const {
    const GxPoint now = getLocation();
    const GxPoint before = getPreviousLocation();
    return GxPoint(now.x - before.x, now.y - before.y);
}

void GxTouch::setLocationConverter(GxTouchLocationConverter converter) { s_locationConverter = converter; }

GxTouchLocationConverter GxTouch::getLocationConverter() { return s_locationConverter; }

}  // namespace g2d
