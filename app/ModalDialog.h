// The shell's alerts (the single-instance alert, the rating prompt): a small modal dialog drawn in
// our own window, with a message and one to three buttons, run in its own loop during which no
// frame of the director is drawn. The first button answers 1000, the next 1001 and 1002. Its texts
// wrap inside the box, which grows to hold them. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class ModalDialog {
public:
    static const int kFirstButton = 1000;

    ModalDialog(std::string message, std::string informative, std::vector<std::string> buttons);

    // Shows the dialog until a button is chosen and answers its return code. The dialog takes key
    // status from the game window while it is open (ZelmekApp::resignKeyWindow): a press or keys
    // held on the GL view are released towards the game first, as their releases go to the dialog.
    int runModal();

    // Dialogs shown so far in this process, and the message of the last one.
    static int shownCount();
    static const std::string& lastMessage();

    // Asked at every pass of an open dialog, with its message: a return code, or 0 to leave the
    // choice to the user. Only the test script hook installs one; null: none.
    using Answerer = std::function<int(const std::string& message)>;
    static void setAnswerer(Answerer answerer);

private:
    // One step of the modal loop; false once answered.
    bool step();
    void handleEvents();
    void draw();
    int buttonAt(int x, int y) const;
    // The box for a window of that size and texts of those heights, wrapped to textWidth().
    void layout(int width, int height, int titleHeight, int detailHeight);
    int textWidth(int windowWidth) const;

    struct Box {
        int x = 0, y = 0, w = 0, h = 0;  // top-left origin, pixels
    };
    std::string message_;
    std::string informative_;
    std::vector<std::string> buttons_;
    std::vector<Box> buttonBoxes_;
    Box panel_;
    int titleTop_ = 0, detailTop_ = 0;
    int selected_ = 0;
    int answer_ = 0;
    bool quitRequested_ = false;
};
