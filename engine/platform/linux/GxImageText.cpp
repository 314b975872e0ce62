// Text drawn into bitmaps on Linux: fontconfig finds the family (or the search paths a ".ttf"
// font file), FreeType measures and rasterises. A system family the front end names that Debian
// lacks has an installed stand-in; a text whose characters the face lacks is drawn, whole, in the
// face fontconfig finds for the same family with those characters (as the platform's font
// cascade would), so that no script is drawn as empty boxes.
// A line is as high as the font's line spacing; text is laid out in lines broken at "\n", "\r"
// and "\r\n", each line aligned inside the width of the widest one. Main thread only (the font
// cache is not locked); no GL context is needed.
#include "engine/platform/linux/GxImageText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/renderer/GxImage.h"
#include "platform/AtomicFile.h"

namespace g2d {

namespace {

const int kDefaultFontSize = 12;
const uint32_t kMaxBitmapSide = 0xffff;

// A face and the stream FreeType reads its file through (a descriptor opened once, never the name
// again), which lives as long as the face.
struct LoadedFace {
    FT_Face face = nullptr;
    std::unique_ptr<FT_StreamRec> stream;
};

struct FontCache {
    FT_Library library = nullptr;
    bool failed = false;
    std::map<std::string, LoadedFace> faces;  // by "file#index"
};

FontCache& fontCache();

unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A move alone (no bytes) answers 0 when it lands inside the file.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = int(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (unsigned long)n;
    }
    return done;
}

void closeFontFile(FT_Stream stream) {
    if (stream->descriptor.value >= 0) ::close(int(stream->descriptor.value));
    stream->descriptor.value = -1;
}

// Fonts and fontconfig's configuration are given back at exit, so leak checkers see only real leaks.
void releaseFonts() {
    FontCache& cache = fontCache();
    for (auto& entry : cache.faces) {
        FT_Done_Face(entry.second.face);
        closeFontFile(entry.second.stream.get());  // when FreeType has not
    }
    cache.faces.clear();
    if (cache.library) FT_Done_FreeType(cache.library);
    cache.library = nullptr;
    cache.failed = true;
    FcFini();
}

FontCache& fontCache() {
    static FontCache cache;
    if (!cache.library && !cache.failed) {
        if (FT_Init_FreeType(&cache.library) != 0) {
            cache.library = nullptr;
            cache.failed = true;
        } else {
            std::atexit(releaseFonts);
        }
    }
    return cache;
}

// The face at index of the font file, opened once and only as a regular file: FreeType's own
// open of the name would wait for ever on a named pipe put in the font's place, so it reads
// through the descriptor opened here. On failure false, and *error the errno of the open (0 when
// the file opened but holds no font FreeType can read).
bool openFace(FT_Library library, const char* path, int index, LoadedFace* loaded, int* error) {
    *error = 0;
    const int fd = vy::openRegularFile(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        *error = errno;
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::unique_ptr<FT_StreamRec> stream(new FT_StreamRec());
    std::memset(stream.get(), 0, sizeof(FT_StreamRec));
    stream->size = (unsigned long)st.st_size;
    stream->descriptor.value = fd;
    stream->read = readFontFile;
    stream->close = closeFontFile;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof args);
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.get();
    // FreeType closes the stream itself when the face cannot be made, and when it is done with.
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, index, &face) != 0) {
        closeFontFile(stream.get());  // when FreeType has not
        return false;
    }
    loaded->face = face;
    loaded->stream = std::move(stream);
    return true;
}

bool familyExists(const char* family) {
    if (!family || !*family) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool exists = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return exists;
}

// Installed stand-ins for system families the front end names: "Thonburi-Bold", the label font
// of the Japanese, Chinese, Russian and Korean texts, is a bold face with Latin, Cyrillic, kana,
// Han and Hangul (fonts-noto-cjk).
struct StandIn {
    const char* name;
    const char* family;
    int weight;
};
const StandIn kStandIns[] = {{"Thonburi-Bold", "Noto Sans CJK JP", FC_WEIGHT_BOLD}};

const StandIn* standInFor(const char* name) {
    for (const StandIn& s : kStandIns)
        if (name && std::strcmp(name, s.name) == 0) return &s;
    return nullptr;
}

