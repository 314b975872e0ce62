/*
 * Draws points, lines, outlines, filled polygons and curves with one program taken lazily from the
 * shader cache and retained until drawPrimitivesFree. Colour and point size are module state that
 * later draws read; the filled shapes take their own colour and leave that state unchanged. Each
 * draw feeds only the position attribute, issues one glDrawArrays and counts it in
 * g_drawCallCount; when the cache has no program, every draw does nothing.
 */
#include "engine/renderer/GxDrawingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"

namespace g2d {

namespace {

bool s_initialized = false;
GxGLProgram* s_shader = nullptr;
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
// Colour for points, lines, outlines and curves; the filled shapes take theirs as an argument.
GxColor4F s_color = {1.0f, 1.0f, 1.0f, 1.0f};
float s_pointSize = 1.0f;

// Program, colour and attribute setup shared by every draw; false when no program exists.
bool prepare(const GxColor4F& color, bool withPointSize) {
    // Called on every draw, so the first draw after drawPrimitivesFree fetches the program again.
    drawPrimitivesInit();
    if (!s_shader) return false;
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformVec4Array(s_colorLocation, &color.r, 1);
    if (withPointSize) s_shader->setUniformFloat(s_pointSizeLocation, s_pointSize);
    glStateEnableVertexAttribs(kGxVertexAttribFlag_Position);
    return true;
}

void drawVertices(GLenum mode, const GxPoint* vertices, unsigned int count, const GxColor4F& color, bool points) {
    if (!prepare(color, points)) return;
    // Reads the vertices as consecutive pairs of floats; stride 0 means tightly packed.
    glVertexAttribPointer(kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    ++g_drawCallCount;
}

}  // namespace

void drawPrimitivesInit() {
    if (s_initialized) return;
    s_shader = GxShaderCache::sharedShaderCache()->programForKey(kGxShader_Position_uColor);
    // Without a program, s_initialized stays false, so the next draw tries the lookup again.
    if (!s_shader) return;
    // Retained so the program stays alive until drawPrimitivesFree releases it.
    s_shader->retain();
    // Uniform locations are looked up once here and reused by every draw.
    s_colorLocation = glGetUniformLocation(s_shader->getProgram(), "u_color");
    s_pointSizeLocation = glGetUniformLocation(s_shader->getProgram(), "u_pointSize");
    s_initialized = true;
}

void drawPrimitivesFree() {
    if (s_shader) s_shader->release();
    s_shader = nullptr;
    s_initialized = false;
}

void drawPrimitiveColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Bytes scale to the range 0 to 1: 255 gives 1.0 and 128 about 0.502.
    s_color = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void drawPrimitiveColor4F(float r, float g, float b, float a) { s_color = {r, g, b, a}; }

void drawPrimitivePointSize(float pointSize) {
    // Stored already scaled by the content scale factor at the time of the call: size 2 at factor
    // 2 is stored as 4, and drawPrimitiveCurrentPointSize then returns 4.
    s_pointSize = pointSize * GxDirector::sharedDirector()->getContentScaleFactor();
}

GxColor4F drawPrimitiveCurrentColor() { return s_color; }
float drawPrimitiveCurrentPointSize() { return s_pointSize; }

void drawPrimitivePoint(const GxPoint& point) { drawVertices(GL_POINTS, &point, 1, s_color, true); }

void drawPrimitivePoints(const GxPoint* points, unsigned int numberOfPoints) {
    drawVertices(GL_POINTS, points, numberOfPoints, s_color, true);
}

void drawPrimitiveLine(const GxPoint& origin, const GxPoint& destination) {
    const GxPoint vertices[2] = {origin, destination};
    drawVertices(GL_LINES, vertices, 2, s_color, false);
}

void drawPrimitiveRect(const GxPoint& o, const GxPoint& d) {
    // Four separate line draws, so one rectangle costs four draw calls.
    drawPrimitiveLine(GxPoint(o.x, o.y), GxPoint(d.x, o.y));
    drawPrimitiveLine(GxPoint(d.x, o.y), GxPoint(d.x, d.y));
    drawPrimitiveLine(GxPoint(d.x, d.y), GxPoint(o.x, d.y));
    drawPrimitiveLine(GxPoint(o.x, d.y), GxPoint(o.x, o.y));
}

void drawPrimitivePoly(const GxPoint* vertices, unsigned int numberOfPoints, bool closePolygon) {
    drawVertices(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfPoints, s_color, false);
}

void drawPrimitiveSolidPoly(const GxPoint* vertices, unsigned int numberOfPoints, const GxColor4F& color) {
    // Fills as a triangle fan around the first vertex, using the given colour instead of the
    // current one.
    drawVertices(GL_TRIANGLE_FAN, vertices, numberOfPoints, color, false);
}

void drawPrimitiveSolidRect(const GxPoint& o, const GxPoint& d, const GxColor4F& color) {
    // The corners run in order round the rectangle, so the fan makes two triangles.
    const GxPoint vertices[4] = {GxPoint(o.x, o.y), GxPoint(d.x, o.y), GxPoint(d.x, d.y), GxPoint(o.x, d.y)};
    drawPrimitiveSolidPoly(vertices, 4, color);
}

void drawPrimitiveCircle(const GxPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter, float scaleX, float scaleY) {
    if (segments == 0) return;
    std::vector<GxPoint> vertices;
    try {
        // segments + 2 slots: the ring at indices 0 to segments, with the centre last.
        vertices.resize(static_cast<size_t>(segments) + 2);
    } catch (const std::bad_alloc&) {
        return;  // nothing is drawn without room for the vertices
    }
    // Angle step per segment: the ring starts at angle, and each vertex adds one step.
    const float coef = 6.2831855f / static_cast<float>(segments);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = coef * static_cast<float>(i) + angle;
        vertices[i] = GxPoint(radius * std::cos(a) * scaleX + center.x, radius * std::sin(a) * scaleY + center.y);
    }
    vertices[segments + 1] = center;
    // For segments 4 the strip draws indices 0 to 4, or 0 to 5 with the line to the centre.
    drawVertices(GL_LINE_STRIP, vertices.data(), drawLineToCenter ? segments + 2 : segments + 1, s_color, false);
}

void drawPrimitiveCircle(const GxPoint& center, float radius, float angle, unsigned int segments,
                         bool drawLineToCenter) {
    drawPrimitiveCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawPrimitiveQuadBezier(const GxPoint& origin, const GxPoint& control, const GxPoint& destination,
                             unsigned int segments) {
    if (segments == 0) return;
    // segments + 1 vertices: one for each computed step, plus the exact destination.
    std::vector<GxPoint> vertices(static_cast<size_t>(segments) + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // With segments 2, the second vertex is at t 0.5: a quarter of origin, half of control and
        // a quarter of destination.
        vertices[i] = GxPoint(u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x,
                              u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    // Set directly rather than from the summed t, which can drift away from 1 in float.
    vertices[segments] = destination;
    drawVertices(GL_LINE_STRIP, vertices.data(), segments + 1, s_color, false);
}

void drawPrimitiveCubicBezier(const GxPoint& origin, const GxPoint& control1, const GxPoint& control2,
                              const GxPoint& destination, unsigned int segments) {
    if (segments == 0) return;
    std::vector<GxPoint> vertices(static_cast<size_t>(segments) + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // Bernstein weights that sum to 1; at t 0.5 they are 1/8, 3/8, 3/8 and 1/8.
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        vertices[i] = GxPoint(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                              a * origin.y + b * control1.y + c * control2.y + d * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    vertices[segments] = destination;
    drawVertices(GL_LINE_STRIP, vertices.data(), segments + 1, s_color, false);
}

void drawPrimitiveCardinalSpline(GxPointArray* config, float tension, unsigned int segments) {
    if (!config || segments == 0) return;
    const uint32_t n = config->count();
    if (n == 0) return;
    std::vector<GxPoint> vertices(static_cast<size_t>(segments) + 1);
    // Indices are unsigned and clamped to the last point: for p = 0 the point before the first
    // wraps to the largest index and so is the last control point.
    auto at = [config, n](uint32_t index) { return config->getControlPointAtIndex(static_cast<int>(std::min(index, n - 1))); };
    // Each control point owns an equal share, deltaT, of the whole parameter range from 0 to 1.
    const float deltaT = 1.0f / static_cast<float>(n);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        uint32_t p;
        float lt;
        // A dt of exactly 1 would give p = n, past the last point, so it is pinned to p = n - 1
        // with lt = 1.
        if (dt == 1.0f) {
            p = n - 1;
            lt = 1.0f;
        } else {
            // p picks the control point and lt the place from 0 to 1 after it: with n 4 and
            // segments 8, i 3 gives dt 0.375, p 1 and lt 0.5.
            p = static_cast<uint32_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // The four neighbours around p, each clamped by at, with the given tension.
        vertices[i] = gxCardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension, lt);
    }
    drawVertices(GL_LINE_STRIP, vertices.data(), segments + 1, s_color, false);
}

void drawPrimitiveCatmullRom(GxPointArray* points, unsigned int segments) {
    // The same spline, with the tension fixed at 0.5.
    drawPrimitiveCardinalSpline(points, 0.5f, segments);
}

}  // namespace g2d
