// Helpers shared by the control widgets: sprite placement from the sprite-frame cache, HSV and
// RGB conversion, and the union of two rectangles.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

class GxEGLView;
class GxNode;
class GxSprite;

namespace extension {

// Channels 0 to 1.
struct RGBA {
    double r;
    double g;
    double b;
    double a;
};

// Hue in degrees 0 to 360 (-1 marks black, not-a-number a grey); saturation and value 0 to 1.
struct HSV {
    double h;
    double s;
    double v;
};

// Keeps the new object and lets the old one go; nothing when both are the same.
template <typename T>
void gxAssignRetained(T*& field, T* value)
{
    if (field == value)
        return;
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

// The two-phase creation of the widgets: a new object, init(object), autoreleased; null (the
// object deleted) when init fails.
template <typename T, typename Init>
T* gxCreateWith(Init init)
{
    T* object = new T();
    if (!init(object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Tints of the widgets' parts: pressed, released.
const gxColor3B kGxControlTintPressed = {166, 166, 166};
const gxColor3B kGxControlTintWhite = {255, 255, 255};
// An edit box's placeholder text, and its field's while it shows it.
const gxColor3B kGxPlaceholderGrey = {166, 166, 166};

class GxControlUtils {
public:
    // A sprite of the named frame placed at the position with the anchor point and added to the
    // target; null (nothing added) when the frame is not in the sprite-frame cache.
    static GxSprite* addSpriteToTargetWithPosAndAnchor(const char* spriteName, GxNode* target, GxPoint pos,
                                                       GxPoint anchor);
    static HSV HSVfromRGB(RGBA value);
    static RGBA RGBfromHSV(HSV value);
    // The smallest rectangle holding both.
    static GxRect GxRectUnion(const GxRect& rect1, const GxRect& rect2);

    // Channels times 255 truncated toward zero, kept inside 0 to 255.
    static gxColor3B bytesFromRGB(const RGBA& value);
    // Bytes over 255, in single precision; alpha 1.
    static RGBA RGBfromBytes(const gxColor3B& color);

    // The GL view adapter the director draws through, else the shared one.
    static GxEGLView* viewAdapter();
};

}  // namespace extension
}  // namespace g2d
