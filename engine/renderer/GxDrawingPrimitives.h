// Untextured points, lines, rectangles, polygons, circles and curves in one current colour, drawn
// straight with GL from inside a node's draw. Each call is one draw (four for a rectangle
// outline). Main thread only, with the GL context current.
#pragma once

#include "engine/actions/GxPointArray.h"
#include "engine/base/GxGeometry.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

void drawPrimitivesInit();
// Releases the program; the colour and point size stay.
void drawPrimitivesFree();

void drawPrimitiveColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void drawPrimitiveColor4F(float r, float g, float b, float a);
// In points: scaled by the director's content scale factor.
void drawPrimitivePointSize(float pointSize);

void drawPrimitivePoint(const GxPoint& point);
void drawPrimitivePoints(const GxPoint* points, unsigned int numberOfPoints);
void drawPrimitiveLine(const GxPoint& origin, const GxPoint& destination);
void drawPrimitiveRect(const GxPoint& origin, const GxPoint& destination);
void drawPrimitivePoly(const GxPoint* vertices, unsigned int numberOfPoints, bool closePolygon);
// In the given colour; the current colour is left alone.
void drawPrimitiveSolidPoly(const GxPoint* vertices, unsigned int numberOfPoints, const GxColor4F& color);
void drawPrimitiveSolidRect(const GxPoint& origin, const GxPoint& destination, const GxColor4F& color);
void drawPrimitiveCircle(const GxPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter, float scaleX, float scaleY);
void drawPrimitiveCircle(const GxPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter);
void drawPrimitiveQuadBezier(const GxPoint& origin, const GxPoint& control, const GxPoint& destination,
                             unsigned int segments);
void drawPrimitiveCubicBezier(const GxPoint& origin, const GxPoint& control1, const GxPoint& control2,
                              const GxPoint& destination, unsigned int segments);
// Segments + 1 vertices along the spline through the array's points, 1 / count of the curve per
// point. Nothing is drawn for an empty array or no segments.
void drawPrimitiveCardinalSpline(GxPointArray* config, float tension, unsigned int segments);
// The cardinal spline with tension 0.5.
void drawPrimitiveCatmullRom(GxPointArray* points, unsigned int segments);

// The state the draws use, for inspection.
GxColor4F drawPrimitiveCurrentColor();
float drawPrimitiveCurrentPointSize();

}  // namespace g2d
