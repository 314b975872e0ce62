// Reader of XML property lists (dict, array, string, integer, real, true/false; data and date are
// kept as opaque "other" values). Dictionaries keep their document order.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vy {

struct PlistValue {
    enum class Type { Dictionary, Array, String, Integer, Real, Boolean, Other };

    Type type = Type::Other;
    std::string text;        // String: the text; Other: the element name
    long long integer = 0;   // Integer
    double real = 0.0;       // Real
    bool boolean = false;    // Boolean
    std::vector<std::pair<std::string, PlistValue>> dictionary;
    std::vector<PlistValue> array;

    // The decimal text of a number or boolean ("1"/"0" for booleans), the text of a string.
    std::string numberText() const;
};

// False (out untouched) for a missing, unreadable or malformed file, and for one refused by the
// bounds of the XML files (size, attributes, character references); a file that is there but
// unreadable or refused is named in a line with the reason.
bool readPropertyList(const std::string& path, PlistValue* out);
bool parsePropertyList(const char* data, size_t size, PlistValue* out);

}  // namespace vy
