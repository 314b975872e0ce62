/*
 * Places two sprites side by side as the halves of one control, each carrying a text label, and
 * steps a double value between a minimum and a maximum. A touch presses one half, unless the value
 * is already at that half's end. While the touch is held, a scheduled update repeats the step
 * through setValueWithSendingEvent, which clamps or wraps the value and recolours the labels.
 * Lifting the touch inside stops the repeat and applies one last step, chosen by the side of the
 * minus half's width the touch ends on.
 */
#include "extensions/GxControlStepper.h"

#include "engine/input/GxTouch.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

const gxColor3B kLabelAtEnd = {147, 147, 147};
const gxColor3B kLabelReachable = {55, 55, 55};
// Tick spacing and first-tick delay in seconds: ticks 0, 3, 6 and 9 step at 0.45, 0.9, 1.35 and
// 1.8 s, and every tick from 12 on steps, starting at 2.25 s.
const float kAutorepeatInterval = 0.15f;
const float kAutorepeatDelay = 0.45f;
// Until this tick only every third one steps.
const int kAutorepeatSlowTicks = 11;

// Returns null when the label cannot be created, so callers check before placing it.
GxLabelTTF* makeLabel(const char* text, const gxColor3B& colour)
{
    GxLabelTTF* label = GxLabelTTF::create(text, "CourierNewPSMT", 40);
    if (label)
        label->setColor(colour);
    return label;
}

}  // namespace

GxControlStepper::GxControlStepper()
    : m_minusSprite(nullptr),
      m_plusSprite(nullptr),
      m_minusLabel(nullptr),
      m_plusLabel(nullptr),
      m_value(0),
      m_continuous(false),
      m_autorepeat(false),
      m_wraps(false),
      m_minimumValue(0),
      m_maximumValue(0),
      m_stepValue(0),
      m_touchInsideFlag(false),
      m_touchedPart(GxControlStepperPartNone),
      m_autorepeatCount(0)
{
}

GxControlStepper::~GxControlStepper()
{
    unscheduleAllSelectors();
    setMinusSprite(nullptr);
    setPlusSprite(nullptr);
    setMinusLabel(nullptr);
    setPlusLabel(nullptr);
}

GxControlStepper* GxControlStepper::create(GxSprite* minusSprite, GxSprite* plusSprite)
{
    return gxCreateWith<GxControlStepper>(
        [&](GxControlStepper* s) { return s->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite); });
}

