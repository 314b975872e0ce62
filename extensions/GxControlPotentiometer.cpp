/*
 * A rotary knob whose value setValue keeps within [min, max]. From the same fraction it sets the
 * progress timer's percentage and the thumb's rotation, then sends value-changed. A drag starts
 * only inside a circle about the timer's position. Each move measures the signed turn from the
 * previous touch point about that position, takes the short way round, and adds turn/360 of the
 * range to the value, so one full turn spans the range. The thumb and the timer are retained and
 * used without null checks after init, so init must succeed first.
 */
#include "extensions/GxControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "engine/misc_nodes/GxProgressTimer.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

GxControlPotentiometer::GxControlPotentiometer()
    : m_pThumbSprite(nullptr), m_pProgressTimer(nullptr), m_fValue(0), m_fMinimumValue(0), m_fMaximumValue(0)
{
}

GxControlPotentiometer::~GxControlPotentiometer()
{
    if (m_pThumbSprite)
        m_pThumbSprite->release();
    if (m_pProgressTimer)
        m_pProgressTimer->release();
}

GxControlPotentiometer* GxControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                       const char* thumbFile)
{
    GxSprite* track = GxSprite::createWithFile(backgroundFile);
    GxSprite* thumb = GxSprite::createWithFile(thumbFile);
    GxSprite* progress = GxSprite::createWithFile(progressFile);
    // The timer is made only when the progress image loaded; otherwise it stays null and init
    // refuses, as it does for a missing track or thumb.
    GxProgressTimer* timer = progress ? GxProgressTimer::create(progress) : nullptr;
    return gxCreateWith<GxControlPotentiometer>(
        [&](GxControlPotentiometer* p) { return p->initWithTrackSprite(track, timer, thumb); });
}

bool GxControlPotentiometer::initWithTrackSprite(GxSprite* trackSprite, GxProgressTimer* progressTimer,
                                                 GxSprite* thumbSprite)
{
    if (!GxControl::init())
        return false;
    // The knob measures, draws and turns all three parts.
    if (!trackSprite || !progressTimer || !thumbSprite)
        return false;
    setTouchEnabled(true);
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    thumbSprite->setPosition(progressTimer->getPosition());
    // Z order: thumb (2) over the arc (1) over the track (0), and the thumb is centred on the
    // timer so it turns in place.
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    // isTouchInside takes its radius from this size, so the track image sets the grab area.
    setContentSize(trackSprite->getContentSize());
    m_fMinimumValue = 0;
    m_fMaximumValue = 1;
    // Value-changed is already sent here, during initialisation.
    setValue(m_fMinimumValue);
    return true;
}

void GxControlPotentiometer::setValue(float value)
{
    // The setters keep max above min, so the division is never by zero. Example: range 2..6 and
    // value 3 give fraction 0.25, a 25% arc and 90 degrees of rotation; value 9 is clamped to 6, a
    // full arc and 360 degrees.
    value = std::min(m_fMaximumValue, std::max(m_fMinimumValue, value));
    const float fraction = (value - m_fMinimumValue) / (m_fMaximumValue - m_fMinimumValue);
    m_fValue = value;
    m_pProgressTimer->setPercentage(fraction * 100.0f);
    m_pThumbSprite->setRotation(fraction * 360.0f);
    sendActionsForControlEvents(GxControlEventValueChanged);
}

void GxControlPotentiometer::setMinimumValue(float minimumValue)
{
    m_fMinimumValue = minimumValue;
    // Example: with max 1, setMinimumValue(5) makes max 6, and the value becomes 6.
    if (m_fMinimumValue >= m_fMaximumValue)
        m_fMaximumValue = m_fMinimumValue + 1.0f;
    setValue(m_fMaximumValue);
}

void GxControlPotentiometer::setMaximumValue(float maximumValue)
{
    m_fMaximumValue = maximumValue;
    // Example: with min 0, setMaximumValue(-3) makes min -4, and the value becomes -4.
    if (m_fMaximumValue <= m_fMinimumValue)
        m_fMinimumValue = m_fMaximumValue - 1.0f;
    setValue(m_fMinimumValue);
}

void GxControlPotentiometer::setThumbSprite(GxSprite* sprite)
{
    gxAssignRetained(m_pThumbSprite, sprite);
}

void GxControlPotentiometer::setProgressTimer(GxProgressTimer* timer)
{
    gxAssignRetained(m_pProgressTimer, timer);
}

void GxControlPotentiometer::setEnabled(bool enabled)
{
    GxControl::setEnabled(enabled);
    if (m_pThumbSprite)
        m_pThumbSprite->setOpacity(enabled ? 255 : 128);
}

bool GxControlPotentiometer::isTouchInside(GxTouch* touch)
{
    const GxPoint location = getTouchLocation(touch);
    const float distance = distanceBetweenPointAndPoint(m_pProgressTimer->getPosition(), location);
    // Example: content 100 x 80 takes touches strictly less than 40 units from the timer's
    // position.
    return std::min(m_obContentSize.width, m_obContentSize.height) * 0.5f > distance;
}

bool GxControlPotentiometer::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    // The inside test comes first and reads the progress timer, so this also needs a successful
    // init.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    m_tPreviousLocation = getTouchLocation(touch);
    potentiometerBegan(m_tPreviousLocation);
    return true;
}

void GxControlPotentiometer::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    potentiometerMoved(getTouchLocation(touch));
}

void GxControlPotentiometer::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    // The end location is ignored; ending only restores the tint and clears the selection.
    potentiometerEnded(GxPointZero);
}

float GxControlPotentiometer::distanceBetweenPointAndPoint(GxPoint point1, GxPoint point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float GxControlPotentiometer::angleInDegreesBetweenLines(GxPoint beginLineA, GxPoint endLineA, GxPoint beginLineB,
                                                         GxPoint endLineB)
{
    // Both measured from +y towards +x, so that clockwise turns are positive.
    const float a = static_cast<float>(std::atan2(double(endLineA.x - beginLineA.x), double(endLineA.y - beginLineA.y)));
    const float b = static_cast<float>(std::atan2(double(endLineB.x - beginLineB.x), double(endLineB.y - beginLineB.y)));
    // Example: previous point straight above the centre (b = 0) and new point straight right (a =
    // 90 degrees) give +90, a clockwise quarter turn.
    return static_cast<float>(double((a - b) * 180.0f) / M_PI);
}

void GxControlPotentiometer::potentiometerBegan(GxPoint location)
{
    setSelected(true);
    m_pThumbSprite->setColor(kGxControlTintPressed);
}

void GxControlPotentiometer::potentiometerMoved(GxPoint location)
{
    // The new point forms line A and the previous point line B, so the result is the turn from the
    // previous point to the current one.
    float angle = angleInDegreesBetweenLines(m_pProgressTimer->getPosition(), location,
                                             m_pProgressTimer->getPosition(), m_tPreviousLocation);
    // The measured angles jump by a full turn below the knob: the turn is the short way round.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    // Example: in range 0..1, a 90-degree turn adds 0.25. setValue clamps the result, so turning
    // past either end holds the value at that end.
    setValue(m_fValue + angle / 360.0f * (m_fMaximumValue - m_fMinimumValue));
    // The previous point moves on each time, so each step measures only the turn since the last
    // move.
    m_tPreviousLocation = location;
}

void GxControlPotentiometer::potentiometerEnded(GxPoint location)
{
    // The pressed tint set in potentiometerBegan is undone here.
    m_pThumbSprite->setColor(kGxControlTintWhite);
    setSelected(false);
}

}  // namespace extension
}  // namespace g2d
