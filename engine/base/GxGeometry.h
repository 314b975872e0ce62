// Plain geometry values (32-bit floats), their zero constants and the brace-notation parsers of
// sprite-sheet property lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace g2d {

class GxPoint {
public:
    float x;
    float y;

    // constexpr so that the zero constants exist before any other initialiser runs.
    constexpr GxPoint() : x(0.0f), y(0.0f) {}
    constexpr GxPoint(float x_, float y_) : x(x_), y(y_) {}
    GxPoint(const GxPoint& other) = default;
    GxPoint& operator=(const GxPoint& other) = default;
    void setPoint(float x_, float y_) {
        x = x_;
        y = y_;
    }
    // Both differences below 2^-23 in absolute value.
    bool equals(const GxPoint& target) const;
};

class GxSize {
public:
    float width;
    float height;

    constexpr GxSize() : width(0.0f), height(0.0f) {}
    constexpr GxSize(float width_, float height_) : width(width_), height(height_) {}
    GxSize(const GxSize& other) = default;
    GxSize& operator=(const GxSize& other) = default;
    void setSize(float width_, float height_) {
        width = width_;
        height = height_;
    }
    bool equals(const GxSize& target) const;
};

// No normalisation: a negative extent is kept and then contains no point.
class GxRect {
public:
    GxPoint origin;
    GxSize size;

    constexpr GxRect() : origin(), size() {}
    constexpr GxRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    GxRect(const GxRect& other) = default;
    GxRect& operator=(const GxRect& other) = default;
    void setRect(float x, float y, float width, float height) {
        origin.x = x;
        origin.y = y;
        size.width = width;
        size.height = height;
    }
    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const;
    float getMidY() const;
    bool equals(const GxRect& rect) const;
    // Edges belong to the rectangle.
    bool containsPoint(const GxPoint& point) const;
    // Touching along an edge or at a corner counts.
    bool intersectsRect(const GxRect& rect) const;
};

extern const GxPoint GxPointZero;
extern const GxSize GxSizeZero;
extern const GxRect GxRectZero;

// Parsers of "{x,y}" and "{{x,y},{w,h}}"; anything malformed gives the zero value.
GxPoint GxPointFromString(const char* text);
GxSize GxSizeFromString(const char* text);
GxRect GxRectFromString(const char* text);
bool splitBracedPair(const char* text, std::vector<std::string>& pieces);
void splitString(const std::string& text, const char* separator, std::vector<std::string>& pieces);

// Smallest power of two not below value (1 .. 2^32); 0 gives 0.
uint64_t gxNextPowerOfTwo(uint64_t value);

}  // namespace g2d
