/*
 * Builds test images in memory: a four-quadrant RGBA picture, plus encoders that turn it or raw
 * sample bytes into PNG, JPEG, TIFF and WebP files through libpng, libjpeg, libtiff and libwebp.
 * Each encoder returns the whole file as bytes. The PNG, JPEG and WebP writers collect their
 * output in memory, while the libtiff writer goes through a scratch file that is then read back.
 * handMadeTIFF bypasses libtiff and lays out header, data, directory and spilled values itself, so
 * its directory can claim anything.
 */
#include "tests/engine/renderer/images/ImageFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include "tests/support/TestSupport.h"

namespace imgtest {

Picture quadrants(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Integer halves: for width 5, columns 0-1 are left and 2-4 right, so with odd sizes
            // the right and bottom quadrants get the extra column or row.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            static const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}};
            // The index is 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right, which is the
            // order of the colour table.
            std::memcpy(px, colours[(bottom ? 2 : 0) + (right ? 1 : 0)], 4);
        }
    }
    return p;
}

std::vector<uint8_t> encodePNG(const Picture& picture, bool withAlpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    std::vector<uint8_t> source = picture.rgba;
    // Without alpha the fourth byte of each pixel is dropped, so two RGBA pixels (8 bytes) become
    // 6 RGB bytes.
    if (!withAlpha) {
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < source.size(); i += 4) rgb.insert(rgb.end(), source.begin() + i, source.begin() + i + 3);
        source.swap(rgb);
    }
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size needed; the second call writes into a
    // buffer of that size and leaves in size the bytes actually written.
    png_image_write_to_memory(&image, nullptr, &size, 0, source.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, source.data(), 0, nullptr);
    out.resize(size);
    return out;
}