// The upright face that fontconfig matches for the family at the weight (regular unless a
// stand-in says otherwise), loaded once; with characters given, a face that has them ranks first.
FT_Face matchFace(const char* family, int weight = FC_WEIGHT_REGULAR, const std::vector<uint32_t>* characters = nullptr) {
    FontCache& cache = fontCache();
    if (!cache.library || !FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (characters) {
        FcCharSet* set = FcCharSetCreate();
        if (set) {
            for (uint32_t c : *characters) FcCharSetAddChar(set, c);
            FcPatternAddCharSet(pattern, FC_CHARSET, set);
            FcCharSetDestroy(set);
        }
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        std::string key = reinterpret_cast<const char*>(file);
        key += "#" + std::to_string(index);
        auto it = cache.faces.find(key);
        LoadedFace loaded;
        int error = 0;
        if (it != cache.faces.end()) {
            face = it->second.face;
        } else if (openFace(cache.library, reinterpret_cast<const char*>(file), index, &loaded, &error)) {
            face = loaded.face;
            cache.faces[key] = std::move(loaded);
        }
    }
    FcPatternDestroy(match);
    return face;
}

// A font file named by the text (".ttf"), found through the file search paths, loaded once.
FT_Face fileFace(const char* name) {
    FontCache& cache = fontCache();
    const std::string path = GxFileUtils::sharedFileUtils()->fullPathForFilename(name);
    const std::string key = path + "#0";
    auto it = cache.faces.find(key);
    if (it != cache.faces.end()) return it->second.face;
    LoadedFace loaded;
    int error = 0;
    if (!openFace(cache.library, path.c_str(), 0, &loaded, &error)) {
        const std::string reason = error == ENOENT ? "no such file"
                                   : error         ? vy::fileErrorText(error)
                                                   : "not a font that can be read";
        engineLogOnce(path, "font file \"%s\" not loaded: %s; Arial is used instead", path.c_str(), reason.c_str());
        return nullptr;
    }
    FT_Face face = loaded.face;
    cache.faces[key] = std::move(loaded);
    return face;
}

bool isFontFileName(const char* name) {
    const size_t n = name ? std::strlen(name) : 0;
    return n > 4 && strcasecmp(name + n - 4, ".ttf") == 0;
}

// The family by name (or its installed stand-in), or the font file a name ending in ".ttf"
// names; a family that does not exist, or a file that cannot be loaded, falls back to "Arial"
// (fontconfig's match).
FT_Face findFont(const char* family) {
    if (!fontCache().library || !FcInit()) return nullptr;
    if (isFontFileName(family)) {
        if (FT_Face face = fileFace(family)) return face;
    } else if (familyExists(family)) {
        if (FT_Face face = matchFace(family)) return face;
    } else if (const StandIn* standIn = standInFor(family)) {
        if (familyExists(standIn->family))
            if (FT_Face face = matchFace(standIn->family, standIn->weight)) return face;
    }
    return matchFace("Arial");
}

// The characters of the text (line breaks aside) that the face has no glyph for.
std::vector<uint32_t> missingGlyphs(FT_Face face, const std::vector<uint32_t>& text) {
    std::vector<uint32_t> missing;
    for (uint32_t c : text)
        if (c != '\n' && c != '\r' && FT_Get_Char_Index(face, c) == 0) missing.push_back(c);
    return missing;
}

// The face a text is drawn in: the font's, or, when that face lacks some of the text's
// characters, the face fontconfig finds for the same family (or "Arial") with the text's
// characters, when it lacks fewer.
FT_Face faceForText(const char* fontName, const std::vector<uint32_t>& text) {
    FT_Face face = findFont(fontName);
    if (!face) return nullptr;
    const size_t missing = missingGlyphs(face, text).size();
    if (missing == 0) return face;
    const StandIn* standIn = standInFor(fontName);
    const char* family = standIn ? standIn->family : isFontFileName(fontName) || !fontName ? "Arial" : fontName;
    FT_Face covering = matchFace(family, standIn ? standIn->weight : FC_WEIGHT_REGULAR, &text);
    return covering && missingGlyphs(covering, text).size() < missing ? covering : face;
}

bool decodeUTF8(const char* text, std::vector<uint32_t>& out) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s++;
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xe0) == 0xc0) { c &= 0x1f; extra = 1; }
        else if ((c & 0xf0) == 0xe0) { c &= 0x0f; extra = 2; }
        else if ((c & 0xf8) == 0xf0) { c &= 0x07; extra = 3; }
        else return false;
        for (int i = 0; i < extra; ++i) {
            if ((*s & 0xc0) != 0x80) return false;
            c = (c << 6) | (*s++ & 0x3f);
        }
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        out.push_back(c);
    }
    return true;
}

bool isBreak(uint32_t c) { return c == '\n' || c == '\r'; }

