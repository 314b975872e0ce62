// Text drawing's layout rule that does not depend on the font (wrapping by character), and the
// characters of a text that the face it would be drawn in cannot show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace g2d {

// The characters of the UTF-8 text (line breaks aside) that have no glyph in the face the text
// is drawn in with that font name (a family, a stand-in or a ".ttf" file); empty when every one
// shows. Text that is not UTF-8 is returned whole.
std::string fontMissingCharacters(const char* fontName, const char* text);

// Text wider than `width` (compared as floating point) is rebuilt one character at a time, and
// "\r\n" goes in front of each character whose appending makes the widest line, truncated to
// whole pixels, wider than `width`. Lines end at "\n", "\r" and "\r\n"; a line is as wide as the
// sum of its characters' advances (line breaks advance 0). A width of 0 never wraps. Linear in
// the text: each character is measured once.
std::vector<uint32_t> wrapTextByCharacter(const std::vector<uint32_t>& text, int width,
                                          const std::function<float(uint32_t)>& advance);

}  // namespace g2d
