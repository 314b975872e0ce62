// UTF-8 / UTF-16 conversion and the Unicode white-space helpers of the bitmap-font label, which
// handles text as 16-bit units.
#pragma once

#include <vector>

namespace g2d {

// Characters in text; length in bytes, negative for "up to the terminating 0". A character cut
// by the length is not counted; one cut by the terminator counts once and ends the text.
long utf8CharCount(const char* text, int length);
// Code point of the sequence at p, or -1. Stops at the first byte that is not a continuation
// byte, so it never reads past a terminating 0.
int utf8DecodeChar(const char* p);
// New 0-terminated array of 16-bit units (delete[] it); code points keep their low 16 bits and
// invalid sequences become 0xFFFF.
unsigned short* utf8ToUtf16(const char* text, int length, int* count = nullptr);
int utf16Length(const unsigned short* units);
std::vector<unsigned short> utf16ToVector(const unsigned short* units);
int utf16LastIndexNotChar(const std::vector<unsigned short>& units, unsigned short unit);
bool isUnicodeSpace(unsigned short unit);
void trimTrailingUnicodeSpace(std::vector<unsigned short>& units);
void utf16EraseFrom(std::vector<unsigned short>& units, int index);
// Bytes of the unit's encoding (1 to 3); written to out when it is not null.
int utf16UnitToUtf8(unsigned short unit, char* out);
// New 0-terminated UTF-8 text (delete[] it) or null on a surrogate error; length in units,
// negative for "up to the terminating 0". Surrogate pairs become 4-byte sequences.
char* utf16ToUtf8(const unsigned short* units, long length, long* unitsRead = nullptr, long* bytesWritten = nullptr);

}  // namespace g2d
