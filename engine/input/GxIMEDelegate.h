// An object that can receive typed text. It is in the shared text-input dispatcher's list from its
// construction to its destruction, and receives text while it is attached; attaching and
// detaching need the consent of both the attached delegate and the one asking.
#pragma once

#include "engine/base/GxGeometry.h"

namespace g2d {

// What a keyboard show or hide notification carries: where the keyboard is before and after the
// move (world coordinates) and how long the move takes, in seconds. Nothing in this program fills
// one; a platform keyboard would.
struct GxIMEKeyboardNotificationInfo {
    GxRect begin;
    GxRect end;
    float duration = 0.0f;
};

class GxIMEDelegate {
public:
    // Leaves the dispatcher's list; when attached, the attachment is cleared without callbacks.
    virtual ~GxIMEDelegate();

    // Ask the shared dispatcher to attach or detach this delegate.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, int length) {}
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }
    virtual void keyboardWillShow(GxIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(GxIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(GxIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(GxIMEKeyboardNotificationInfo& info) {}

protected:
    // Joins the shared dispatcher's list.
    GxIMEDelegate();
};

}  // namespace g2d
