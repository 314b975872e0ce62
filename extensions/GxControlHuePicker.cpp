/*
 * Turns touches on a ring into a hue in degrees and places a marker sprite on a circle inside the
 * ring at that hue. setHue and setHuePercentage keep m_hue and m_huePercentage in step, each
 * recomputing the other, and send nothing; updateSliderPosition goes through setHue and then sends
 * value-changed. A touch is taken only when checkSliderPosition finds it inside a fixed distance
 * band, and its angle about the ring's centre becomes the hue. initWithTargetAndPos must succeed
 * before any touch, because updateSliderPosition reads the ring sprite without a null check.
 */
#include "extensions/GxControlHuePicker.h"

#include <cmath>

#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

GxControlHuePicker::GxControlHuePicker()
    : m_hue(0), m_huePercentage(0), m_background(nullptr), m_slider(nullptr)
{
}

GxControlHuePicker::~GxControlHuePicker()
{
    // The ring and marker were added to the target, not to this node, so removing children leaves
    // them in place; the retains taken by the setters are dropped below.
    removeAllChildrenWithCleanup(true);
    if (m_background)
        m_background->release();
    if (m_slider)
        m_slider->release();
}

GxControlHuePicker* GxControlHuePicker::create(GxNode* target, GxPoint pos)
{
    return gxCreateWith<GxControlHuePicker>(
        [&](GxControlHuePicker* p) { return p->initWithTargetAndPos(target, pos); });
}

bool GxControlHuePicker::initWithTargetAndPos(GxNode* target, GxPoint pos)
{
    if (!GxControl::init() || !target)
        return false;
    setTouchEnabled(true);
    setBackground(GxControlUtils::addSpriteToTargetWithPosAndAnchor("huePickerBackground.png", target, pos,
                                                                    GxPoint(0, 0)));
    setSlider(GxControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos,
                                                                GxPoint(0.5f, 0.5f)));
    // Without its images the picker would place and test nothing it could show.
    if (!m_background || !m_slider)
        return false;
    // With the ring anchored at (0, 0), this is the ring's left edge at mid-height, the side that
    // hue 0 points to.
    m_slider->setPosition(GxPoint(pos.x, pos.y + m_background->getBoundingBox().size.height * 0.5f));
    m_startPos = pos;
    m_hue = 0;
    m_huePercentage = 0;
    return true;
}

void GxControlHuePicker::setBackground(GxSprite* sprite)
{
    gxAssignRetained(m_background, sprite);
}

void GxControlHuePicker::setSlider(GxSprite* sprite)
{
    gxAssignRetained(m_slider, sprite);
}

void GxControlHuePicker::setHue(float hue)
{
    m_hue = hue;
    // Example: hue 90 gives 0.25, and setHuePercentage then sets m_hue back to 0.25 * 360 = 90.
    setHuePercentage(m_hue / 360.0f);
}

void GxControlHuePicker::setHuePercentage(float huePercentage)
{
    m_huePercentage = huePercentage;
    m_hue = m_huePercentage * 360.0f;
    if (!m_background || !m_slider)
        return;
    // A grey has no hue: its marker sits where hue 0 puts it.
    const float percentage = std::isnan(m_huePercentage) ? 0.0f : m_huePercentage;
    const GxRect box = m_background->getBoundingBox();
    // 0.017453292 is pi/180, turning degrees into radians. Hue 0 gives -180 degrees (marker left
    // of centre), hue 90 gives -90 (below), hue 180 gives 0 (right).
    const float angle = (percentage * 360.0f - 180.0f) * 0.017453292f;
    const GxPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    // The marker runs 15 units inside half the ring's width, so it stays on the ring rather than
    // on its outer edge.
    const float limit = box.size.width * 0.5f - 15.0f;
    m_slider->setPosition(GxPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle)));
}

void GxControlHuePicker::setEnabled(bool enabled)
{
    GxControl::setEnabled(enabled);
    if (m_slider)
        m_slider->setOpacity(enabled ? 255 : 128);
}

void GxControlHuePicker::updateSliderPosition(GxPoint location)
{
    const GxRect box = m_background->getBoundingBox();
    const GxPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    // atan2 gives -pi..pi. Times 180/pi plus 180 gives 0..360: a touch straight right of centre
    // gives 180, one straight left gives 360, which places the marker where hue 0 does.
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    setHue(angle * 57.29578f + 180.0f);
    sendActionsForControlEvents(GxControlEventValueChanged);
}

bool GxControlHuePicker::checkSliderPosition(GxPoint location)
{
    // The band is measured about (-10, 0) in touch-location coordinates, not about the centre used
    // for the angle. Example: (60, 0) is 70 away and is taken; (49, 0) is exactly 59 away and is
    // refused.
    const double dx = double(location.x) + 10.0;
    const double dy = double(location.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > 59.0 && distance < 80.0) {
        updateSliderPosition(location);
        return true;
    }
    return false;
}

bool GxControlHuePicker::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isEnabled() || !isVisible())
        return false;
    // Only a begin inside the band is claimed. Later moves are re-tested one by one, so points
    // outside the band change nothing.
    return checkSliderPosition(getTouchLocation(touch));
}

void GxControlHuePicker::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    checkSliderPosition(getTouchLocation(touch));
}

}  // namespace extension
}  // namespace g2d
