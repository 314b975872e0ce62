/*
 * Wraps a std::string in a reference-counted object. The factories return autoreleased instances
 * built from text, a printf-style format, raw bytes or a file. Bytes and files pass through a
 * zero-terminated buffer, so their text stops at the first zero byte. The number getters parse
 * with the C library and give 0 for empty text.
 */
#include "engine/base/GxString.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/GxFileUtils.h"

namespace g2d {

static const size_t kFormatBufferSize = 1024 * 100;

GxString::GxString()
{
}

GxString::GxString(const char* text) : m_sString(text)
{
}

GxString::GxString(const std::string& text) : m_sString(text)
{
}

GxString::GxString(const GxString& other) : GxObject(), m_sString(other.m_sString.c_str())
{
}

GxString::~GxString()
{
}

GxString& GxString::operator=(const GxString& other)
{
    m_sString = other.m_sString;
    return *this;
}

GxString* GxString::create(const std::string& text)
{
    GxString* string = new GxString(text);
    string->autorelease();
    return string;
}

GxString* GxString::createWithFormat(const char* format, ...)
{
    // Created empty first. If the format buffer cannot be allocated, the empty autoreleased string
    // is still returned.
    GxString* string = create("");
    va_list args;
    va_start(args, format);
    string->initWithFormatAndValist(format, args);
    va_end(args);
    return string;
}

GxString* GxString::createWithData(const unsigned char* data, unsigned long length)
{
    if (!data)
        return nullptr;
    // One extra byte holds the terminator. create copies the buffer into the std::string, so the
    // buffer can be freed right after.
    char* buffer = static_cast<char*>(malloc(length + 1));
    if (!buffer)
        return nullptr;
    memcpy(buffer, data, length);
    buffer[length] = '\0';
    GxString* string = create(buffer);
    free(buffer);
    return string;
}

GxString* GxString::createWithContentsOfFile(const char* path)
{
    if (!path)
        return nullptr;
    unsigned long size = 0;
    // The data comes from new[] and is deleted here once createWithData has copied it. A null
    // result from the read makes createWithData return null.
    unsigned char* data = GxFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    GxString* string = createWithData(data, size);
    delete[] data;
    return string;
}

bool GxString::initWithFormatAndValist(const char* format, va_list args)
{
    char* buffer = static_cast<char*>(malloc(kFormatBufferSize));
    if (!buffer)
        return false;
    vsnprintf(buffer, kFormatBufferSize, format, args);
    m_sString = buffer;
    free(buffer);
    return true;
}

bool GxString::initWithFormat(const char* format, ...)
{
    // Clearing first means a failed buffer allocation leaves this string empty, whereas
    // initWithFormatAndValist alone leaves it unchanged.
    m_sString.clear();
    va_list args;
    va_start(args, format);
    bool ok = initWithFormatAndValist(format, args);
    va_end(args);
    return ok;
}

int GxString::intValue() const
{
    if (m_sString.empty())
        return 0;
    // atoi parses only a leading number: "42px" gives 42, "px" gives 0.
    return atoi(m_sString.c_str());
}

unsigned int GxString::uintValue() const
{
    // Negative text wraps around: "-1" becomes the largest unsigned int.
    return static_cast<unsigned int>(intValue());
}

float GxString::floatValue() const
{
    if (m_sString.empty())
        return 0.0f;
    return static_cast<float>(atof(m_sString.c_str()));
}

double GxString::doubleValue() const
{
    if (m_sString.empty())
        return 0.0;
    return atof(m_sString.c_str());
}

bool GxString::boolValue() const
{
    if (m_sString.empty())
        return false;
    // The match is exact, so "FALSE" and " 0" are true.
    return !(m_sString == "0" || m_sString == "false");
}

int GxString::compare(const char* text) const
{
    // The sign follows strcmp; text must not be null.
    return strcmp(m_sString.c_str(), text);
}

GxObject* GxString::copyWithZone(GxZone*)
{
    return new GxString(m_sString.c_str());
}

bool GxString::isEqual(const GxObject* object)
{
    const GxString* other = dynamic_cast<const GxString*>(object);
    return other && other->m_sString == m_sString;
}

}  // namespace g2d