bool GxControlStepper::initWithMinusSpriteAndPlusSprite(GxSprite* minusSprite, GxSprite* plusSprite)
{
    if (!GxControl::init())
        return false;
    // Both halves are measured and placed.
    if (!minusSprite || !plusSprite)
        return false;
    setTouchEnabled(true);
    m_autorepeat = true;
    m_continuous = true;
    m_minimumValue = 0;
    m_maximumValue = 100;
    m_value = 0;
    m_stepValue = 1;
    m_wraps = false;
    setIgnoreAnchorPointForPosition(false);

    // Sizes are read before attaching the halves. Two 40x30 halves put the minus centre at (20,
    // 15) and the plus centre at (60, 15), and give a content size of 80x30; both y values use the
    // minus half's height.
    const GxSize minusSize = minusSprite->getContentSize();
    const GxSize plusSize = plusSprite->getContentSize();
    setMinusSprite(minusSprite);
    minusSprite->setPosition(GxPoint(minusSize.width * 0.5f, minusSize.height * 0.5f));
    addChild(minusSprite);
    // The minus label starts in the at-end colour because the value starts at the minimum, 0.
    setMinusLabel(makeLabel("-", kLabelAtEnd));
    if (m_minusLabel) {
        m_minusLabel->setPosition(GxPoint(minusSize.width * 0.5f, minusSize.height * 0.5f));
        minusSprite->addChild(m_minusLabel);
    }

    setPlusSprite(plusSprite);
    plusSprite->setPosition(GxPoint(minusSize.width + plusSize.width * 0.5f, minusSize.height * 0.5f));
    addChild(plusSprite);
    setPlusLabel(makeLabel("+", kLabelReachable));
    if (m_plusLabel) {
        m_plusLabel->setPosition(GxPoint(plusSize.width * 0.5f, plusSize.height * 0.5f));
        plusSprite->addChild(m_plusLabel);
    }

    const GxRect box = GxControlUtils::GxRectUnion(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
    setContentSize(GxSize(minusSize.width + plusSize.width, box.size.height));
    return true;
}

void GxControlStepper::setMinusSprite(GxSprite* sprite)
{
    gxAssignRetained(m_minusSprite, sprite);
}

void GxControlStepper::setPlusSprite(GxSprite* sprite)
{
    gxAssignRetained(m_plusSprite, sprite);
}

void GxControlStepper::setMinusLabel(GxLabelTTF* label)
{
    gxAssignRetained(m_minusLabel, label);
}

void GxControlStepper::setPlusLabel(GxLabelTTF* label)
{
    gxAssignRetained(m_plusLabel, label);
}

void GxControlStepper::setWraps(bool wraps)
{
    m_wraps = wraps;
    // Turning wrapping off recolours nothing here; the setValue below does it through its
    // non-wrapping branch.
    if (m_wraps) {
        if (m_minusLabel)
            m_minusLabel->setColor(kLabelReachable);
        if (m_plusLabel)
            m_plusLabel->setColor(kLabelReachable);
    }
    setValue(m_value);
}

void GxControlStepper::setMinimumValue(double minimumValue)
{
    m_minimumValue = minimumValue;
    setValue(m_value);
}

void GxControlStepper::setMaximumValue(double maximumValue)
{
    m_maximumValue = maximumValue;
    setValue(m_value);
}

void GxControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

void GxControlStepper::setValueWithSendingEvent(double value, bool send)
{
    // With the range 0..100, 101 becomes 100, or 0 when wrapping, and -1 becomes 0, or 100 when
    // wrapping. A step past an end lands exactly on the other end, not by the overshoot.
    if (value < m_minimumValue)
        value = m_wraps ? m_maximumValue : m_minimumValue;
    else if (value > m_maximumValue)
        value = m_wraps ? m_minimumValue : m_maximumValue;
    m_value = value;
    if (!m_wraps) {
        if (m_minusLabel)
            m_minusLabel->setColor(value == m_minimumValue ? kLabelAtEnd : kLabelReachable);
        if (m_plusLabel)
            m_plusLabel->setColor(value == m_maximumValue ? kLabelAtEnd : kLabelReachable);
    }
    if (send)
        sendActionsForControlEvents(GxControlEventValueChanged);
}

// A half that cannot step further leaves the part at None with both halves untinted, so repeat
// ticks do nothing there, even when wrapping.
void GxControlStepper::updateLayoutUsingTouchLocation(GxPoint location)
{
    const float minusWidth = m_minusSprite->getContentSize().width;
    if (location.x < minusWidth && m_value > m_minimumValue) {
        m_touchedPart = GxControlStepperPartMinus;
        m_minusSprite->setColor(kGxControlTintPressed);
        m_plusSprite->setColor(kGxControlTintWhite);
    } else if (location.x >= minusWidth && m_value < m_maximumValue) {
        m_touchedPart = GxControlStepperPartPlus;
        m_minusSprite->setColor(kGxControlTintWhite);
        m_plusSprite->setColor(kGxControlTintPressed);
    } else {
        m_touchedPart = GxControlStepperPartNone;
        releaseHalves();
    }
}

void GxControlStepper::releaseHalves()
{
    m_minusSprite->setColor(kGxControlTintWhite);
    m_plusSprite->setColor(kGxControlTintWhite);
}

void GxControlStepper::startAutorepeat()
{
    // Starting at -1 makes the first tick 0, which steps. Restarting also restarts the slow phase,
    // for example when a touch slides back in.
    m_autorepeatCount = -1;
    schedule(schedule_selector(GxControlStepper::update), kAutorepeatInterval, kGxRepeatForever, kAutorepeatDelay);
}

void GxControlStepper::stopAutorepeat()
{
    unschedule(schedule_selector(GxControlStepper::update));
}

void GxControlStepper::update(float dt)
{
    // Repeat steps send value-changed only when continuous, but the value is stored either way.
    ++m_autorepeatCount;
    if (m_autorepeatCount <= kAutorepeatSlowTicks && m_autorepeatCount % 3 != 0)
        return;
    if (m_touchedPart == GxControlStepperPartMinus)
        setValueWithSendingEvent(m_value - m_stepValue, m_continuous);
    else if (m_touchedPart == GxControlStepperPartPlus)
        setValueWithSendingEvent(m_value + m_stepValue, m_continuous);
}

bool GxControlStepper::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    m_touchInsideFlag = true;
    if (m_autorepeat)
        startAutorepeat();
    return true;
}

void GxControlStepper::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    // Each move re-picks the half, so sliding from minus to plus reverses the repeat; coming back
    // in after leaving restarts it from its delay.
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        if (!m_touchInsideFlag) {
            m_touchInsideFlag = true;
            if (m_autorepeat)
                startAutorepeat();
        }
    } else {
        m_touchInsideFlag = false;
        m_touchedPart = GxControlStepperPartNone;
        releaseHalves();
        if (m_autorepeat)
            stopAutorepeat();
    }
}

void GxControlStepper::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    releaseHalves();
    if (m_autorepeat)
        stopAutorepeat();
    // The last step goes by the lift point alone, not by m_touchedPart, so it still calls setValue
    // at an end. After a hold, it adds to the steps the repeat has already made.
    if (isTouchInside(touch)) {
        const GxPoint location = getTouchLocation(touch);
        setValue(m_value + (location.x < m_minusSprite->getContentSize().width ? -m_stepValue : m_stepValue));
    }
}

void GxControlStepper::gxTouchCancelled(GxTouch* touch, GxEvent* event)
{
    m_touchInsideFlag = false;
    m_touchedPart = GxControlStepperPartNone;
    releaseHalves();
    // Left running, the repeat would step on until the next touch ends on the stepper.
    if (m_autorepeat)
        stopAutorepeat();
}

}  // namespace extension
}  // namespace g2d
