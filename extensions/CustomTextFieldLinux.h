// The text field of an edit box on this platform, drawn by the engine in our window: a frame in
// the GL view's coordinates (frame pixels from the bottom-left corner), the text (or the
// placeholder in grey while empty) on a clear background with a 5-point margin on every side.
// While it has the keyboard it is attached to the text-input dispatcher, which brings it typed
// text and deletions, and listens to the keyboard dispatcher for Return. Main thread only.
#pragma once

#include <string>

#include "engine/input/GxIMEDelegate.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/scene/GxRGBAProtocol.h"
#include "engine/scene/GxNode.h"

namespace g2d {

class GxLabelTTF;

namespace extension {

class EditBoxImplLinux;

class CustomTextFieldLinux : public GxNode, public GxIMEDelegate, public GxKeyboardDelegate {
public:
    // Virtual key codes that end the editing.
    static const int kKeyReturn = 36;
    static const int kKeyEnter = 76;

    CustomTextFieldLinux();
    ~CustomTextFieldLinux() override;

    // Autoreleased; null when the labels cannot be made.
    static CustomTextFieldLinux* create(const GxRect& frame);
    bool initWithFrame(const GxRect& frame);

    // The bounds inset by 5 on every side.
    static GxRect textRectForBounds(const GxRect& bounds);
    static GxRect editingRectForBounds(const GxRect& bounds) { return textRectForBounds(bounds); }
    // Not bordered, not hidden, layer-backed.
    void setup();

    const GxRect& frame() const { return m_frame; }
    void setFrameOrigin(const GxPoint& origin) { m_frame.origin = origin; }
    GxRect bounds() const { return GxRect(0.0f, 0.0f, m_frame.size.width, m_frame.size.height); }
    const std::string& stringValue() const { return m_string; }
    void setStringValue(const std::string& text);
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(const std::string& text);
    void setTextColor(const gxColor3B& color);
    // Font size in view units.
    void setFontSize(float size);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isBordered() const { return m_bordered; }
    bool wantsLayer() const { return m_wantsLayer; }
    EditBoxImplLinux* getDelegate() { return m_delegate; }
    void setDelegate(EditBoxImplLinux* delegate) { m_delegate = delegate; }

    // On the GL view (drawn) or not.
    void addToView() { m_inView = true; }
    void removeFromSuperview();
    bool isInView() const { return m_inView; }
    // Keyboard focus: attached to the text-input dispatcher.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder();

    // Draws the field at its frame, whatever the current transform; nothing while hidden or off
    // the view.
    void drawInView();

    // Text input.
    bool canAttachWithIME() override { return m_inView && !m_hidden; }
    void didAttachWithIME() override;
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    // Return ends the editing; other text replaces nothing and is appended when the delegate
    // allows it.
    void insertText(const char* text, int length) override;
    // Removes the last character when the delegate allows it.
    void deleteBackward() override;
    const char* getContentText() override { return m_string.c_str(); }
    void keyDown(int32_t keyCode) override;

private:
    void refreshLabel();
    void changeText(const std::string& text, long replacedLength, const std::string& replacement);

    GxRect m_frame;
    std::string m_string;
    std::string m_placeholder;
    gxColor3B m_textColor;
    float m_fontSize;
    bool m_hidden;
    bool m_bordered;
    bool m_wantsLayer;
    bool m_inView;
    bool m_listening;
    EditBoxImplLinux* m_delegate;  // not retained
    GxLabelTTF* m_label;           // a child
};

}  // namespace extension
}  // namespace g2d
