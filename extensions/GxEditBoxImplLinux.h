// The edit box's platform side on this platform: keeps the box's size, position and anchor point
// and places the controller's text field over the box, its top edge on the box's top edge, in the
// GL view's coordinates (frame pixels from the bottom-left corner). The field is drawn by the
// engine after the box.
#pragma once

#include "extensions/GxEditBoxImpl.h"

namespace g2d {
namespace extension {

class EditBoxImplLinux;

class GxEditBoxImplLinux : public GxEditBoxImpl {
public:
    explicit GxEditBoxImplLinux(GxEditBox* editBox);
    // Deletes the controller, which takes the field off the view.
    ~GxEditBoxImplLinux() override;

    // The field takes the size scaled to the frame. True when the controller exists.
    bool initWithSize(const GxSize& size) override;
    void setFont(const char* fontName, int fontSize) override {}
    void setFontColor(const gxColor3B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override {}
    void setPlaceholderFontColor(const gxColor3B& color) override {}
    void setInputMode(int inputMode) override {}
    void setInputFlag(int inputFlag) override {}
    // Negative: any length.
    void setMaxLength(int maxLength) override { m_nMaxTextLength = maxLength; }
    int getMaxLength() override { return m_nMaxTextLength; }
    void setReturnType(KeyboardReturnType returnType) override {}
    bool isEditing() override;
    void setText(const char* text) override;
    const char* getText() override;
    void setPlaceHolder(const char* text) override;
    // While editing, or for a negative distance (the keyboard going away).
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const GxPoint& position) override;
    void setVisible(bool visible) override;
    // Stored; the field keeps its size.
    void setContentSize(const GxSize& size) override { m_tContentSize = size; }
    void setAnchorPoint(const GxPoint& anchorPoint) override;
    // Draws the field while it is on the view.
    void visit() override;
    void onEnter() override;

    EditBoxImplLinux* getController() { return m_pSysEdit; }

private:
    void adjustTextFieldPosition();

    GxSize m_tContentSize;
    GxPoint m_obPosition;
    GxPoint m_obAnchorPoint;
    int m_nMaxTextLength;
    EditBoxImplLinux* m_pSysEdit;  // owned
};

}  // namespace extension
}  // namespace g2d
