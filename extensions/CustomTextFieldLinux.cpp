/*
 * Implements the edit box's text field as an engine node with a TTF label child. Typed text and
 * deletions come from the text-input dispatcher and pass through changeText, which asks the
 * delegate before storing the new string and reports the change afterwards. Attaching to the
 * text-input dispatcher makes the field listen to the keyboard dispatcher for Return, and
 * detaching stops it; m_listening keeps these in step, so the destructor removes only a delegate
 * that was added. Each drawInView call converts the frame from view units to design points,
 * refreshes the label and visits the node directly.
 */
#include "extensions/CustomTextFieldLinux.h"

#include "engine/base/GxUnicode.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxIMEDispatcher.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/platform/linux/GxEGLView.h"
#include "extensions/EditBoxImplLinux.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

const float kTextInset = 5.0f;
// The platform's system font.
const char* const kSystemFont = "Helvetica";

GxKeyboardDispatcher* keyboardDispatcher()
{
    return GxDirector::sharedDirector()->getKeyboardDispatcher();
}

// Bytes of the last UTF-8 character of the text.
size_t lastCharacterBytes(const std::string& text)
{
    // Walks back from the end over continuation bytes (10xxxxxx) and stops at the first lead byte.
    // For "aé" (61 C3 A9) start ends at 1, so the result is 2. An empty string gives 0.
    size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    return text.size() - start;
}

}  // namespace

CustomTextFieldLinux::CustomTextFieldLinux()
    : m_textColor(kGxControlTintWhite),
      m_fontSize(12.0f),
      m_hidden(false),
      m_bordered(true),
      m_wantsLayer(false),
      m_inView(false),
      m_listening(false),
      m_delegate(nullptr),
      m_label(nullptr)
{
}

CustomTextFieldLinux::~CustomTextFieldLinux()
{
    // True only when didAttachWithIME added the field and no detach has removed it since.
    if (m_listening)
        keyboardDispatcher()->removeDelegate(this);
}

CustomTextFieldLinux* CustomTextFieldLinux::create(const GxRect& frame)
{
    return gxCreateWith<CustomTextFieldLinux>([&](CustomTextFieldLinux* f) { return f->initWithFrame(frame); });
}

bool CustomTextFieldLinux::initWithFrame(const GxRect& frame)
{
    if (!GxNode::init())
        return false;
    m_frame = frame;
    // The label starts at the view-unit size, and drawInView resizes it to m_fontSize / sy before
    // drawing.
    m_label = GxLabelTTF::create("", kSystemFont, m_fontSize);
    if (!m_label)
        return false;
    // With a left-middle anchor, the position set in drawInView is the text rect's left edge at
    // half its height.
    m_label->setAnchorPoint(GxPoint(0.0f, 0.5f));
    addChild(m_label);
    return true;
}

GxRect CustomTextFieldLinux::textRectForBounds(const GxRect& bounds)
{
    return GxRect(bounds.origin.x + kTextInset, bounds.origin.y + kTextInset, bounds.size.width - 2 * kTextInset,
                  bounds.size.height - 2 * kTextInset);
}

void CustomTextFieldLinux::setup()
{
    m_bordered = false;
    m_hidden = false;
    m_wantsLayer = true;
}

void CustomTextFieldLinux::setStringValue(const std::string& text)
{
    m_string = text;
}

void CustomTextFieldLinux::setPlaceholderString(const std::string& text)
{
    m_placeholder = text;
}

void CustomTextFieldLinux::setTextColor(const gxColor3B& color)
{
    m_textColor = color;
}

void CustomTextFieldLinux::setFontSize(float size)
{
    m_fontSize = size;
}

void CustomTextFieldLinux::removeFromSuperview()
{
    m_inView = false;
}

bool CustomTextFieldLinux::becomeFirstResponder()
{
    // Already holding focus counts as success; otherwise the result is whatever attachWithIME
    // returns.
    return isFirstResponder() || attachWithIME();
}

