// The two keypad messages. Nothing on this platform produces them.
#pragma once

namespace g2d {

class GxKeypadDelegate {
public:
    virtual ~GxKeypadDelegate() {}
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace g2d
