// The engine's line log: "G2d: ", the formatted message (cut at 16 KB) and a newline on standard
// output, flushed at once.
#pragma once

namespace g2d {

void engineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text and a newline, like the platform's put-line call.
void engineLogText(const char* text);

}  // namespace g2d
