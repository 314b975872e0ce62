// The front end's stand-in pictures and the colour pickers' sprite sheet.
#include <string>
#include <vector>

#include "tests/tools/standin-resources/StandinPictures.h"
#include "tests/tools/standin-resources/StandinWriters.h"

namespace standin {

namespace {

// The picture's RGBA pixels, top row first; p's size is already scaled, the shapes scale with it.
std::vector<uint8_t> drawPicture(const Picture& p, uint32_t colour, int scale) {
    // Each channel is one byte of the 0xRRGGBB value, so 0x1E4A7F gives r 0x1E, g 0x4A and b 0x7F;
    // every pixel gets these, and only the alpha depends on the shape.
    const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
    std::vector<uint8_t> rgba(size_t(p.width) * p.height * 4);
    // The header's 40-point border in pixels: 40 at scale 1 and 80 at scale 2.
    const int border = 40 * scale;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            uint8_t* px = &rgba[(size_t(y) * p.width + x) * 4];
            uint8_t a = 255;
            switch (p.shape) {
            case Shape::Flat:
                break;
            case Shape::Frame:
                // Only pixels at least a border's width from every edge are cleared: on the 1280 x
                // 800 frame at scale 1, columns 0..39 and 1240..1279 stay opaque.
                if (x >= border && x < p.width - border && y >= border && y < p.height - border) a = 0;
                break;
            case Shape::Cloud: {
                // Pixel centres are mapped to -1..1 along each axis, so the test below picks the
                // ellipse inscribed in the picture whatever its proportions.
                const double dx = (x + 0.5 - p.width / 2.0) / (p.width / 2.0);
                const double dy = (y + 0.5 - p.height / 2.0) / (p.height / 2.0);
                // Light enough that the labels and plates it drifts over stay readable.
                a = dx * dx + dy * dy <= 1.0 ? 48 : 0;
                break;
            }
            case Shape::Bar:
                // In integer arithmetic, 75 rows give 75 * 12 / 75 = 12, so rows 0..11 and 63..74
                // are clear and rows 12..62 form the 51-row band.
                if (y < p.height * 12 / 75 || y >= p.height - p.height * 12 / 75) a = 0;
                break;
            }
            px[0] = r;
            px[1] = g;
            px[2] = b;
            px[3] = a;
        }
    return rgba;
}

}  // namespace

bool writeFrontEndPictures(const std::string& root, int scale) {
    for (int i = 0; i < kPictureCount; i++) {
        // A copy, because the table entry is constant and this copy gets the scaled size.
        Picture p = kPictures[i];
        // Pictures marked samePixels keep their table size: "slide" stays 256 x 75 at scale 2,
        // while "menu_ppal" becomes 2544 x 1600.
        const int pictureScale = p.samePixels ? 1 : scale;
        p.width *= pictureScale;
        p.height *= pictureScale;
        const std::string folder = p.folder[0] ? root + "/" + p.folder : root;
        // Any failure stops the loop at once, and the pictures already written stay on disk.
        if (!makeFolders(folder)) return false;
        const std::string path = folder + "/" + p.name + p.suffix + "." + p.ext;
        // The colour comes from the table index, so the tests can compute it from kPictures alone.
        const std::vector<uint8_t> rgba = drawPicture(p, pictureColour(i), pictureScale);
        // JPEG has no alpha, so every fourth byte is dropped; the one jpg entry is Flat, so every
        // alpha it loses is 255.
        if (std::string(p.ext) == "jpg") {
            std::vector<uint8_t> rgb;
            rgb.reserve(size_t(p.width) * p.height * 3);
            for (size_t at = 0; at < rgba.size(); at += 4) rgb.insert(rgb.end(), &rgba[at], &rgba[at] + 3);
            if (!writeJpeg(path, p.width, p.height, rgb)) return false;
        } else if (!writePng(path, p.width, p.height, rgba)) {
            return false;
        }
    }
    return true;
}

// The frames side by side on one row, each in a grey of its own, with the property list that
// names them (format 2: "{{x,y},{w,h}}" rectangles).
bool writeColourPickerSheet(const std::string& root) {
    const std::string base = root + "/" + kColourPickerSheet;
    // The sheet's folder is its path up to the last slash, "extensions" under root.
    if (!makeFolders(base.substr(0, base.rfind('/')))) return false;
    int width = 0, height = 0;
    // The sheet is as wide as all its frames together and as tall as the tallest: 680 x 200 for
    // the six frames.
    for (const SheetFrame& f : kColourPickerFrames) {
        width += f.width;
        if (f.height > height) height = f.height;
    }
    // Zeroed, so a frame shorter than the sheet leaves its column transparent below it: the 20 x
    // 20 frame leaves rows 20..199 clear.
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    std::string frames;
    int x0 = 0, shade = 60;
    for (const SheetFrame& f : kColourPickerFrames) {
        for (int y = 0; y < f.height; y++)
            for (int x = 0; x < f.width; x++) {
                uint8_t* px = &rgba[(size_t(y) * width + x0 + x) * 4];
                // The greys step by 30 from 60 and reach 210 at the sixth frame, which still fits
                // in a byte.
                px[0] = px[1] = px[2] = uint8_t(shade);
                px[3] = 255;
            }
        const std::string size = "{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}";
        frames += "\t\t<key>" + std::string(f.name) + "</key>\n\t\t<dict>\n" +
                  "\t\t\t<key>frame</key>\n\t\t\t<string>{{" + std::to_string(x0) + ",0}," + size + "}</string>\n" +
                  "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n" +
                  "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n" +
                  "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0}," + size + "}</string>\n" +
                  "\t\t\t<key>sourceSize</key>\n\t\t\t<string>" + size + "</string>\n\t\t</dict>\n";
        // Frames start at x0 = 0, 200, 360, 460, 560 and 660.
        x0 += f.width;
        shade += 30;
    }
    const std::string sheetName =
        std::string(kColourPickerSheet).substr(std::string(kColourPickerSheet).rfind('/') + 1);
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n" +
        frames +
        "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
        "\t\t<key>textureFileName</key>\n\t\t<string>" +
        sheetName +
        ".png</string>\n"
        "\t\t<key>size</key>\n\t\t<string>{" +
        std::to_string(width) + "," + std::to_string(height) + "}</string>\n\t</dict>\n</dict>\n</plist>\n";
    // The && means the plist is written only after the PNG has been written.
    return writePng(base + ".png", width, height, rgba) && writeText(base + ".plist", plist);
}

}  // namespace standin
