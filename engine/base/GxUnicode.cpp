/*
 * Converts between UTF-8 bytes and 16-bit units. UTF-8 is walked by lead byte: sequenceLength and
 * characterStep tell how far each character reaches, and utf8CharCount and utf8ToUtf16 share that
 * stepping, so the characters counted and the characters decoded line up. utf16ToUtf8 sizes its
 * output in one pass that also checks surrogate pairing, then encodes in a second pass, folding
 * each pair into a code point above 0xFFFF.
 */
#include "engine/base/GxUnicode.h"

#include <cstring>

namespace g2d {

namespace {

// Bytes to skip for a sequence starting with the given byte; continuation bytes and the two
// invalid bytes advance by one.
int sequenceLength(unsigned char c) {
    // Bytes below 0xC0 are ASCII or continuation bytes, each a step of one.
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    if (c < 0xFE) return 6;
    return 1;
}

// The step from the character at text[i]. Sets cutByLength when the character does not end
// within length (length >= 0). A sequence cut short by the terminating 0 ends at the 0.
int characterStep(const unsigned char* text, long i, long length, bool* cutByLength) {
    *cutByLength = false;
    int n = sequenceLength(text[i]);
    for (int k = 1; k < n; ++k) {
        // Example: "h" followed by 0xC3 0xA9 with length 2. At i = 1 the lead byte needs 2 bytes,
        // but i + 1 reaches the length, so the character is cut.
        if (length >= 0 && i + k >= length) {
            *cutByLength = true;
            return k;
        }
        if (text[i + k] == 0) return k;
    }
    return n;
}

// High surrogates run from 0xD800 to 0xDBFF, low ones from 0xDC00 to 0xDFFF.
bool isHighSurrogate(unsigned int u) { return u > 0xD7FF && u < 0xDC00; }
bool isLowSurrogate(unsigned int u) { return u > 0xDBFF && u < 0xE000; }

int encodedLength(unsigned int cp) {
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

char* encode(unsigned int cp, char* out) {
    if (cp >= 0x10000) {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
        return out;
    }
    // Below 0x10000 the code point fits one unit, so the unit encoder writes its 1 to 3 bytes.
    return out + utf16UnitToUtf8((unsigned short)cp, out);
}

}  // namespace

long utf8CharCount(const char* text, int length) {
    if (!text || length == 0 || text[0] == 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    long count = 0;
    long i = 0;
    while ((length < 0 || i < length) && p[i] != 0) {
        bool cut;
        int step = characterStep(p, i, length, &cut);
        if (cut) break;
        ++count;
        // Example: "h" then 0xC3 0xA9 with length 3 counts 2: one step of 1 and one of 2.
        i += step;
    }
    return count;
}

int utf8DecodeChar(const char* p) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
    unsigned char c = s[0];
    int length;
    unsigned int mask;
    if (c < 0x80) {
        length = 1;
        mask = 0x7F;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2;
        mask = 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        mask = 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        mask = 0x07;
    } else if ((c & 0xFC) == 0xF8) {
        length = 5;
        mask = 0x03;
    } else if ((c & 0xFE) == 0xFC) {
        length = 6;
        mask = 0x01;
    } else {
        return -1;
    }
    // Example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    unsigned int value = c & mask;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return -1;
        value = (value << 6) | (s[i] & 0x3F);
    }
    return int(value);
}

unsigned short* utf8ToUtf16(const char* text, int length, int* count) {
    long n = utf8CharCount(text, length);
    if (count) *count = int(n);
    // Sized from the character count plus one unit for the terminator; each character fills
    // exactly one unit.
    unsigned short* out = new unsigned short[n + 1];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    long pos = 0;
    for (long i = 0; i < n; ++i) {
        int cp = utf8DecodeChar(reinterpret_cast<const char*>(p + pos));
        out[i] = cp < 0 ? 0xFFFF : (unsigned short)(cp & 0xFFFF);
        bool cut;
        // Steps the same way utf8CharCount counted, so pos stays on a lead byte for each of the n
        // characters.
        pos += characterStep(p, pos, length, &cut);
    }
    out[n] = 0;
    return out;
}

int utf16Length(const unsigned short* units) {
    int n = 0;
    while (units[n]) ++n;
    return n;
}

std::vector<unsigned short> utf16ToVector(const unsigned short* units) {
    return std::vector<unsigned short>(units, units + utf16Length(units));
}

int utf16LastIndexNotChar(const std::vector<unsigned short>& units, unsigned short unit) {
    for (int i = int(units.size()) - 1; i >= 0; --i)
        if (units[size_t(i)] != unit) return i;
    // -1 when the vector is empty or every unit equals the given one.
    return -1;
}

bool isUnicodeSpace(unsigned short c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void trimTrailingUnicodeSpace(std::vector<unsigned short>& units) {
    if (units.empty() || !isUnicodeSpace(units.back())) return;
    // Example: for [a, space, tab] the scan starts at index 1, passes the space and stops at 'a',
    // then erases from index 1, leaving [a].
    int last = int(units.size()) - 2;
    while (last >= 0 && isUnicodeSpace(units[size_t(last)])) --last;
    units.erase(units.begin() + (last + 1), units.end());
}

void utf16EraseFrom(std::vector<unsigned short>& units, int index) {
    // An index outside the vector leaves it unchanged.
    if (index >= 0 && size_t(index) < units.size()) units.erase(units.begin() + index, units.end());
}

int utf16UnitToUtf8(unsigned short unit, char* out) {
    if (unit < 0x80) {
        if (out) out[0] = char(unit);
        return 1;
    }
    // Any unit from 0x800 up, surrogates included, takes three bytes.
    if (unit < 0x800) {
        if (out) {
            out[0] = char(0xC0 | (unit >> 6));
            out[1] = char(0x80 | (unit & 0x3F));
        }
        return 2;
    }
    if (out) {
        out[0] = char(0xE0 | (unit >> 12));
        out[1] = char(0x80 | ((unit >> 6) & 0x3F));
        out[2] = char(0x80 | (unit & 0x3F));
    }
    return 3;
}

char* utf16ToUtf8(const unsigned short* units, long length, long* unitsRead, long* bytesWritten) {
    if (!units) return nullptr;
    // First pass: validate the surrogates and size the output.
    long size = 0;
    long i = 0;
    long consumed = 0;  // units up to the end of the last complete character
    unsigned int high = 0;
    for (; (length < 0 || i < length) && units[i] != 0; ++i) {
        unsigned int u = units[i];
        if (high) {
            if (!isLowSurrogate(u)) {
                if (unitsRead) *unitsRead = i;
                return nullptr;
            }
            // high * 0x400 + low - 0x35FDC00 folds the pair into a code point: 0xD83D and 0xDE00
            // give 0x1F600, which needs 4 bytes.
            size += encodedLength(high * 0x400 + u - 0x35FDC00);
            high = 0;
            consumed = i + 1;
        } else if (isLowSurrogate(u)) {
            // A low surrogate with no high one before it is an error; unitsRead then gives its
            // index.
            if (unitsRead) *unitsRead = i;
            return nullptr;
        } else if (isHighSurrogate(u)) {
            high = u;
        } else {
            size += encodedLength(u);
            consumed = i + 1;
        }
    }
    if (high && !unitsRead) return nullptr;  // a trailing half pair is an error unless the caller counts units

    // The second pass covers only the consumed units, so a high surrogate at index k always has
    // its low partner at k + 1.
    char* out = new char[size + 1];
    char* w = out;
    for (long k = 0; k < consumed; ++k) {
        unsigned int u = units[k];
        if (isHighSurrogate(u)) {
            w = encode(u * 0x400 + units[k + 1] - 0x35FDC00, w);
            ++k;
        } else {
            w = encode(u, w);
        }
    }
    *w = 0;
    // With unitsRead, a trailing lone high surrogate is left out of the text and is not counted
    // here.
    if (unitsRead) *unitsRead = consumed;
    if (bytesWritten) *bytesWritten = long(w - out);
    return out;
}

}  // namespace g2d
