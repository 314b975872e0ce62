// Reading a board's ROM file, with the real reason when it cannot be had: the player (and the
// log) must learn whether the file is missing, out of reach, a folder or too short.
#pragma once

#include <cstddef>
#include <string>

// Reads the first size bytes of the file at path into out. Returns an empty string when all of
// them were read; otherwise what is wrong with the file, worded to follow its name: "is missing",
// "cannot be read (Permission denied)", "is a folder", "is 100 bytes, expected 4096". A short
// file's bytes are in out all the same, and got (when given) tells how many there are; it is 0
// when the file could not be read.
extern const char* const kRomFileMissing;  // "is missing"

std::string readRomFile(const char* path, void* out, size_t size, size_t* got = nullptr);
