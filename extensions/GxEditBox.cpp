/*
 * Keeps the edit box's own copy of each setting and passes it to the platform side made in init,
 * whose text field shows the text and takes the typing. Node changes go first to the button and
 * then to the platform side, because the field's place is read back from the button's transform. A
 * touch released inside the box opens the keyboard. The keyboard notifications move the view up by
 * the part of the box the keyboard would cover, and back down by the same amount when it hides.
 */
#include "extensions/GxEditBox.h"

#include "engine/base/GxAffineTransform.h"
#include "extensions/GxControlUtils.h"
#include "extensions/GxScale9Sprite.h"

namespace g2d {
namespace extension {

namespace {
// Marks a font size that has not been given, so a font name on its own is not pushed without a
// size.
const int kFontSizeNotSet = -1;
}  // namespace

// Text starts white, the placeholder grey and the maximum length 0. The platform side keeps its
// own maximum until setMaxLength is called.
GxEditBox::GxEditBox()
    : m_pEditBoxImpl(nullptr),
      m_pDelegate(nullptr),
      m_eEditBoxInputMode(6),
      m_eEditBoxInputFlag(4),
      m_nFontSize(kFontSizeNotSet),
      m_nPlaceholderFontSize(kFontSizeNotSet),
      m_colText(kGxControlTintWhite),
      m_colPlaceHolder(kGxPlaceholderGrey),
      m_nMaxLength(0),
      m_fAdjustHeight(0.0f)
{
}

GxEditBox::~GxEditBox()
{
    delete m_pEditBoxImpl;
}

GxEditBox* GxEditBox::create(const GxSize& size, GxScale9Sprite* normalSprite, GxScale9Sprite* pressedSprite,
                             GxScale9Sprite* disabledSprite)
{
    GxEditBox* box = gxCreateWith<GxEditBox>(
        [&](GxEditBox* b) { return b->initWithSizeAndBackgroundSprite(size, normalSprite); });
    // Backgrounds for the other states go on only after init has succeeded.
    if (!box)
        return nullptr;
    if (pressedSprite)
        box->setBackgroundSpriteForState(pressedSprite, GxControlStateHighlighted);
    if (disabledSprite)
        box->setBackgroundSpriteForState(disabledSprite, GxControlStateDisabled);
    return box;
}

bool GxEditBox::initWithSizeAndBackgroundSprite(const GxSize& size, GxScale9Sprite* normalSprite)
{
    if (!initWithBackgroundSprite(normalSprite))
        return false;
    // The platform side exists before setPreferredSize and setPosition run, so the setPosition
    // override places the field too.
    m_pEditBoxImpl = GxEditBoxImpl::create(this);
    m_pEditBoxImpl->initWithSize(size);
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    setPosition(GxPoint(0.0f, 0.0f));
    // Registered for touch-up-inside, so the keyboard opens when a touch is released on the box.
    addTargetWithActionForControlEvent(this, gxcontrol_selector(GxEditBox::touchDownAction),
                                       GxControlEventTouchUpInside);
    return true;
}

void GxEditBox::touchDownAction(GxObject* sender, GxControlEvent controlEvent)
{
    m_pEditBoxImpl->openKeyboard();
}

void GxEditBox::setDelegate(GxEditBoxDelegate* delegate)
{
    m_pDelegate = delegate;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setDelegate(delegate);
}

void GxEditBox::setText(const char* text)
{
    if (!text)
        return;
    // The copy is kept, but getText reads from the platform side instead.
    m_strText = text;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setText(text);
}

const char* GxEditBox::getText()
{
    if (m_pEditBoxImpl)
        if (const char* text = m_pEditBoxImpl->getText())
            return text;
    // Returns the empty string when there is no platform side or it gives null.
    return "";
}

void GxEditBox::setFont(const char* fontName, int fontSize)
{
    if (!fontName)
        return;
    m_strFontName = fontName;
    m_nFontSize = fontSize;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setFont(fontName, fontSize);
}

void GxEditBox::setFontName(const char* fontName)
{
    if (!fontName)
        return;
    m_strFontName = fontName;
    // Example: setFontName before any size only stores the name. A later setFontSize(20) then
    // sends both.
    if (m_pEditBoxImpl && m_nFontSize != kFontSizeNotSet)
        m_pEditBoxImpl->setFont(fontName, m_nFontSize);
}

void GxEditBox::setFontSize(int fontSize)
{
    m_nFontSize = fontSize;
    if (m_pEditBoxImpl && !m_strFontName.empty())
        m_pEditBoxImpl->setFont(m_strFontName.c_str(), fontSize);
}

void GxEditBox::setFontColor(const gxColor3B& color)
{
    m_colText = color;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setFontColor(color);
}

void GxEditBox::setPlaceholderFont(const char* fontName, int fontSize)
{
    if (!fontName)
        return;
    m_strPlaceholderFontName = fontName;
    m_nPlaceholderFontSize = fontSize;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void GxEditBox::setPlaceholderFontName(const char* fontName)
{
    if (!fontName)
        return;
    m_strPlaceholderFontName = fontName;
    if (m_pEditBoxImpl && m_nPlaceholderFontSize != kFontSizeNotSet)
        m_pEditBoxImpl->setPlaceholderFont(fontName, m_nPlaceholderFontSize);
}

void GxEditBox::setPlaceholderFontSize(int fontSize)
{
    m_nPlaceholderFontSize = fontSize;
    if (m_pEditBoxImpl && !m_strPlaceholderFontName.empty())
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), fontSize);
}

void GxEditBox::setPlaceholderFontColor(const gxColor3B& color)
{
    m_colPlaceHolder = color;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setPlaceholderFontColor(color);
}

void GxEditBox::setPlaceHolder(const char* text)
{
    if (!text)
        return;
    m_strPlaceHolder = text;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setPlaceHolder(text);
}

void GxEditBox::setInputMode(EditBoxInputMode inputMode)
{
    m_eEditBoxInputMode = inputMode;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setInputMode(inputMode);
}

void GxEditBox::setInputFlag(EditBoxInputFlag inputFlag)
{
    m_eEditBoxInputFlag = inputFlag;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setInputFlag(inputFlag);
}

void GxEditBox::setReturnType(KeyboardReturnType returnType)
{
    // Not kept on the box; only the platform side receives it.
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setReturnType(returnType);
}

void GxEditBox::setMaxLength(int maxLength)
{
    m_nMaxLength = maxLength;
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setMaxLength(maxLength);
}

void GxEditBox::setPosition(const GxPoint& position)
{
    // The button goes first, because the platform side reads the box's world transform to place
    // the field.
    GxControlButton::setPosition(position);
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setPosition(position);
}

void GxEditBox::setAnchorPoint(const GxPoint& anchorPoint)
{
    // Same order as setPosition; this platform re-places the field from the box after the change.
    GxControlButton::setAnchorPoint(anchorPoint);
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setAnchorPoint(anchorPoint);
}

void GxEditBox::setContentSize(const GxSize& size)
{
    GxControlButton::setContentSize(size);
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setContentSize(size);
}

void GxEditBox::setVisible(bool visible)
{
    GxControlButton::setVisible(visible);
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->setVisible(visible);
}

void GxEditBox::visit()
{
    // The field is drawn after the button, so it sits above the background.
    GxControlButton::visit();
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->visit();
}

void GxEditBox::onEnter()
{
    GxControlButton::onEnter();
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->onEnter();
}

void GxEditBox::onExit()
{
    GxControlButton::onExit();
    // Only the keyboard is closed; the platform side has no exit call.
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->closeKeyboard();
}

void GxEditBox::keyboardWillShow(GxIMEKeyboardNotificationInfo& info)
{
    // The box in world coordinates, with a little room below it.
    const GxSize size = getContentSize();
    // Example: a box at world (100, 50) sized 200 by 40 becomes (100, 46, 200, 40). A keyboard
    // ending at (0, 0, 800, 80) overlaps it, so m_fAdjustHeight becomes 80 - 46 = 34.
    GxRect tracked = GxRectApplyAffineTransform(GxRect(0, 0, size.width, size.height), nodeToWorldTransform());
    tracked.origin.y -= 4;
    // With no overlap, m_fAdjustHeight keeps its earlier value.
    if (!tracked.intersectsRect(info.end))
        return;
    // How far the keyboard reaches over the box: the view moves up by that much, and back on hide.
    m_fAdjustHeight = info.end.getMaxY() - tracked.getMinY();
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
}

void GxEditBox::keyboardDidShow(GxIMEKeyboardNotificationInfo& info) {}

void GxEditBox::keyboardWillHide(GxIMEKeyboardNotificationInfo& info)
{
    // The negative distance passes the platform side's check even after editing has ended.
    if (m_pEditBoxImpl)
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
}

void GxEditBox::keyboardDidHide(GxIMEKeyboardNotificationInfo& info) {}

}  // namespace extension
}  // namespace g2d
