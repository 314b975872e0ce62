/*
 * Connects an edit box to its platform text field. initWithFrame creates and retains the field,
 * styles it and becomes its delegate. The field then calls back on attach, detach, each proposed
 * change, each accepted change and Return, and each call is forwarded to the edit box's delegate
 * when one is set. The destructor undoes the setup, clearing the field's delegate pointer just
 * before the final release.
 */
#include "extensions/EditBoxImplLinux.h"

#include "engine/base/GxUnicode.h"
#include "extensions/CustomTextFieldLinux.h"
#include "extensions/GxEditBox.h"
#include "extensions/GxEditBoxImplLinux.h"

namespace g2d {
namespace extension {

EditBoxImplLinux::EditBoxImplLinux() : textField_(nullptr), editBox_(nullptr), editState_(false) {}

EditBoxImplLinux::~EditBoxImplLinux()
{
    if (!textField_)
        return;
    // Resigning first lets the end-editing report reach this controller while the delegate link
    // still points here; that link is cleared right after.
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
    textField_->setDelegate(nullptr);
    textField_->release();
    textField_ = nullptr;
}

bool EditBoxImplLinux::initWithFrame(const GxRect& frame, GxEditBoxImplLinux* editBox)
{
    editState_ = false;
    CustomTextFieldLinux* field = CustomTextFieldLinux::create(frame);
    if (!field)
        return false;
    field->retain();
    textField_ = field;
    field->setTextColor(gxColor3B{255, 255, 255});
    // A 30-unit-high frame gives a font size of 20.
    field->setFontSize(frame.size.height * 2.0f / 3.0f);
    field->setup();
    field->setDelegate(this);
    editBox_ = editBox;
    field->addToView();
    return true;
}

void EditBoxImplLinux::setPosition(const GxPoint& position)
{
    textField_->setFrameOrigin(position);
}

void EditBoxImplLinux::openKeyboard()
{
    // A closed keyboard took the field off the view.
    if (!textField_->isInView())
        textField_->addToView();
    textField_->becomeFirstResponder();
}

void EditBoxImplLinux::closeKeyboard()
{
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
}

bool EditBoxImplLinux::textFieldShouldBeginEditing(CustomTextFieldLinux* sender)
{
    editState_ = true;
    if (GxEditBoxDelegate* delegate = editBox_->getDelegate())
        delegate->editBoxEditingDidBegin(editBox_->getGxEditBox());
    return true;
}

bool EditBoxImplLinux::textFieldShouldEndEditing(CustomTextFieldLinux* sender)
{
    editState_ = false;
    if (GxEditBoxDelegate* delegate = editBox_->getDelegate()) {
        delegate->editBoxEditingDidEnd(editBox_->getGxEditBox());
        // End of editing also sends editBoxReturn, so every detach reports a return, not only the
        // Return key.
        delegate->editBoxReturn(editBox_->getGxEditBox());
    }
    return true;
}

bool EditBoxImplLinux::shouldChangeCharacters(CustomTextFieldLinux* sender, long replacedLength,
                                              const std::string& replacement)
{
    const int maxLength = editBox_->getMaxLength();
    // A negative maximum means no limit.
    if (maxLength < 0)
        return true;
    const std::string& current = sender->stringValue();
    // Counted in UTF-8 characters: with "abc" and a maximum of 3, typing "d" gives 3 - 0 + 1 = 4
    // and is refused, while a deletion gives 3 - 1 + 0 = 2.
    const long length = utf8CharCount(current.c_str(), int(current.size())) - replacedLength +
                        utf8CharCount(replacement.c_str(), int(replacement.size()));
    return length <= maxLength;
}

void EditBoxImplLinux::controlTextDidChange(CustomTextFieldLinux* sender)
{
    if (GxEditBoxDelegate* delegate = editBox_->getDelegate())
        delegate->editBoxTextChanged(editBox_->getGxEditBox(), editBox_->getText());
}

bool EditBoxImplLinux::textFieldShouldReturn(CustomTextFieldLinux* sender)
{
    // Return from this field ends editing by giving up the keyboard; the field ignores the false
    // result.
    if (sender == textField_)
        textField_->resignFirstResponder();
    return false;
}

}  // namespace extension
}  // namespace g2d
