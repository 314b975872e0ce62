/*
 * Builds a colour picker from a panel background, a hue picker and a saturation-brightness picker,
 * all drawn in one sprite batch. The current colour is kept as HSV. Value changes from either
 * sub-picker update that HSV and the layer colour, then are sent on as this picker's own
 * value-changed event. setColor works the other way: it converts the colour to HSV and moves both
 * sub-pickers to match.
 */
#include "extensions/GxControlColourPicker.h"

#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "extensions/GxControlHuePicker.h"
#include "extensions/GxControlSaturationBrightnessPicker.h"

namespace g2d {
namespace extension {

namespace {

const char* const kSheetList = "extensions/GxControlColourPickerSpriteSheet.plist";
const char* const kSheetImage = "extensions/GxControlColourPickerSpriteSheet.png";
// Capacity handed to the batch node created from the sheet image.
const uint32_t kSheetCapacity = 29;

// Takes the picker out of its parent and drops the field's reference.
template <typename T>
void dropChild(T*& field)
{
    // Unset fields are skipped, so the destructor also copes with an init that failed early.
    if (!field)
        return;
    field->removeFromParentAndCleanup(true);
    field->release();
    field = nullptr;
}

}  // namespace

GxControlColourPicker::GxControlColourPicker()
    : m_hsv{0, 0, 0}, m_colourPicker(nullptr), m_huePicker(nullptr), m_background(nullptr)
{
}

GxControlColourPicker::~GxControlColourPicker()
{
    // A failed init leaves whatever sub-pickers it made in the fields, and they are dropped here.
    dropChild(m_background);
    dropChild(m_huePicker);
    dropChild(m_colourPicker);
}

GxControlColourPicker* GxControlColourPicker::create()
{
    return gxCreateWith<GxControlColourPicker>([](GxControlColourPicker* p) { return p->init(); });
}

bool GxControlColourPicker::init()
{
    if (!GxControl::init())
        return false;
    setTouchEnabled(true);
    // The sheet's frames are loaded before any sprite is made from them by name.
    GxSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kSheetList);
    GxSpriteBatchNode* batch = GxSpriteBatchNode::createWithFile(kSheetImage, kSheetCapacity);
    if (!batch)
        return false;
    addChild(batch);

    m_hsv = HSV{0, 0, 0};
    setBackground(GxControlUtils::addSpriteToTargetWithPosAndAnchor("menuColourPanelBackground.png", batch,
                                                                    GxPointZero, GxPoint(0.5f, 0.5f)));
    if (!m_background)
        return false;
    const GxSize panel = m_background->getContentSize();
    // With the background centred at the origin, this is its lower-left corner, (-w/2, -h/2). The
    // sub-pickers sit 8 and 28 points in from it.
    const GxPoint corner(m_background->getPosition().x - panel.width * 0.5f,
                         m_background->getPosition().y - panel.height * 0.5f);

    // The sub-pickers are kept by this picker from their creation; one that cannot find its
    // images fails the whole picker.
    m_huePicker = new GxControlHuePicker();
    if (!m_huePicker->initWithTargetAndPos(batch, GxPoint(corner.x + 8, corner.y + 8)))
        return false;
    m_colourPicker = new GxControlSaturationBrightnessPicker();
    if (!m_colourPicker->initWithTargetAndPos(batch, GxPoint(corner.x + 28, corner.y + 28)))
        return false;

    m_huePicker->addTargetWithActionForControlEvents(
        this, gxcontrol_selector(GxControlColourPicker::hueSliderValueChanged), GxControlEventValueChanged);
    m_colourPicker->addTargetWithActionForControlEvents(
        this, gxcontrol_selector(GxControlColourPicker::colourSliderValueChanged), GxControlEventValueChanged);

    // The sub-pickers are synced to the starting HSV before they become children.
    updateHueAndControlPicker();
    addChild(m_huePicker);
    addChild(m_colourPicker);
    setContentSize(m_background->getContentSize());
    return true;
}

void GxControlColourPicker::setColourPicker(GxControlSaturationBrightnessPicker* picker)
{
    gxAssignRetained(m_colourPicker, picker);
}

void GxControlColourPicker::setHuePicker(GxControlHuePicker* picker)
{
    gxAssignRetained(m_huePicker, picker);
}

void GxControlColourPicker::setBackground(GxSprite* sprite)
{
    gxAssignRetained(m_background, sprite);
}

void GxControlColourPicker::updateControlPicker()
{
    if (!m_huePicker || !m_colourPicker)
        return;
    m_huePicker->setHue(static_cast<float>(m_hsv.h));
    m_colourPicker->updateWithHSV(m_hsv);
}

void GxControlColourPicker::updateHueAndControlPicker()
{
    if (!m_huePicker || !m_colourPicker)
        return;
    // The dragger moves only on this path, where saturation and brightness may have changed. A hue
    // change leaves them as they are.
    updateControlPicker();
    m_colourPicker->updateDraggerWithHSV(m_hsv);
}

void GxControlColourPicker::hueSliderValueChanged(GxObject* sender, GxControlEvent controlEvent)
{
    m_hsv.h = static_cast<GxControlHuePicker*>(sender)->getHue();
    // The base setter is called so the stored HSV is not recomputed from the byte colour and the
    // sub-pickers are not pushed back.
    GxLayerRGBA::setColor(GxControlUtils::bytesFromRGB(GxControlUtils::RGBfromHSV(m_hsv)));
    sendActionsForControlEvents(GxControlEventValueChanged);
    updateControlPicker();
}

void GxControlColourPicker::colourSliderValueChanged(GxObject* sender, GxControlEvent controlEvent)
{
    GxControlSaturationBrightnessPicker* picker = static_cast<GxControlSaturationBrightnessPicker*>(sender);
    m_hsv.s = picker->getSaturation();
    m_hsv.v = picker->getBrightness();
    GxLayerRGBA::setColor(GxControlUtils::bytesFromRGB(GxControlUtils::RGBfromHSV(m_hsv)));
    // Hue is unchanged here, so the sub-pickers need no update.
    sendActionsForControlEvents(GxControlEventValueChanged);
}

void GxControlColourPicker::setColor(const gxColor3B& color)
{
    GxLayerRGBA::setColor(color);
    // Outside colours pass through HSV and then reposition hue, panel and dragger.
    m_hsv = GxControlUtils::HSVfromRGB(GxControlUtils::RGBfromBytes(color));
    updateHueAndControlPicker();
}

void GxControlColourPicker::setEnabled(bool enabled)
{
    GxControl::setEnabled(enabled);
    if (m_huePicker)
        m_huePicker->setEnabled(enabled);
    if (m_colourPicker)
        m_colourPicker->setEnabled(enabled);
}

bool GxControlColourPicker::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    // The picker itself never claims a touch; its sub-pickers take the touches.
    return false;
}

}  // namespace extension
}  // namespace g2d
