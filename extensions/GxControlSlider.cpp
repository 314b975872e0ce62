/*
 * A horizontal slider: the background is centred in the node, the progress bar is anchored at its
 * left middle, and the thumb moves along x. setValue clamps to [min, max], lets needsLayout place
 * the thumb and crop the bar, and sends value-changed. A touch is turned into node space, its x is
 * clamped to the background's width and mapped to a value, and that value is clamped again to the
 * allowed range. The min and max setters also set the allowed bounds. The three sprites are
 * retained and are children of this node.
 */
#include "extensions/GxControlSlider.h"

#include <algorithm>

#include "engine/input/GxTouch.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

GxControlSlider::GxControlSlider()
    : m_value(0),
      m_minimumValue(0),
      m_maximumValue(0),
      m_minimumAllowedValue(0),
      m_maximumAllowedValue(0),
      m_thumbSprite(nullptr),
      m_progressSprite(nullptr),
      m_backgroundSprite(nullptr)
{
}

GxControlSlider::~GxControlSlider()
{
    // The setters release whatever sprite they held when given null.
    setThumbSprite(nullptr);
    setProgressSprite(nullptr);
    setBackgroundSprite(nullptr);
}

GxControlSlider* GxControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile)
{
    GxSprite* background = GxSprite::createWithFile(bgFile);
    GxSprite* progress = GxSprite::createWithFile(progressFile);
    GxSprite* thumb = GxSprite::createWithFile(thumbFile);
    // Any image that fails to load arrives as null and makes initWithSprites refuse.
    return create(background, progress, thumb);
}

GxControlSlider* GxControlSlider::create(GxSprite* backgroundSprite, GxSprite* progressSprite, GxSprite* thumbSprite)
{
    return gxCreateWith<GxControlSlider>(
        [&](GxControlSlider* s) { return s->initWithSprites(backgroundSprite, progressSprite, thumbSprite); });
}

bool GxControlSlider::initWithSprites(GxSprite* backgroundSprite, GxSprite* progressSprite, GxSprite* thumbSprite)
{
    if (!GxControl::init())
        return false;
    // The slider measures and moves all three.
    if (!backgroundSprite || !progressSprite || !thumbSprite)
        return false;
    setIgnoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);

    // The size is the union of the background's and the thumb's boxes, taken before either is
    // moved.
    const GxRect box = GxControlUtils::GxRectUnion(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
    setContentSize(box.size);
    const float w = m_obContentSize.width, h = m_obContentSize.height;
    backgroundSprite->setAnchorPoint(GxPoint(0.5f, 0.5f));
    backgroundSprite->setPosition(GxPoint(w * 0.5f, h * 0.5f));
    addChild(backgroundSprite);
    progressSprite->setAnchorPoint(GxPoint(0.0f, 0.5f));
    progressSprite->setPosition(GxPoint(0.0f, h * 0.5f));
    addChild(progressSprite);
    // The thumb keeps its own anchor point; only its position starts at x 0, mid-height.
    thumbSprite->setPosition(GxPoint(0.0f, h * 0.5f));
    addChild(thumbSprite);

    m_minimumValue = 0;
    m_maximumValue = 1;
    m_minimumAllowedValue = 0;
    m_maximumAllowedValue = 1;
    // Value-changed is already sent here, during initialisation.
    setValue(m_minimumValue);
    return true;
}

void GxControlSlider::setThumbSprite(GxSprite* sprite)
{
    gxAssignRetained(m_thumbSprite, sprite);
}

void GxControlSlider::setProgressSprite(GxSprite* sprite)
{
    gxAssignRetained(m_progressSprite, sprite);
}

void GxControlSlider::setBackgroundSprite(GxSprite* sprite)
{
    gxAssignRetained(m_backgroundSprite, sprite);
}

