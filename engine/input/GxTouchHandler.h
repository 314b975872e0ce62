// The touch dispatcher's record of one registered delegate. It keeps the delegate alive through
// the delegate's GxObject base for as long as it holds it; the dispatcher makes every decision.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"
#include "engine/input/GxTouchDelegate.h"

namespace g2d {

class GxTouchHandler : public GxObject {
public:
    GxTouchHandler();
    ~GxTouchHandler() override;

    // Autoreleased, or null when init fails.
    static GxTouchHandler* handlerWithDelegate(GxTouchDelegate* delegate, int priority);
    // Fails for a delegate that is not also a GxObject, since it could not be kept alive.
    virtual bool initWithDelegate(GxTouchDelegate* delegate, int priority);

    GxTouchDelegate* getDelegate() const { return m_pDelegate; }
    // Retains the new delegate before releasing the old one.
    void setDelegate(GxTouchDelegate* delegate);
    int getPriority() const { return m_nPriority; }
    // A registered handler is re-prioritised through the dispatcher, which re-sorts.
    void setPriority(int priority) { m_nPriority = priority; }
    // A mask for the owner; the dispatcher never reads it.
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnabledSelectors(int selectors) { m_nEnabledSelectors = selectors; }

    // The delegate's GxObject base, or null when it has none.
    static GxObject* objectOf(GxTouchDelegate* delegate);

protected:
    GxTouchDelegate* m_pDelegate;
    int32_t m_nPriority;
    int32_t m_nEnabledSelectors;
};

}  // namespace g2d