bool CustomTextFieldLinux::resignFirstResponder()
{
    // Not holding focus returns true, so resigning twice asks nothing of the dispatcher.
    return !isFirstResponder() || detachWithIME();
}

bool CustomTextFieldLinux::isFirstResponder()
{
    // Focus is not stored here: the field is first responder exactly while the dispatcher's
    // attached delegate is this object.
    return GxIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == this;
}

void CustomTextFieldLinux::didAttachWithIME()
{
    // The flag keeps a repeated attach from adding the keyboard delegate twice.
    if (!m_listening) {
        keyboardDispatcher()->addDelegate(this);
        m_listening = true;
    }
    if (m_delegate)
        m_delegate->textFieldShouldBeginEditing(this);
}

void CustomTextFieldLinux::didDetachWithIME()
{
    if (m_listening) {
        keyboardDispatcher()->removeDelegate(this);
        m_listening = false;
    }
    if (m_delegate)
        m_delegate->textFieldShouldEndEditing(this);
}

void CustomTextFieldLinux::keyDown(int32_t keyCode)
{
    // Return or keypad Enter ends editing only for the focused field, and only when a delegate is
    // set.
    if ((keyCode == kKeyReturn || keyCode == kKeyEnter) && isFirstResponder() && m_delegate)
        m_delegate->textFieldShouldReturn(this);
}

void CustomTextFieldLinux::insertText(const char* text, int length)
{
    const std::string typed(text, size_t(length));
    // Any CR or LF in the typed chunk discards the whole chunk, including the text before it, and
    // only asks the delegate to end editing.
    if (typed.find_first_of("\r\n") != std::string::npos) {
        if (m_delegate)
            m_delegate->textFieldShouldReturn(this);
        return;
    }
    // Appending replaces nothing, hence a replaced length of 0.
    changeText(m_string + typed, 0, typed);
}

void CustomTextFieldLinux::deleteBackward()
{
    if (m_string.empty())
        return;
    // The replaced length is one character while the cut is in bytes (2 for a trailing é), so the
    // delegate's length check stays in characters.
    changeText(m_string.substr(0, m_string.size() - lastCharacterBytes(m_string)), 1, std::string());
}

void CustomTextFieldLinux::changeText(const std::string& text, long replacedLength, const std::string& replacement)
{
    // Without a delegate every change is accepted; a refusal leaves m_string untouched and sends
    // no change report.
    if (m_delegate && !m_delegate->shouldChangeCharacters(this, replacedLength, replacement))
        return;
    m_string = text;
    // The report comes after storing, so the delegate reads the new text.
    if (m_delegate)
        m_delegate->controlTextDidChange(this);
}

void CustomTextFieldLinux::refreshLabel()
{
    const bool placeholder = m_string.empty();
    m_label->setString(placeholder ? m_placeholder.c_str() : m_string.c_str());
    m_label->setColor(placeholder ? kGxPlaceholderGrey : m_textColor);
}

void CustomTextFieldLinux::drawInView()
{
    if (!m_inView || m_hidden)
        return;
    // View units back to design points.
    GxEGLView* view = GxControlUtils::viewAdapter();
    const float sx = view->getScaleX(), sy = view->getScaleY();
    const GxRect& viewport = view->getViewPortRect();
    // The frame is in view units from the viewport's corner; for example, frame x 110, viewport x
    // 10 and scale 2 give design x (110 - 10) / 2 = 50.
    setPosition(GxPoint((m_frame.origin.x - viewport.origin.x) / sx, (m_frame.origin.y - viewport.origin.y) / sy));
    const GxRect text = textRectForBounds(bounds());
    m_label->setPosition(GxPoint(text.origin.x / sx, (text.origin.y + text.size.height * 0.5f) / sy));
    // The font is set only when the wanted design-point size differs from the label's current one.
    if (m_label->getFontSize() != m_fontSize / sy)
        m_label->setFontSize(m_fontSize / sy);
    refreshLabel();
    // Draws the node and its label child with the current transform.
    visit();
}

}  // namespace extension
}  // namespace g2d