void GxControlSlider::setEnabled(bool enabled)
{
    GxControl::setEnabled(enabled);
    if (m_thumbSprite)
        m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

void GxControlSlider::setValue(float value)
{
    // Example: in range 0..1, setValue(-2) stores 0 and setValue(7) stores 1.
    m_value = std::min(m_maximumValue, std::max(m_minimumValue, value));
    needsLayout();
    sendActionsForControlEvents(GxControlEventValueChanged);
}

void GxControlSlider::setMinimumValue(float minimumValue)
{
    m_minimumValue = minimumValue;
    m_minimumAllowedValue = minimumValue;
    // Example: min 0, max 1, value 0.5; setMinimumValue(3) makes max 4, and re-applying 0.5 clamps
    // it to 3.
    if (m_minimumValue >= m_maximumValue)
        m_maximumValue = m_minimumValue + 1.0f;
    setValue(m_value);
}

void GxControlSlider::setMaximumValue(float maximumValue)
{
    m_maximumValue = maximumValue;
    m_maximumAllowedValue = maximumValue;
    if (m_maximumValue <= m_minimumValue)
        m_minimumValue = m_maximumValue - 1.0f;
    setValue(m_value);
}

bool GxControlSlider::isTouchInside(GxTouch* touch)
{
    GxPoint location = touch->getLocation();
    if (m_pParent)
        location = m_pParent->convertToNodeSpace(location);
    GxRect box = getBoundingBox();
    const float thumbWidth = m_thumbSprite ? m_thumbSprite->getContentSize().width : 0.0f;
    box.size.width += thumbWidth;
    // The box grows by half a thumb on each side. Example: box x 0..200 with a 20-wide thumb
    // accepts x from -10 to 210.
    box.origin.x -= thumbWidth * 0.5f;
    return box.containsPoint(location);
}

GxPoint GxControlSlider::locationFromTouch(GxTouch* touch)
{
    // Node space here, unlike isTouchInside; x is then held within 0..background width so a drag
    // past either end stops at that end.
    GxPoint location = convertToNodeSpace(touch->getLocation());
    const float width = m_backgroundSprite->getContentSize().width;
    if (location.x < 0)
        location.x = 0;
    else if (location.x > width)
        location.x = width;
    return location;
}

float GxControlSlider::valueForLocation(GxPoint location)
{
    const float fraction = location.x / m_backgroundSprite->getContentSize().width;
    // Example: background 200 wide, x 50, range 0..10 give 2.5, which the allowed bounds may then
    // narrow.
    const float raw = m_minimumValue + (m_maximumValue - m_minimumValue) * fraction;
    return std::max(m_minimumAllowedValue, std::min(m_maximumAllowedValue, raw));
}

bool GxControlSlider::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void GxControlSlider::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    sliderMoved(locationFromTouch(touch));
}

void GxControlSlider::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    sliderEnded(GxPointZero);
}

void GxControlSlider::needsLayout()
{
    if (!m_thumbSprite || !m_backgroundSprite || !m_progressSprite)
        return;
    // Example: value 2.5 in 0..10 with a background 200 wide puts the thumb at x 50.
    const float fraction = (m_value - m_minimumValue) / (m_maximumValue - m_minimumValue);
    GxPoint position = m_thumbSprite->getPosition();
    position.x = fraction * m_backgroundSprite->getContentSize().width;
    m_thumbSprite->setPosition(position);
    // The bar shows the left part of its image up to the thumb, unscaled.
    GxRect rect = m_progressSprite->displayFrame()->getRect();
    // The bar's texture rect is as wide as the thumb's x, here 50 units of the frame's image, and
    // the same size is passed as the untrimmed size.
    rect.size.width = position.x;
    m_progressSprite->setTextureRectRotated(rect, m_progressSprite->isTextureRectRotated(), rect.size);
}

void GxControlSlider::sliderBegan(GxPoint location)
{
    // Selection marks an active drag; sliderEnded acts on it only while it is set.
    setSelected(true);
    m_thumbSprite->setColor(kGxControlTintPressed);
    setValue(valueForLocation(location));
}

void GxControlSlider::sliderMoved(GxPoint location)
{
    setValue(valueForLocation(location));
}

void GxControlSlider::sliderEnded(GxPoint location)
{
    if (isSelected())
        setValue(valueForLocation(m_thumbSprite->getPosition()));
    m_thumbSprite->setColor(kGxControlTintWhite);
    setSelected(false);
}

}  // namespace extension
}  // namespace g2d
