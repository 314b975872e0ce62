// The platform side of an edit box: the text field that shows and takes the text, which follows
// the box's position and visibility. The box forwards its settings here.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {
namespace extension {

class GxEditBox;
class GxEditBoxDelegate;

typedef int KeyboardReturnType;

class GxEditBoxImpl {
public:
    explicit GxEditBoxImpl(GxEditBox* editBox) : m_pDelegate(nullptr), m_pEditBox(editBox) {}
    virtual ~GxEditBoxImpl() {}

    // The implementation of this platform for the box.
    static GxEditBoxImpl* create(GxEditBox* editBox);

    virtual bool initWithSize(const GxSize& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const gxColor3B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const gxColor3B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const GxPoint& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const GxSize& size) = 0;
    virtual void setAnchorPoint(const GxPoint& anchorPoint) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;

    GxEditBoxDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(GxEditBoxDelegate* delegate) { m_pDelegate = delegate; }
    GxEditBox* getGxEditBox() { return m_pEditBox; }

protected:
    GxEditBoxDelegate* m_pDelegate;  // not retained
    GxEditBox* m_pEditBox;
};

}  // namespace extension
}  // namespace g2d
