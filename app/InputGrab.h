// Whether a window of ours could take input at all: a program in full screen (the running copy of
// the game among them) grabs the keyboard and the pointer, and no other window gets a key or a
// click until it lets go. Asked of the X display SDL's window is on ($DISPLAY) over a connection
// of its own. Main thread only.
#pragma once

#include <string>

// True, with the reason in words, when another program holds the keyboard or the pointer; false
// when both are free or there is no X display to ask.
bool inputHeldByAnotherProgram(std::string* why);