// One face at one size, with its advances remembered.
class TextLayout {
public:
    TextLayout(FT_Face face, int size) : face_(face) {
        // A size the face refuses would leave the previous size's metrics in place.
        sized_ = FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) == 0;
        ascender_ = face_->size->metrics.ascender / 64.0f;
        lineHeight_ = face_->size->metrics.height / 64.0f;
        if (lineHeight_ <= 0) lineHeight_ = static_cast<float>(size);
    }

    bool sized() const { return sized_; }

    float advance(uint32_t c) {
        if (isBreak(c)) return 0.0f;
        auto it = advances_.find(c);
        if (it != advances_.end()) return it->second;
        float a = 0.0f;
        if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0) a = face_->glyph->advance.x / 64.0f;
        advances_[c] = a;
        return a;
    }

    // Lines as [begin, end) ranges of the code points; "\r\n" is one break.
    static std::vector<std::pair<size_t, size_t>> lines(const std::vector<uint32_t>& text) {
        std::vector<std::pair<size_t, size_t>> out;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!isBreak(text[i])) continue;
            out.emplace_back(start, i);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        if (start < text.size() || out.empty()) out.emplace_back(start, text.size());
        return out;
    }

    float lineWidth(const std::vector<uint32_t>& text, size_t begin, size_t end) {
        float w = 0.0f;
        for (size_t i = begin; i < end; ++i) w += advance(text[i]);
        return w;
    }

    float width(const std::vector<uint32_t>& text) {
        float w = 0.0f;
        for (auto& line : lines(text)) w = std::max(w, lineWidth(text, line.first, line.second));
        return w;
    }

    float height(const std::vector<uint32_t>& text) { return lines(text).size() * lineHeight_; }

    // Draws premultiplied colour into an RGBA bitmap; (left, top) is the layout rectangle's
    // top-left corner in rows counted from the top.
    void draw(const std::vector<uint32_t>& text, int hAlign, float left, float top, float layoutWidth,
              unsigned char* pixels, int w, int h, const unsigned char color[3]) {
        auto all = lines(text);
        for (size_t n = 0; n < all.size(); ++n) {
            const float lw = lineWidth(text, all[n].first, all[n].second);
            float pen = left;
            if (hAlign == 3) pen += (layoutWidth - lw) / 2;
            else if (hAlign == 2) pen += layoutWidth - lw;
            const int baseline = static_cast<int>(std::lround(top + n * lineHeight_ + ascender_));
            for (size_t i = all[n].first; i < all[n].second; ++i) {
                const uint32_t c = text[i];
                if (FT_Load_Char(face_, c, FT_LOAD_RENDER) == 0) {
                    const FT_Bitmap& bm = face_->glyph->bitmap;
                    const int x0 = static_cast<int>(std::lround(pen)) + face_->glyph->bitmap_left;
                    const int y0 = baseline - face_->glyph->bitmap_top;
                    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) blit(bm, x0, y0, pixels, w, h, color);
                }
                pen += advance(c);
            }
        }
    }

private:
    static void blit(const FT_Bitmap& bm, int x0, int y0, unsigned char* pixels, int w, int h,
                     const unsigned char color[3]) {
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = y0 + static_cast<int>(row);
            if (y < 0 || y >= h) continue;
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = x0 + static_cast<int>(col);
                if (x < 0 || x >= w) continue;
                const unsigned a = src[col];
                if (!a) continue;
                unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
                // Source over destination, both premultiplied.
                const unsigned keep = 255 - a;
                for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((color[k] * a + p[k] * keep + 127) / 255);
                p[3] = static_cast<unsigned char>(a + (p[3] * keep + 127) / 255);
            }
        }
    }

    FT_Face face_;
    bool sized_ = false;
    float ascender_ = 0;
    float lineHeight_ = 0;
    std::map<uint32_t, float> advances_;
};

}  // namespace

