/*
 * Small helpers for the controls: placing a cached sprite frame on a target, converting colours
 * between HSV and RGB in doubles and between RGB and bytes, joining two rectangles, and finding
 * the GL view. Each is a static function with no shared state.
 */
#include "extensions/GxControlUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {
namespace extension {

GxSprite* GxControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteName, GxNode* target, GxPoint pos,
                                                            GxPoint anchor)
{
    GxSprite* sprite = GxSprite::createWithSpriteFrameName(spriteName);
    if (!sprite)
        return nullptr;
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    target->addChild(sprite);
    return sprite;
}

HSV GxControlUtils::HSVfromRGB(RGBA value)
{
    HSV out;
    // Value is the largest channel. Example: r 1, g 0.5, b 0 gives v 1, min 0, delta 1 and s 1;
    // red is largest, so h = (0.5 - 0) / 1 = 0.5 sectors, times 60 gives 30 degrees.
    const double max = std::max(value.r, std::max(value.g, value.b));
    out.v = max;
    // The negated test also sends a not-a-number maximum down this path.
    if (!(max > 0.0)) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    const double min = std::min(value.r, std::min(value.g, value.b));
    const double delta = max - min;
    out.s = delta / max;
    // The largest channel picks the sector: red near 0, green offset by 2 (120 degrees), blue by 4
    // (240). A grey has delta 0, and its hue comes out not a number.
    if (value.r >= max)
        out.h = (value.g - value.b) / delta;
    else if (value.g >= max)
        out.h = 2.0 + (value.b - value.r) / delta;
    else
        out.h = 4.0 + (value.r - value.g) / delta;
    out.h *= 60.0;
    // Red below blue gives a negative sector, so 360 is added, for example -30 becomes 330.
    if (out.h < 0.0)
        out.h += 360.0;
    return out;
}

RGBA GxControlUtils::RGBfromHSV(HSV value)
{
    RGBA out;
    out.a = 1.0;
    // No saturation means a grey of the value, whatever the hue, including -1 and not a number.
    if (value.s <= 0.0) {
        out.r = out.g = out.b = value.v;
        return out;
    }
    double hh = value.h;
    // A hue that is not a number has no sector; it is drawn as hue 0.
    if (hh >= 360.0 || std::isnan(hh))
        hh = 0.0;
    // Example: h 30 gives hh 0.5, i 0 and ff 0.5. With s 1 and v 1 that makes p 0, q 0.5 and t
    // 0.5, and case 0 yields r 1, g 0.5, b 0.
    hh /= 60.0;
    const long i = static_cast<long>(hh);
    const double ff = hh - static_cast<double>(i);
    const double p = value.v * (1.0 - value.s);
    const double q = value.v * (1.0 - value.s * ff);
    const double t = value.v * (1.0 - value.s * (1.0 - ff));
    switch (i) {
    case 0: out.r = value.v, out.g = t, out.b = p; break;
    case 1: out.r = q, out.g = value.v, out.b = p; break;
    case 2: out.r = p, out.g = value.v, out.b = t; break;
    case 3: out.r = p, out.g = q, out.b = value.v; break;
    case 4: out.r = t, out.g = p, out.b = value.v; break;
    // Sector 5, and any index outside 0 to 4, takes this case.
    default: out.r = value.v, out.g = p, out.b = q; break;
    }
    return out;
}

GxRect GxControlUtils::GxRectUnion(const GxRect& rect1, const GxRect& rect2)
{
    const float x1 = std::min(rect1.getMinX(), rect2.getMinX());
    const float y1 = std::min(rect1.getMinY(), rect2.getMinY());
    const float x2 = std::max(rect1.getMaxX(), rect2.getMaxX());
    const float y2 = std::max(rect1.getMaxY(), rect2.getMaxY());
    // Example: (0, 0, 10, 10) and (5, 5, 10, 10) give (0, 0, 15, 15).
    return GxRect(x1, y1, x2 - x1, y2 - y1);
}

gxColor3B GxControlUtils::bytesFromRGB(const RGBA& value)
{
    // A hue outside 0..360 gives channels a little outside 0..1; they stop at the ends.
    auto byte = [](double channel) {
        const double scaled = channel * 255.0;
        // Zero, negative and not-a-number channels all give 0. A channel of 0.5 scales to 127.5
        // and truncates to 127.
        if (!(scaled > 0.0))
            return uint8_t(0);
        return scaled >= 255.0 ? uint8_t(255) : static_cast<uint8_t>(scaled);
    };
    return gxColor3B{byte(value.r), byte(value.g), byte(value.b)};
}

RGBA GxControlUtils::RGBfromBytes(const gxColor3B& color)
{
    return RGBA{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0};
}

GxEGLView* GxControlUtils::viewAdapter()
{
    if (GxEGLView* view = GxDirector::sharedDirector()->getOpenGLView())
        return view;
    return GxEGLView::sharedOpenGLView();
}

}  // namespace extension
}  // namespace g2d
