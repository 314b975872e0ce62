// A single-line text entry: a button whose nine-slice backgrounds frame the platform's text
// field. Releasing a touch on the box gives the field the keyboard; text, placeholder, colours
// and the maximum length go to the platform side, and typing is reported through a delegate.
// Main thread only.
#pragma once

#include <string>

#include "engine/input/GxIMEDelegate.h"
#include "extensions/GxControlButton.h"
#include "extensions/GxEditBoxImpl.h"

namespace g2d {
namespace extension {

class GxEditBox;

class GxEditBoxDelegate {
public:
    virtual ~GxEditBoxDelegate() {}
    virtual void editBoxEditingDidBegin(GxEditBox* editBox) {}
    virtual void editBoxEditingDidEnd(GxEditBox* editBox) {}
    virtual void editBoxTextChanged(GxEditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(GxEditBox* editBox) = 0;
};

typedef int EditBoxInputMode;
typedef int EditBoxInputFlag;

class GxEditBox : public GxControlButton, public GxIMEDelegate {
public:
    GxEditBox();
    // Deletes the platform side, which takes its field away.
    ~GxEditBox() override;

    // The pressed and disabled backgrounds may be null. Null (the object deleted) when the
    // button cannot be made.
    static GxEditBox* create(const GxSize& size, GxScale9Sprite* normalSprite, GxScale9Sprite* pressedSprite = nullptr,
                             GxScale9Sprite* disabledSprite = nullptr);
    bool initWithSizeAndBackgroundSprite(const GxSize& size, GxScale9Sprite* normalSprite);

    void setDelegate(GxEditBoxDelegate* delegate);
    GxEditBoxDelegate* getDelegate() { return m_pDelegate; }
    // Null is ignored.
    void setText(const char* text);
    // Never null.
    const char* getText();
    // A null name changes nothing. The name alone goes on once a size is set, the size alone
    // once a name is set.
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    void setFontColor(const gxColor3B& color);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const gxColor3B& color);
    // Null is ignored.
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() { return m_strPlaceHolder.c_str(); }
    void setInputMode(EditBoxInputMode inputMode);
    void setInputFlag(EditBoxInputFlag inputFlag);
    void setReturnType(KeyboardReturnType returnType);
    void setMaxLength(int maxLength);
    int getMaxLength() { return m_nMaxLength; }

    // The node's own, then the platform side's.
    using GxControlButton::setPosition;
    void setPosition(const GxPoint& position) override;
    void setAnchorPoint(const GxPoint& anchorPoint) override;
    void setContentSize(const GxSize& size) override;
    void setVisible(bool visible) override;
    void visit() override;
    void onEnter() override;
    // Closes the keyboard.
    void onExit() override;

    // A keyboard that would cover the box moves the view; this platform's notifications carry no
    // rectangles, so there is nothing to move.
    void keyboardWillShow(GxIMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(GxIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(GxIMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(GxIMEKeyboardNotificationInfo& info) override;

    // Opens the keyboard; registered for touch-up-inside.
    void touchDownAction(GxObject* sender, GxControlEvent controlEvent);

protected:
    GxEditBoxImpl* m_pEditBoxImpl;  // owned
    GxEditBoxDelegate* m_pDelegate;  // not retained
    EditBoxInputMode m_eEditBoxInputMode;
    EditBoxInputFlag m_eEditBoxInputFlag;
    std::string m_strText;
    std::string m_strPlaceHolder;
    std::string m_strFontName;
    std::string m_strPlaceholderFontName;
    int m_nFontSize;
    int m_nPlaceholderFontSize;
    gxColor3B m_colText;
    gxColor3B m_colPlaceHolder;
    int m_nMaxLength;
    float m_fAdjustHeight;
};

}  // namespace extension
}  // namespace g2d
