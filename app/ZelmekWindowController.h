// The game window's delegate: pauses the emulation when the window loses the keyboard and ends
// the director when it closes. The symbolic hot-key mode has no counterpart here: pushing and
// popping it do nothing. Main thread only.
#pragma once

class ZelmekWindowController {
public:
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillClose();

    int oldHotKeyMode() const { return oldHotKeyMode_; }
    bool isKey() const { return isKey_; }

private:
    int oldHotKeyMode_ = 0;
    bool isKey_ = false;
};