std::string fontMissingCharacters(const char* fontName, const char* text) {
    std::vector<uint32_t> chars;
    if (!text || !decodeUTF8(text, chars)) return text ? text : "";
    FT_Face face = faceForText(fontName, chars);
    std::string out;
    for (uint32_t c : face ? missingGlyphs(face, chars) : chars) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::vector<uint32_t> wrapTextByCharacter(const std::vector<uint32_t>& text, int width,
                                          const std::function<float(uint32_t)>& advance) {
    if (width == 0) return text;
    // The widest line, summed in text order as a line is measured.
    float widest = 0.0f, line = 0.0f;
    for (uint32_t c : text) {
        if (isBreak(c)) {
            widest = std::max(widest, line);
            line = 0.0f;
        } else {
            line += advance(c);
        }
    }
    if (!(std::max(widest, line) > static_cast<float>(width))) return text;

    // The rebuilt text's widest line is the widest closed line or the open one: appending a
    // character changes only the open one, so each step costs one addition, not a measurement.
    const double limit = static_cast<double>(width);
    std::vector<uint32_t> rebuilt;
    rebuilt.reserve(text.size() + text.size() / 2 + 2);
    widest = 0.0f;
    line = 0.0f;
    for (uint32_t c : text) {
        rebuilt.push_back(c);
        const bool lineBreak = isBreak(c);
        const float step = lineBreak ? 0.0f : advance(c);
        const float widestAfter = lineBreak ? std::max(widest, line) : widest;
        const float lineAfter = lineBreak ? 0.0f : line + step;
        // Truncated toward zero as a whole pixel count; in double, so no width is out of range.
        if (std::trunc(static_cast<double>(std::max(widestAfter, lineAfter))) > limit) {
            rebuilt.insert(rebuilt.end() - 1, {'\r', '\n'});
            // The line before c closes; c opens the next one (or closes an empty one).
            widest = std::max(widest, line);
            line = step;
        } else {
            widest = widestAfter;
            line = lineAfter;
        }
    }
    return rebuilt;
}

bool renderTextWithPlatform(const char* text, int align, const char* fontName, int size, GxImageInfo* info,
                            const unsigned char* color) {
    if (!text || !info) return false;
    std::vector<uint32_t> chars;
    if (!decodeUTF8(text, chars)) return false;
    FT_Face face = faceForText(fontName, chars);
    if (!face) return false;
    if (size <= 0) size = kDefaultFontSize;
    TextLayout layout(face, size);
    if (!layout.sized()) {
        engineLog("text at font size %d refused: the font cannot be set to that size", size);
        return false;
    }

    const unsigned char white[3] = {255, 255, 255};
    const unsigned char* rgb = color ? color : white;
    const int hAlign = align & 0x0f;
    const int vAlign = (align >> 4) & 0x0f;
    const int requestedWidth = static_cast<int32_t>(info->width);
    const int requestedHeight = static_cast<int32_t>(info->height);

    chars = wrapTextByCharacter(chars, requestedWidth, [&layout](uint32_t c) { return layout.advance(c); });

    const float textWidth = layout.width(chars);
    const float textHeight = layout.height(chars);
    if (textWidth <= 0 || textHeight <= 0) return false;

    float boxWidth = static_cast<float>(requestedWidth);
    float boxHeight = static_cast<float>(requestedHeight);
    if (boxWidth <= 0 && boxHeight <= 0) {
        boxWidth = textWidth;
        boxHeight = textHeight;
    } else if (boxHeight <= 0) {
        boxHeight = textHeight;
    }
    // A bitmap needs at least one pixel each way. A larger one than the caller takes (a texture
    // takes no side over the GL maximum), than the image's 16-bit fields hold, or than any
    // picture may be, is refused before its pixels are allocated.
    const float bitmapHeight = std::max(textHeight, boxHeight);
    if (boxWidth < 1.0f || bitmapHeight < 1.0f) return false;
    const uint32_t maxSide = std::min(info->maxSide, kMaxBitmapSide);
    if (boxWidth >= maxSide + 1.0f || bitmapHeight >= maxSide + 1.0f) {
        engineLog("text picture of %.0f x %.0f pixels refused: the largest side allowed is %u", std::trunc(boxWidth),
                  std::trunc(bitmapHeight), maxSide);
        return false;
    }
    const uint32_t w = static_cast<uint32_t>(boxWidth);
    const uint32_t h = static_cast<uint32_t>(bitmapHeight);
    if (uint64_t(w) * h > kGxImageMaxPixels) {
        engineLog("text picture of %u x %u pixels refused: more than %llu pixels", w, h,
                  static_cast<unsigned long long>(kGxImageMaxPixels));
        return false;
    }

    float x = 0.0f;
    if (hAlign == 3) x = (boxWidth - textWidth) / 2;
    else if (hAlign == 2) x = boxWidth - textWidth;
    float v = 0.0f;
    if (vAlign != 1 && textHeight < boxHeight) v = vAlign == 2 ? boxHeight - textHeight : (boxHeight - textHeight) / 2;
    // The layout rectangle sits at (x, v + h - boxHeight) measured upward from the bottom edge; its
    // top edge, counted in rows from the top, is therefore:
    const float top = static_cast<float>(h) - (v + static_cast<float>(h) - boxHeight + textHeight);

    unsigned char* pixels = new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * 4]();
    if (!pixels) return false;
    layout.draw(chars, hAlign, x, top, textWidth, pixels, static_cast<int>(w), static_cast<int>(h), rgb);

    info->width = w;
    info->height = h;
    info->bitsPerComponent = 8;
    info->hasAlpha = true;
    info->isPremultipliedAlpha = true;
    info->data = pixels;
    return true;
}

}  // namespace g2d
