// The controller of an edit box's text field: owns the field, keeps the editing state, enforces
// the maximum length and reports editing, typing and return to the edit box's delegate. The field
// is on the GL view from the controller's creation until the keyboard is closed, and is put back
// when the keyboard opens again.
#pragma once

#include <string>

#include "engine/base/GxGeometry.h"

namespace g2d {
namespace extension {

class CustomTextFieldLinux;
class GxEditBoxImplLinux;

class EditBoxImplLinux {
public:
    EditBoxImplLinux();
    // The field gives up the keyboard and leaves the view.
    ~EditBoxImplLinux();
    EditBoxImplLinux(const EditBoxImplLinux&) = delete;
    EditBoxImplLinux& operator=(const EditBoxImplLinux&) = delete;

    // A white field of the frame (view coordinates), its font two thirds of the frame's height,
    // put on the view. False when the field cannot be made.
    bool initWithFrame(const GxRect& frame, GxEditBoxImplLinux* editBox);

    CustomTextFieldLinux* textField() { return textField_; }
    GxEditBoxImplLinux* editBox() { return editBox_; }
    bool isEditState() { return editState_; }

    // Moves the field's frame origin, keeping its size.
    void setPosition(const GxPoint& position);
    // The field takes the keyboard, back on the view first if the keyboard was closed.
    void openKeyboard();
    // The field gives up the keyboard and leaves the view.
    void closeKeyboard();
    // There is no view to move on this platform.
    void doAnimationWhenKeyboardMove(float duration, float distance) {}

    // The field's questions and reports.
    bool textFieldShouldBeginEditing(CustomTextFieldLinux* sender);
    bool textFieldShouldEndEditing(CustomTextFieldLinux* sender);
    // Whether replacing that many characters by the replacement keeps within the maximum length.
    bool shouldChangeCharacters(CustomTextFieldLinux* sender, long replacedLength, const std::string& replacement);
    void controlTextDidChange(CustomTextFieldLinux* sender);
    bool textFieldShouldReturn(CustomTextFieldLinux* sender);

private:
    CustomTextFieldLinux* textField_;  // retained
    GxEditBoxImplLinux* editBox_;
    bool editState_;
};

}  // namespace extension
}  // namespace g2d
