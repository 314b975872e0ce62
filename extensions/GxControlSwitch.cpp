/*
 * Holds a GxControlSwitchSprite as a child and turns touches into its on/off state. A touch
 * records its offset from the strip's slider position and tints the thumb; moves drag the strip by
 * that offset, and the sprite clamps it. On release, a drag settles by where the touch ends and a
 * tap toggles. setOn then slides the strip to the chosen end and sends value-changed.
 */
#include "extensions/GxControlSwitch.h"

#include "engine/actions/GxActionTween.h"
#include "engine/input/GxTouch.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "extensions/GxControlSwitchSprite.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

GxControlSwitch::GxControlSwitch()
    : m_pSwitchSprite(nullptr), m_fInitialTouchXPosition(0), m_bMoved(false), m_bOn(false)
{
}

GxControlSwitch::~GxControlSwitch()
{
    if (m_pSwitchSprite)
        m_pSwitchSprite->release();
}

GxControlSwitch* GxControlSwitch::create(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                         GxSprite* thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

GxControlSwitch* GxControlSwitch::create(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                         GxSprite* thumbSprite, GxLabelTTF* onLabel, GxLabelTTF* offLabel)
{
    return gxCreateWith<GxControlSwitch>([&](GxControlSwitch* s) {
        return s->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    });
}

bool GxControlSwitch::initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                         GxSprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool GxControlSwitch::initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                         GxSprite* thumbSprite, GxLabelTTF* onLabel, GxLabelTTF* offLabel)
{
    if (!GxControl::init())
        return false;
    setTouchEnabled(true);
    // Starts on, matching the sprite, whose slider starts at the on position.
    m_bOn = true;

    // A switch whose look cannot be built would draw and measure nothing: it is refused.
    m_pSwitchSprite = new GxControlSwitchSprite();
    // The pointer is already stored on failure, so the destructor releases the half-built sprite.
    if (!m_pSwitchSprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel))
        return false;
    const GxSize size = m_pSwitchSprite->getContentSize();
    m_pSwitchSprite->setPosition(GxPoint(size.width / 2, size.height / 2));
    addChild(m_pSwitchSprite);

    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    setContentSize(m_pSwitchSprite->getContentSize());
    return true;
}

void GxControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

void GxControlSwitch::setOn(bool isOn, bool animated)
{
    m_bOn = isOn;
    // The tween key names the slider position, but the sprite sets the position on each step
    // whatever the key, clamping it.
    const float target = m_bOn ? m_pSwitchSprite->getOnPosition() : m_pSwitchSprite->getOffPosition();
    if (animated)
        m_pSwitchSprite->runAction(
            GxActionTween::create(0.2f, "sliderXPosition", m_pSwitchSprite->getSliderXPosition(), target));
    else
        m_pSwitchSprite->setSliderXPosition(target);
    sendActionsForControlEvents(GxControlEventValueChanged);
}

void GxControlSwitch::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pSwitchSprite)
        m_pSwitchSprite->setOpacity(enabled ? 255 : 128);
}

GxPoint GxControlSwitch::locationFromTouch(GxTouch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool GxControlSwitch::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    m_bMoved = false;
    const GxPoint location = locationFromTouch(touch);
    // The offset keeps the same strip point under the finger. With the slider at 0 and a touch at
    // x 30, a move to x 10 asks for -20, which the sprite clamps to its off position if that is
    // lower.
    m_fInitialTouchXPosition = location.x - m_pSwitchSprite->getSliderXPosition();
    m_pSwitchSprite->getThumbSprite()->setColor(kGxControlTintPressed);
    m_pSwitchSprite->needsLayout();
    return true;
}

void GxControlSwitch::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    const GxPoint location = locationFromTouch(touch);
    // Any move marks a drag, so the release decides by position instead of toggling.
    m_bMoved = true;
    m_pSwitchSprite->setSliderXPosition(location.x - m_fInitialTouchXPosition);
}

void GxControlSwitch::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    const GxPoint location = locationFromTouch(touch);
    m_pSwitchSprite->getThumbSprite()->setColor(kGxControlTintWhite);
    // For an 80-wide strip, ending at x 40 or more turns the switch on, and ending below 40 turns
    // it off.
    if (m_bMoved)
        setOn(!(location.x < m_pSwitchSprite->getContentSize().width / 2), true);
    else
        setOn(!m_bOn, true);
}

void GxControlSwitch::gxTouchCancelled(GxTouch* touch, GxEvent* event)
{
    // A cancel is handled as a release, so a cancelled tap still toggles.
    gxTouchEnded(touch, event);
}

}  // namespace extension
}  // namespace g2d
