/*
 * Maps a point in a circle drawn over a square image to saturation and brightness. The tinted
 * square, its overlay, its shadow and the marker are added to the target at pos, and this object
 * keeps plain pointers to them. A touch goes to checkSliderPosition. If it lies within a circle of
 * half the square image's width about its centre, updateSliderPosition pins the marker inside that
 * circle, clamps the point into an inner box to get the saturation and brightness, and
 * value-changed follows. updateDraggerWithHSV runs the other way, from saturation and brightness
 * to a point, through the same method without sending. Every method after init uses the sprites
 * unchecked, so init must succeed first.
 */
#include "extensions/GxControlSaturationBrightnessPicker.h"

#include <cmath>

#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {
namespace extension {

GxControlSaturationBrightnessPicker::GxControlSaturationBrightnessPicker()
    : m_saturation(0),
      m_brightness(0),
      m_background(nullptr),
      m_overlay(nullptr),
      m_shadow(nullptr),
      m_slider(nullptr),
      m_boxPos(0),
      m_boxSize(0)
{
}

GxControlSaturationBrightnessPicker::~GxControlSaturationBrightnessPicker()
{
    removeAllChildrenWithCleanup(true);
    // Only the pointers are cleared; the sprites stay owned by the target.
    m_background = m_overlay = m_shadow = m_slider = nullptr;
}

GxControlSaturationBrightnessPicker* GxControlSaturationBrightnessPicker::create(GxNode* target, GxPoint pos)
{
    return gxCreateWith<GxControlSaturationBrightnessPicker>(
        [&](GxControlSaturationBrightnessPicker* p) { return p->initWithTargetAndPos(target, pos); });
}

bool GxControlSaturationBrightnessPicker::initWithTargetAndPos(GxNode* target, GxPoint pos)
{
    if (!GxControl::init() || !target)
        return false;
    setTouchEnabled(true);
    m_background = GxControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerBackground.png", target, pos,
                                                                     GxPoint(0, 0));
    m_overlay = GxControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerOverlay.png", target, pos,
                                                                  GxPoint(0, 0));
    m_shadow = GxControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerShadow.png", target, pos,
                                                                 GxPoint(0, 0));
    m_slider = GxControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos,
                                                                 GxPoint(0.5f, 0.5f));
    // Without its images the picker would measure and tint nothing.
    if (!m_background || !m_overlay || !m_shadow || !m_slider)
        return false;
    m_startPos = pos;
    // The box starts 35 units in from pos, and its side is half the square image's width. Example:
    // an image 200 wide gives a box from pos + 35 to pos + 135 on each axis.
    m_boxPos = 35;
    m_boxSize = static_cast<int>(m_background->getContentSize().width * 0.5f);
    return true;
}

void GxControlSaturationBrightnessPicker::updateWithHSV(HSV hsv)
{
    // Full saturation and brightness, so the tint is the pure hue whatever the current saturation
    // and brightness.
    HSV hue = {hsv.h, 1, 1};
    m_background->setColor(GxControlUtils::bytesFromRGB(GxControlUtils::RGBfromHSV(hue)));
}

void GxControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv)
{
    // Example: pos (0, 0), box 100, s 0.25, v 0.5 give (35 + 75, 35 + 50) = (110, 85); s 1 puts
    // the marker at the box's left edge and v 1 at its top.
    const GxPoint position(static_cast<float>(m_startPos.x + m_boxPos + (1.0 - hsv.s) * m_boxSize),
                           static_cast<float>(m_startPos.y + m_boxPos + hsv.v * m_boxSize));
    updateSliderPosition(position);
}

void GxControlSaturationBrightnessPicker::updateSliderPosition(GxPoint location)
{
    const GxRect box = m_background->getBoundingBox();
    const GxPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    const float angle = std::atan2(dy, dx);
    const float limit = box.size.width * 0.5f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A point outside the circle is pulled back along the same angle onto the circle's edge; that
    // pulled-back point is also what the values are read from.
    if (distance > limit)
        location = GxPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle));
    m_slider->setPosition(location);

    // The right edge stops one unit short of the box; the top edge does not.
    const float left = m_startPos.x + m_boxPos;
    const float bottom = m_startPos.y + m_boxPos;
    if (location.x < left)
        location.x = left;
    else if (location.x > left + m_boxSize - 1)
        location.x = left + m_boxSize - 1;
    if (location.y < bottom)
        location.y = bottom;
    else if (location.y > bottom + m_boxSize)
        location.y = bottom + m_boxSize;
    // Example: left 35, box 100, x 60 gives 1 - 25/100 = 0.75. The right clamp at 134 gives 0.01,
    // so saturation does not reach 0 here; the top clamp at 135 gives brightness 1, and y 35 gives
    // 0.
    m_saturation = 1.0f - std::fabs((left - location.x) / static_cast<float>(m_boxSize));
    m_brightness = std::fabs((bottom - location.y) / static_cast<float>(m_boxSize));
}

bool GxControlSaturationBrightnessPicker::checkSliderPosition(GxPoint location)
{
    const GxRect box = m_background->getBoundingBox();
    const GxPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    // A touch exactly on the circle's edge is taken.
    if (std::sqrt(dx * dx + dy * dy) <= box.size.width * 0.5f) {
        updateSliderPosition(location);
        sendActionsForControlEvents(GxControlEventValueChanged);
        return true;
    }
    return false;
}

void GxControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    GxControl::setEnabled(enabled);
    if (m_slider)
        m_slider->setOpacity(enabled ? 255 : 128);
}

bool GxControlSaturationBrightnessPicker::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void GxControlSaturationBrightnessPicker::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    // Moves do not re-check enabled or visible; each point is only re-tested against the circle.
    checkSliderPosition(getTouchLocation(touch));
}

}  // namespace extension
}  // namespace g2d
