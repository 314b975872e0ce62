// The generator's file writers and its front-end pieces. Each writer prints one line on stderr
// naming the file it could not write and returns false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// mkdir -p of the folder.
bool makeFolders(const std::string& path);
// RGBA rows, top row first.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// RGB rows, top row first, at the best quality (a flat colour reads back within a step or two).
bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// 16-bit PCM WAV.
bool writeWav(const std::string& path, int rate, int channels, const std::vector<short>& samples);
bool writeText(const std::string& path, const std::string& text);

// Every picture of StandinPictures.h below the resource folder.
// scale: pixels a picture point has (the program runs at content scale 2, the scene tests at 1).
bool writeFrontEndPictures(const std::string& root, int scale = 1);
// The colour pickers' sprite sheet and its property list.
bool writeColourPickerSheet(const std::string& root);
// "menu.wav" and "select_effect.wav" at the top of the resource folder.
bool writeMenuSounds(const std::string& root);

}  // namespace standin
