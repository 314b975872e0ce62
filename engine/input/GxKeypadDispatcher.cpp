/*
 * Maps a keypad message type onto keyBackClicked or keyMenuClicked for each delegate. An unknown
 * type still runs the walk and answers true.
 */
#include "engine/input/GxKeypadDispatcher.h"

namespace g2d {

bool GxKeypadDispatcher::dispatchKeypadMessage(int messageType) {
    return dispatch([messageType](GxKeypadDelegate* delegate) {
        if (messageType == kGxTypeBackClicked)
            delegate->keyBackClicked();
        else if (messageType == kGxTypeMenuClicked)
            delegate->keyMenuClicked();
    });
}

}  // namespace g2d