namespace {
// libpng's write callback appends each chunk of output to the vector passed through
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> encodePNGRaw(int width, int height, int colorType, int bitDepth,
                                  const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette,
                                  bool interlace) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    // Palette bytes are read as RGB triples; a trailing incomplete triple is skipped by the i + 2
    // bound.
    for (size_t i = 0; i + 2 < palette.size(); i += 3) entries.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    // Row length comes from the buffer, so rows must hold height equal rows; for example 18 bytes
    // over 2 rows gives 9 bytes a row.
    const size_t rowBytes = rows.size() / height;
    std::vector<png_bytep> pointers;
    // Pointers go to the full rows even when interlaced; png_write_image writes each Adam7 pass
    // from them.
    for (int y = 0; y < height; ++y) pointers.push_back(const_cast<png_bytep>(rows.data() + y * rowBytes));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encodeJPEG(const Picture& picture) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself; it is copied out and released with free at the
    // end.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Set after jpeg_set_defaults, which would otherwise choose its own sampling; factor 1 on
    // every component turns off chroma subsampling.
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < picture.width; ++x)
            std::memcpy(&row[x * 3], &picture.rgba[(static_cast<size_t>(cinfo.next_scanline) * picture.width + x) * 4], 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

std::vector<uint8_t> encodeJPEGComponents(int width, int height, int components, const std::vector<uint8_t>& bytes) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // Any count other than 1 is declared CMYK, and jpeg_set_defaults picks the file's colour space
    // from this.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are taken straight from bytes at width * components bytes each; the const_cast only
        // satisfies the non-const JSAMPROW type.
        JSAMPROW r = const_cast<JSAMPROW>(&bytes[static_cast<size_t>(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

std::vector<uint8_t> encodeTIFFLayout(const Picture& picture, const TiffLayout& layout, const std::string& scratchPath) {
    TIFF* tif = TIFFOpen(scratchPath.c_str(), "w");
    if (!tif) return {};
    // A palette file has one index sample a pixel; otherwise 4 samples with alpha or 3 without,
    // each of bits / 8 bytes.
    const int channels = layout.palette ? 1 : layout.alpha ? 4 : 3;
    const int sampleBytes = layout.bits / 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.tileSide > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.tileSide);
    } else {
        // rowsPerStrip 0 becomes one strip covering the whole height.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip > 0 ? layout.rowsPerStrip : picture.height);
    }
    if (layout.alpha && !layout.palette) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The samples of the whole picture in the file's layout; a palette holds the distinct colours.
    std::vector<uint32_t> colours;
    std::vector<uint8_t> samples(static_cast<size_t>(picture.width) * picture.height * channels * sampleBytes);
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i) {
        const uint8_t* px = &picture.rgba[i * 4];
        if (layout.palette) {
            // Palette colours are keyed by RGB alone, so alpha plays no part in the index.
            const uint32_t colour = px[0] << 16 | px[1] << 8 | px[2];
            size_t index = 0;
            while (index < colours.size() && colours[index] != colour) ++index;
            if (index == colours.size()) colours.push_back(colour);
            samples[i] = static_cast<uint8_t>(index);
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            uint8_t* out = &samples[(i * channels + c) * sampleBytes];
            if (sampleBytes == 1) out[0] = px[c];
            else {  // native byte order, as libtiff writes it
                // Widens 8 bits to 16 by multiplying by 257: 0 becomes 0, 128 becomes 32896 and
                // 255 becomes 65535.
                const uint16_t value = static_cast<uint16_t>(px[c] * 257);
                std::memcpy(out, &value, 2);
            }
        }
    }
    if (layout.palette) {
        std::vector<uint16_t> map[3];
        for (auto& m : map) m.assign(256, 0);
        for (size_t i = 0; i < colours.size(); ++i)
            for (int c = 0; c < 3; ++c) map[c][i] = static_cast<uint16_t>((colours[i] >> (16 - 8 * c) & 0xff) * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    const size_t pixelBytes = static_cast<size_t>(channels) * sampleBytes;
    const size_t rowBytes = picture.width * pixelBytes;
    if (layout.tileSide > 0) {
        const int side = layout.tileSide;
        // Edge tiles can reach past the picture; the buffer is zeroed for each tile so that part
        // is written as zeros.
        std::vector<uint8_t> tile(static_cast<size_t>(side) * side * pixelBytes);
        for (int ty = 0; ty < picture.height; ty += side) {
            for (int tx = 0; tx < picture.width; tx += side) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(ty + side, picture.height); ++y)
                    std::memcpy(&tile[(y - ty) * side * pixelBytes], &samples[y * rowBytes + tx * pixelBytes],
                                (std::min(tx + side, picture.width) - tx) * pixelBytes);
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
        }
    } else {
        // Strip data is written one scanline at a time, top to bottom.
        for (int y = 0; y < picture.height; ++y) TIFFWriteScanline(tif, &samples[y * rowBytes], y, 0);
    }
    TIFFClose(tif);
    // Closing first makes libtiff finish the file before it is read back whole.
    return vytest::readFile(scratchPath);
}

std::vector<uint8_t> encodeTIFF(const Picture& picture, bool withAlpha, const std::string& scratchPath) {
    TiffLayout layout;
    layout.alpha = withAlpha;
    return encodeTIFFLayout(picture, layout, scratchPath);
}

std::vector<uint8_t> handMadeTIFF(std::vector<TiffEntry> entries, const std::vector<uint8_t>& data) {
    auto put = [](std::vector<uint8_t>& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    // The directory follows the 8-byte header and the data, rounded up to an even offset: 5 data
    // bytes give 13, rounded to 14 with one pad byte.
    const size_t directory = (8 + data.size() + 1) & ~size_t(1);
    put(out, static_cast<uint32_t>(directory), 4);
    out.insert(out.end(), data.begin(), data.end());
    out.resize(directory, 0);
    // Entries are sorted by tag, since the directory lists them in tag order.
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    std::vector<uint8_t> values;
    // Spilled values begin after the 2-byte entry count, 12 bytes an entry and the 4-byte
    // next-directory offset.
    const size_t valuesAt = directory + 2 + 12 * entries.size() + 4;
    put(out, static_cast<uint32_t>(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        // SHORT takes 2 bytes a value; every other type is written as 4.
        const int size = e.type == 3 ? 2 : 4;
        std::vector<uint8_t> raw;
        for (uint32_t v : e.values) put(raw, v, size);
        put(out, e.tag, 2);
        put(out, e.type, 2);
        put(out, static_cast<uint32_t>(e.values.size()), 4);
        // Values that fit in 4 bytes sit in the entry itself, zero-padded: two SHORTs fit, while
        // three spill to the values area at an offset recorded here.
        if (raw.size() <= 4) {
            raw.resize(4, 0);
            out.insert(out.end(), raw.begin(), raw.end());
        } else {
            put(out, static_cast<uint32_t>(valuesAt + values.size()), 4);
            values.insert(values.end(), raw.begin(), raw.end());
        }
    }
    put(out, 0, 4);  // no next directory
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::vector<uint8_t> encodeWebP(const Picture& picture) {
    uint8_t* out = nullptr;
    // The stride is width * 4 because rgba is packed; libwebp allocates out, which is then copied
    // and released with WebPFree.
    size_t size = WebPEncodeLosslessRGBA(picture.rgba.data(), picture.width, picture.height, picture.width * 4, &out);
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

}  // namespace imgtest
