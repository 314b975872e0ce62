// Program entry. Until the front end's scenes exist, the program opens its window and plays the
// game chosen by the "gameTag" setting straight away.
#include <cstdio>

#include "app/GameWindow.h"

int main() {
    // Line by line, so that a log redirected to a file can be read while the program runs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GameWindow window;
    if (!window.open()) return 1;
    return window.run();
}
