// Boxed text: a byte string that can live in the object containers, with printf-style creation
// and conversions to numbers and truth values.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "engine/base/GxObject.h"

namespace g2d {

class GxString : public GxObject {
public:
    GxString();
    GxString(const char* text);
    GxString(const std::string& text);
    // Copies the other's text up to its first zero byte.
    GxString(const GxString& other);
    ~GxString() override;

    GxString& operator=(const GxString& other);

    static GxString* create(const std::string& text);
    static GxString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Null for null bytes; the text ends at the first zero byte of the data.
    static GxString* createWithData(const unsigned char* data, unsigned long length);
    // The file's text up to its first zero byte; null when the file cannot be read.
    static GxString* createWithContentsOfFile(const char* path);

    // Formats into a 102,400-byte buffer (so at most 102,399 bytes of text); false only when the
    // buffer cannot be allocated, and then the text is unchanged.
    bool initWithFormatAndValist(const char* format, va_list args);
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* getCString() const { return m_sString.c_str(); }
    uint32_t length() const { return static_cast<uint32_t>(m_sString.length()); }
    const std::string& getString() const { return m_sString; }

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for the empty text, "0" and "false" exactly; true for anything else.
    bool boolValue() const;
    int compare(const char* text) const;

    // A new string of this text up to its first zero byte; the zone is ignored.
    GxObject* copyWithZone(GxZone* zone) override;
    // True for another string of the same bytes.
    bool isEqual(const GxObject* object) override;

    std::string m_sString;
};

}  // namespace g2d
