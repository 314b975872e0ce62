// Turning the X screen through the RandR extension, for the Linux display service. The game counts
// rotations in degrees clockwise and asks for them with a rotation option word (the set-transform
// option 0x400 in the lower half word, the transform in the upper one); RandR counts its rotations
// counter-clockwise, so a quarter turn clockwise is RandR's 270. Every call opens its own connection
// to the named X display (nullptr: $DISPLAY, the one SDL's window is on) and closes it again.
// Main thread only.
#pragma once

#include <cstdint>

namespace XRandRRotation {

// The RandR rotation an option word asks for; 0 when the word is no rotation request.
unsigned rotationOfOptionWord(uint32_t optionWord);
// Degrees clockwise of a RandR rotation (reflections ignored); -1 when it names no single rotation.
int degreesOfRotation(unsigned randrRotation);

// The screen's current rotation in degrees clockwise; false (and 0) without an X display or RandR.
bool currentRotation(const char* displayName, int* degrees);
// Turns the screen to the option word's rotation at its current size and rate: 0 on success;
// non-zero when the word is no rotation request, the server does not offer the rotation, there is
// no X display, the server has no RandR, or the server refuses the change.
int requestRotation(const char* displayName, uint32_t optionWord);
// Whether the screen offers the option word's rotation; false without an X display or RandR.
bool offersRotation(const char* displayName, uint32_t optionWord);

}  // namespace XRandRRotation
