// Passes the keypad messages (back clicked, menu clicked) to its delegates in the order they were
// added. Nothing on this platform sends them. The director owns the one dispatcher.
#pragma once

#include "engine/input/GxDelegateDispatcher.h"
#include "engine/input/GxKeypadDelegate.h"
#include "engine/input/GxKeypadHandler.h"

namespace g2d {

// Keypad message types.
enum {
    kGxTypeBackClicked = 1,
    kGxTypeMenuClicked = 2,
};

class GxKeypadDispatcher : public GxDelegateDispatcher<GxKeypadHandler, GxKeypadDelegate> {
public:
    GxKeypadDispatcher() {}

    // Any other message type calls nothing. Answers true, or false when dispatch is off.
    bool dispatchKeypadMessage(int messageType);
};

}  // namespace g2d
