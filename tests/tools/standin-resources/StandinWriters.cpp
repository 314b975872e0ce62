/*
 * Creates folders and writes PNG, JPEG, WAV and text files for the generator. makeFolders creates
 * each level of a path in turn, and the writers hand pixels or samples to libpng, libjpeg or
 * libsndfile, or raw bytes to stdio. Each failure is reported on stderr and returns false, leaving
 * the caller to decide whether to stop.
 */
#include "tests/tools/standin-resources/StandinWriters.h"

#include <png.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace standin {

bool makeFolders(const std::string& path) {
    // Each prefix that ends before a slash is made, then the whole path: "a/b/c" makes "a", "a/b"
    // and "a/b/c". Starting at 1 skips an empty prefix when the path begins with a slash.
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        // A folder that already exists is not a failure, so a rerun over the same root passes.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "standin_resources: cannot make %s\n", part.c_str());
            return false;
        }
    }
    return true;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Rows are width * 4 bytes apart with no padding, so rgba must hold width * height * 4 bytes.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        std::fprintf(stderr, "standin_resources: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "standin_resources: cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    // The size, component count and colour space are set before jpeg_set_defaults, which chooses
    // its settings from in_color_space.
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Rows are width * 3 bytes apart; the const_cast is only there because JSAMPROW is not a
        // const pointer.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * width * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

bool writeWav(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "standin_resources: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // One frame holds one sample per channel, so 44100 mono samples make 44100 frames.
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    // The file is closed even after a short write, and either failure gives false.
    return sf_close(f) == 0 && ok;
}

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // Binary mode writes the bytes unchanged, which the font copy relies on.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "standin_resources: cannot write %s\n", path.c_str());
        return false;
    }
    return std::fclose(f) == 0;
}

}  // namespace standin
