/*
 * Decodes the PNG pictures and 16-bit WAV files tests compare against, returning empty results
 * when a file cannot be read.
 */
#include "tests/support/TestMedia.h"

#include <png.h>

#include "tests/support/TestSupport.h"

namespace vytest {

Picture readPng(const std::string& path) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // Asking libpng for packed 8-bit RGB makes PNG_IMAGE_SIZE come to width × height × 3 bytes,
    // the layout Picture::pixel indexes.
    image.format = PNG_FORMAT_RGB;
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) return Picture();
    pic.width = int(image.width);
    pic.height = int(image.height);
    return pic;
}

std::vector<short> readWav(const std::string& path, int* channels) {
    std::vector<uint8_t> bytes = readFile(path);
    std::vector<short> samples;
    if (channels) *channels = 0;
    if (bytes.size() < 44 || std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt ") return samples;
    if (channels) *channels = bytes[22] | bytes[23] << 8;
    // Every byte pair after the 44-byte header is read as a little-endian sample up to the file's
    // end; an odd last byte is dropped.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) samples.push_back(short(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

}  // namespace vytest
