/*
 * Keeps the text-input delegates in a list of raw pointers, newest at the front, plus a pointer to
 * the one that is attached. Delegates join and leave the list from their own constructor and
 * destructor. Attaching and detaching swap that pointer after asking canDetachWithIME and
 * canAttachWithIME, then tell each side through didDetachWithIME and didAttachWithIME. Keyboard
 * notifications walk a copy of the list, while text, deletion and content queries go straight to
 * the attached delegate.
 */
#include "engine/input/GxIMEDispatcher.h"

#include <algorithm>
#include <list>
#include <vector>

#include "engine/input/GxIMEDelegate.h"

namespace g2d {

class GxIMEDispatcher::Impl {
public:
    void init() { m_delegateWithIme = nullptr; }
    std::list<GxIMEDelegate*>::iterator findDelegate(GxIMEDelegate* delegate) {
        return std::find(m_delegateList.begin(), m_delegateList.end(), delegate);
    }

    std::list<GxIMEDelegate*> m_delegateList;
    GxIMEDelegate* m_delegateWithIme = nullptr;
};

GxIMEDispatcher::GxIMEDispatcher() : m_pImpl(new Impl()) { m_pImpl->init(); }

GxIMEDispatcher::~GxIMEDispatcher() {
    // A delegate destroyed later still asks to be removed, and finds no record.
    delete m_pImpl;
    // Every method tests m_pImpl first, so calls made after this point return early.
    m_pImpl = nullptr;
}

GxIMEDispatcher* GxIMEDispatcher::sharedDispatcher() {
    static GxIMEDispatcher s_instance;
    return &s_instance;
}

void GxIMEDispatcher::addDelegate(GxIMEDelegate* delegate) {
    if (!delegate || !m_pImpl) return;
    if (m_pImpl->findDelegate(delegate) != m_pImpl->m_delegateList.end()) return;
    // Newest first: constructing A and then B gives the list B, A, which is the order
    // dispatchToAll calls them in.
    m_pImpl->m_delegateList.push_front(delegate);
}

void GxIMEDispatcher::removeDelegate(GxIMEDelegate* delegate) {
    if (!delegate || !m_pImpl) return;
    auto it = m_pImpl->findDelegate(delegate);
    if (it == m_pImpl->m_delegateList.end()) return;
    // This is reached from ~GxIMEDelegate, where the derived part is already destroyed, so the
    // attachment is dropped without calling didDetachWithIME.
    if (m_pImpl->m_delegateWithIme == delegate) m_pImpl->m_delegateWithIme = nullptr;
    m_pImpl->m_delegateList.erase(it);
}

bool GxIMEDispatcher::attachDelegateWithIME(GxIMEDelegate* delegate) {
    // A delegate that is not in the list cannot attach, even one that would agree.
    if (!m_pImpl || !delegate || !hasDelegate(delegate)) return false;
    GxIMEDelegate* attached = m_pImpl->m_delegateWithIme;
    if (!attached) {
        if (!delegate->canAttachWithIME()) return false;
        m_pImpl->m_delegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    // The attached one (perhaps the same delegate) is asked first; the newcomer only when it
    // agrees.
    if (!attached->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    // The pointer is cleared before didDetachWithIME runs, so the old delegate sees no attachment
    // during its callback. Re-attaching the delegate that is already attached runs canDetach,
    // canAttach, didDetach and then didAttach on that same object.
    m_pImpl->m_delegateWithIme = nullptr;
    attached->didDetachWithIME();
    m_pImpl->m_delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool GxIMEDispatcher::detachDelegateWithIME(GxIMEDelegate* delegate) {
    // Only the attached delegate may detach, and only with its own consent.
    if (!m_pImpl || !delegate || m_pImpl->m_delegateWithIme != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    m_pImpl->m_delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void GxIMEDispatcher::dispatchInsertText(const char* text, int length) {
    if (!m_pImpl || !text || length <= 0 || !m_pImpl->m_delegateWithIme) return;
    m_pImpl->m_delegateWithIme->insertText(text, length);
}

void GxIMEDispatcher::dispatchDeleteBackward() {
    if (m_pImpl && m_pImpl->m_delegateWithIme) m_pImpl->m_delegateWithIme->deleteBackward();
}

const char* GxIMEDispatcher::getContentText() {
    const char* text = nullptr;
    if (m_pImpl && m_pImpl->m_delegateWithIme) text = m_pImpl->m_delegateWithIme->getContentText();
    return text ? text : "";
}

template <class Call>
void GxIMEDispatcher::dispatchToAll(Call call) {
    if (!m_pImpl) return;
    // Over the list as it was, skipping a delegate that a called one has destroyed meanwhile.
    const std::vector<GxIMEDelegate*> delegates(m_pImpl->m_delegateList.begin(), m_pImpl->m_delegateList.end());
    for (GxIMEDelegate* delegate : delegates)
        if (hasDelegate(delegate)) call(delegate);
}

void GxIMEDispatcher::dispatchKeyboardWillShow(GxIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&info](GxIMEDelegate* d) { d->keyboardWillShow(info); });
}

void GxIMEDispatcher::dispatchKeyboardDidShow(GxIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&info](GxIMEDelegate* d) { d->keyboardDidShow(info); });
}

void GxIMEDispatcher::dispatchKeyboardWillHide(GxIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&info](GxIMEDelegate* d) { d->keyboardWillHide(info); });
}

void GxIMEDispatcher::dispatchKeyboardDidHide(GxIMEKeyboardNotificationInfo& info) {
    dispatchToAll([&info](GxIMEDelegate* d) { d->keyboardDidHide(info); });
}

GxIMEDelegate* GxIMEDispatcher::getAttachedDelegate() const { return m_pImpl ? m_pImpl->m_delegateWithIme : nullptr; }

// This is a linear search, so each step of dispatchToAll costs the length of the list.
bool GxIMEDispatcher::hasDelegate(GxIMEDelegate* delegate) const {
    return m_pImpl && m_pImpl->findDelegate(delegate) != m_pImpl->m_delegateList.end();
}

}  // namespace g2d
