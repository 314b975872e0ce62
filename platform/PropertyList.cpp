/*
 * Parses an XML property list by checking the text against the shared XML bounds, building a
 * tinyxml2 document and walking it recursively into a PlistValue tree. The walk starts at the
 * element inside a plist root, or at the root itself when it has another name. parseValue fills
 * its value in place and fails the whole list on any unknown element or malformed number.
 * parsePropertyList moves the result out only after the whole walk succeeds. readPropertyList
 * loads the file through readXmlFile and then calls parsePropertyList.
 */
#include "log/Log.h"
#include "platform/PropertyList.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "platform/XmlFile.h"

namespace vy {

namespace {

// Deeper nesting than any real property list; keeps hostile files from exhausting the stack.
const int kMaxDepth = 128;

// Strips only space, tab, newline and carriage return. A null text becomes empty, which both
// number parsers below refuse.
std::string trim(const char* s) {
    if (!s) return std::string();
    const char* b = s;
    while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r') ++b;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    return std::string(b, size_t(e - b));
}

bool parseInteger(const std::string& s, long long* out) {
    if (s.empty()) return false;
    // strtoll sets errno only on failure, so a stale value left from an earlier call would
    // otherwise reject a valid number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // Trailing characters fail, so "12x" stops at 'x' and is refused. Out-of-range text sets
    // ERANGE and is refused rather than read as the clamped value.
    if (errno != 0 || *end != 0) return false;
    *out = v;
    return true;
}

bool parseReal(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // errno is not checked here, so an overflowing text such as 1e999 is accepted as the infinity
    // strtod returns.
    if (*end != 0) return false;
    *out = v;
    return true;
}

bool parseValue(const tinyxml2::XMLElement* e, PlistValue* out, int depth) {
    // Depth is 0 at the top value, so containers nested more than 128 deep are refused before
    // recursing further.
    if (depth > kMaxDepth) return false;
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) {
        out->type = PlistValue::Type::Dictionary;
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            // Children must alternate key, value. A non-key where a key belongs, or a key with no
            // element after it, fails the whole list.
            if (std::strcmp(k->Name(), "key") != 0) return false;
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) return false;
            PlistValue value;
            if (!parseValue(v, &value, depth + 1)) return false;
            // Duplicate keys are all kept, in order. An empty key element gives an empty name.
            out->dictionary.emplace_back(k->GetText() ? k->GetText() : "", std::move(value));
            // Jumps past the value, so the loop's NextSiblingElement lands on the next key.
            k = v;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out->type = PlistValue::Type::Array;
        for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
            PlistValue value;
            if (!parseValue(v, &value, depth + 1)) return false;
            out->array.push_back(std::move(value));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        out->type = PlistValue::Type::String;
        // The text is taken as it stands, with white space kept by the document's
        // PRESERVE_WHITESPACE mode.
        out->text = e->GetText() ? e->GetText() : "";
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        out->type = PlistValue::Type::Integer;
        // <integer> 42 </integer> reads 42 once trimmed. A parse failure here aborts the whole
        // list.
        return parseInteger(trim(e->GetText()), &out->integer);
    }
    if (std::strcmp(name, "real") == 0) {
        out->type = PlistValue::Type::Real;
        return parseReal(trim(e->GetText()), &out->real);
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out->type = PlistValue::Type::Boolean;
        out->boolean = name[0] == 't';
        return true;
    }
    if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
        out->type = PlistValue::Type::Other;
        // Keeping the element name lets callers tell data from date. Their contents are not read.
        out->text = name;
        return true;
    }
    return false;
}

}  // namespace

std::string PlistValue::numberText() const {
    switch (type) {
        case Type::Boolean: return boolean ? "1" : "0";
        case Type::Integer: return std::to_string(integer);
        case Type::Real: {
            char buf[64];
            // to_chars with no format gives the shortest text that reads back as the same double,
            // so 0.1 becomes "0.1". 64 bytes hold any such text.
            auto r = std::to_chars(buf, buf + sizeof buf, real);
            return std::string(buf, r.ptr);
        }
        case Type::String: return text;
        // Dictionaries, arrays and other values give empty text.
        default: return std::string();
    }
}

bool parsePropertyList(const char* data, size_t size, PlistValue* out) {
    if (!data || size == 0) return false;
    // The same reader as the settings and layouts: the same bounds against files that hold it for
    // minutes.
    if (!xmlTextProblem(data, size).empty()) return false;
    // Entities are expanded and white space kept, so string values keep their spaces and newlines.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    // An outer plist element is unwrapped to its first child element. If it has none, the list is
    // refused.
    if (std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (!root) return false;
    }
    PlistValue value;
    if (!parseValue(root, &value, 0)) return false;
    *out = std::move(value);
    return true;
}

bool readPropertyList(const std::string& path, PlistValue* out) {
    std::string data, reason;
    // A missing file fails silently. Only unreadable or refused files are logged.
    switch (readXmlFile(path, &data, &reason)) {
        case XmlRead::Missing: return false;
        case XmlRead::Unreadable:
        case XmlRead::Refused:
            vy::log::warning("Property list %s not read: %s\n", path.c_str(), reason.c_str());
            return false;
        case XmlRead::Ok: break;
    }
    return parsePropertyList(data.data(), data.size(), out);
}

}  // namespace vy
