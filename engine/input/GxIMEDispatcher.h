// The process-wide list of text-input delegates, newest first, and the one of them that is
// attached (receives text). It forwards text, deletion and content queries to the attached
// delegate and keyboard notifications to all. It owns none of its delegates. Main thread only.
#pragma once

namespace g2d {

class GxIMEDelegate;
struct GxIMEKeyboardNotificationInfo;

class GxIMEDispatcher {
public:
    // Made on first use, under a thread-safe one-time guard; lives until the process exits.
    static GxIMEDispatcher* sharedDispatcher();
    ~GxIMEDispatcher();

    // Null or already listed: nothing.
    void addDelegate(GxIMEDelegate* delegate);
    // Clears the attachment (without callbacks) when the delegate is the attached one.
    void removeDelegate(GxIMEDelegate* delegate);

    // The attached delegate must agree to detach before the new one is asked to attach.
    bool attachDelegateWithIME(GxIMEDelegate* delegate);
    bool detachDelegateWithIME(GxIMEDelegate* delegate);

    // Nothing for null text, a length of 0 or below, or no attached delegate.
    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();
    // The attached delegate's text; "" (never null) when there is none.
    const char* getContentText();

    // Every delegate, newest first, attached or not.
    void dispatchKeyboardWillShow(GxIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(GxIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(GxIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(GxIMEKeyboardNotificationInfo& info);

    GxIMEDelegate* getAttachedDelegate() const;
    bool hasDelegate(GxIMEDelegate* delegate) const;

    class Impl;

private:
    GxIMEDispatcher();
    GxIMEDispatcher(const GxIMEDispatcher&) = delete;
    GxIMEDispatcher& operator=(const GxIMEDispatcher&) = delete;

    template <class Call>
    void dispatchToAll(Call call);

    Impl* m_pImpl;
};

}  // namespace g2d
