// Points and pixels: pixels = points × the director's content scale factor, read at each call.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/director/GxDirector.h"

namespace g2d {

// Read from the director on every conversion, so a change of content scale applies to the next
// conversion without any cached value to refresh.
inline float gxContentScale()
{
    return GxDirector::sharedDirector()->getContentScaleFactor();
}

inline GxRect gxRectPointsToPixels(const GxRect& r)
{
    const float s = gxContentScale();
    // Scale factor 2 turns the point rect (10, 20, 30, 40) into the pixel rect (20, 40, 60, 80).
    return GxRect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

inline GxRect gxRectPixelsToPoints(const GxRect& r)
{
    const float s = gxContentScale();
    // The inverse conversion: dividing by 2 brings (20, 40, 60, 80) back to (10, 20, 30, 40).
    return GxRect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

inline GxPoint gxPointPointsToPixels(const GxPoint& p)
{
    const float s = gxContentScale();
    return GxPoint(p.x * s, p.y * s);
}

inline GxPoint gxPointPixelsToPoints(const GxPoint& p)
{
    const float s = gxContentScale();
    return GxPoint(p.x / s, p.y / s);
}

inline GxSize gxSizePointsToPixels(const GxSize& z)
{
    const float s = gxContentScale();
    return GxSize(z.width * s, z.height * s);
}

inline GxSize gxSizePixelsToPoints(const GxSize& z)
{
    const float s = gxContentScale();
    return GxSize(z.width / s, z.height / s);
}

}  // namespace g2d
