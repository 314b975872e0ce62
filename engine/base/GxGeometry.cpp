/*
 * Comparisons, extents and brace-notation parsers for the geometry values. Point and size equality
 * test each coordinate difference against FLT_EPSILON; splitBracedPair turns "{a,b}" into two text
 * fields that the point and size parsers convert with atof, and GxRectFromString first splits
 * "{{x,y},{w,h}}" into its two inner pairs.
 */
#include "engine/base/GxGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace g2d {

const GxPoint GxPointZero(0.0f, 0.0f);
const GxSize GxSizeZero(0.0f, 0.0f);
const GxRect GxRectZero(0.0f, 0.0f, 0.0f, 0.0f);

// An absolute tolerance, not a relative one: two adjacent floats near 1000, about 6e-5 apart,
// compare unequal.
static bool nearlyZero(float difference) { return std::fabs(double(difference)) < double(FLT_EPSILON); }

bool GxPoint::equals(const GxPoint& target) const {
    return nearlyZero(x - target.x) && nearlyZero(y - target.y);
}

bool GxSize::equals(const GxSize& target) const {
    return nearlyZero(width - target.width) && nearlyZero(height - target.height);
}

// Summed in double and rounded to float once at the end.
float GxRect::getMidX() const { return float(double(origin.x) + double(size.width) / 2.0); }
float GxRect::getMidY() const { return float(double(origin.y) + double(size.height) / 2.0); }

bool GxRect::equals(const GxRect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }

bool GxRect::containsPoint(const GxPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool GxRect::intersectsRect(const GxRect& rect) const {
    return !(rect.getMinX() > getMaxX() || getMinX() > rect.getMaxX() || rect.getMinY() > getMaxY() ||
             getMinY() > rect.getMaxY());
}

// Empty pieces are kept: "a,,b" split on "," gives "a", "" and "b", and an empty text gives one
// empty piece.
void splitString(const std::string& text, const char* separator, std::vector<std::string>& pieces) {
    std::string::size_type start = 0;
    const std::string::size_type seplen = std::strlen(separator);
    for (;;) {
        std::string::size_type pos = text.find(separator, start);
        if (pos == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + seplen;
    }
}

bool splitBracedPair(const char* text, std::vector<std::string>& pieces) {
    if (!text || !*text) return false;
    std::string content(text);
    std::string::size_type open = content.find('{');
    std::string::size_type close = content.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    content = content.substr(open + 1, close - open - 1);
    if (content.empty()) return false;
    // Nested braces are refused, so "{{1,2},{3,4}}" fails here and GxRectFromString has to split
    // it first.
    if (content.find('{') != std::string::npos || content.find('}') != std::string::npos) return false;
    splitString(content, ",", pieces);
    // Exactly two non-empty fields: "{1,2,3}" and "{1,}" both fail and leave pieces empty.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

GxPoint GxPointFromString(const char* text) {
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) return GxPointZero;
    // atof gives 0 for a non-numeric field, so "{a,2}" parses as (0,2) rather than failing.
    return GxPoint(float(std::atof(pieces[0].c_str())), float(std::atof(pieces[1].c_str())));
}

GxSize GxSizeFromString(const char* text) {
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) return GxSizeZero;
    return GxSize(float(std::atof(pieces[0].c_str())), float(std::atof(pieces[1].c_str())));
}

GxRect GxRectFromString(const char* text) {
    GxRect result = GxRectZero;
    if (!text) return result;
    std::string s(text);
    std::string::size_type open = s.find('{');
    std::string::size_type close = s.find('}');
    // Steps on to the third "}", so close marks the outer brace that ends "{{x,y},{w,h}}".
    for (int i = 1; i < 3 && close != std::string::npos; ++i) close = s.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open) return result;
    std::string content = s.substr(open + 1, close - open - 1);
    std::string::size_type firstClose = content.find('}');
    if (firstClose == std::string::npos) return result;
    // The first comma after the first inner "}" separates origin from size: in "{x,y},{w,h}" it is
    // the one just before "{w".
    std::string::size_type comma = content.find(',', firstClose);
    if (comma == std::string::npos) return result;
    std::string originText = content.substr(0, comma);
    std::string sizeText = content.substr(comma + 1);
    std::vector<std::string> originPieces, sizePieces;
    if (!splitBracedPair(originText.c_str(), originPieces) || !splitBracedPair(sizeText.c_str(), sizePieces))
        return result;
    result.setRect(float(std::atof(originPieces[0].c_str())), float(std::atof(originPieces[1].c_str())),
                   float(std::atof(sizePieces[0].c_str())), float(std::atof(sizePieces[1].c_str())));
    return result;
}

// Copies the highest set bit of value−1 into every lower bit, then adding 1 carries to the next
// power: 5 gives 4 = 0b100, smeared to 0b111, plus 1 is 8. The shifts stop at 16, which is why
// results hold only up to 2^32; 0 wraps to all ones and back to 0.
uint64_t gxNextPowerOfTwo(uint64_t value) {
    uint64_t v = value - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

}  // namespace g2d
