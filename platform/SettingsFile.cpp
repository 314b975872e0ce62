/*
 * Converts between a map of typed settings and its XML text. settingsText prints each entry as an
 * element named after its type, falling back to hexadecimal for keys or strings that would not
 * survive XML. parseSettings walks the root's children in order, decodes each one and notes, with
 * its line, every entry it drops or reads inexactly. Both directions rely on kTypeNames following
 * the order of SettingsValue::Type, and on shortestText producing text that strtof or strtod reads
 * back as the same number. textIntValue also serves the store for string values read as integers.
 */
#include "platform/SettingsFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "platform/XmlFile.h"

namespace vy {

namespace {

// Indexed by SettingsValue::Type, so both this order and the count of five in parseSettings must
// follow the enum.
const char* kTypeNames[] = {"bool", "integer", "float", "double", "string"};

// Carriage return is not counted, because isPlainText already refuses it before asking.
bool isXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Texts that survive the XML round trip unchanged: no control characters other than tab and
// newline (XML readers turn CR into LF), and not white space alone (the reader drops a text node
// of nothing else). Others are written as hexadecimal.
bool isPlainText(const std::string& s) {
    bool onlySpace = true;
    for (unsigned char c : s) {
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
        if (!isXmlSpace(c)) onlySpace = false;
    }
    // An empty string counts as plain and is written as an empty element. Spaces alone, such as "
    // \n", go to hexadecimal as "20200a".
    return !onlySpace || s.empty();
}

// Keys are attribute values, which keep every character but the control ones.
bool isPlainKey(const std::string& s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
    return true;
}

std::string toHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        // Lower-case digits, two per byte, so "A\n" becomes "410a".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fromHex(const char* text, std::string* out) {
    if (!text) return false;
    size_t n = std::strlen(text);
    // An odd length cannot be whole bytes and is refused. An empty text decodes to an empty
    // string.
    if (n % 2) return false;
    std::string s;
    s.reserve(n / 2);
    for (size_t i = 0; i < n; i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        s.push_back(char(hi * 16 + lo));
    }
    *out = s;
    return true;
}

// The value's text: every text and CDATA child joined (comments skipped). False when the element
// holds elements of its own, which no value of ours does.
bool elementText(const tinyxml2::XMLElement* e, std::string* text) {
    text->clear();
    for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (n->ToElement()) return false;
        if (const tinyxml2::XMLText* t = n->ToText()) *text += t->Value();
    }
    return true;
}

// An integer as we write it: a sign and digits that fit. Anything else reads the way a text
// object reads itself and is reported.
bool readInteger(const std::string& text, int* out) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    // from_chars takes no plus sign, so one leading '+' is skipped by hand: "+7" reads 7 exactly.
    if (p < end && *p == '+') ++p;
    auto r = std::from_chars(p, end, *out);
    if (r.ec == std::errc() && r.ptr == end && !text.empty()) return true;
    *out = textIntValue(text);
    return false;
}

template <typename T>
bool readNumber(const std::string& text, T* out) {
    char* end = nullptr;
    errno = 0;
    *out = sizeof(T) == sizeof(float) ? T(std::strtof(text.c_str(), &end)) : T(std::strtod(text.c_str(), &end));
    // Out-of-range texts (ERANGE) are still read as the nearest value we could have written.
    return !text.empty() && end == text.c_str() + text.size();
}

// Makes note text one printable line. Control characters, quotes and backslashes become \xNN, and
// past 80 characters the rest is cut with "...", so a huge value cannot flood the log.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(char(c));
        }
        if (out.size() > 80) {
            out += "...";
            break;
        }
    }
    return out + "\"";
}

}  // namespace

int textIntValue(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    // Only one sign is taken: "--5" stops at the second '-' and gives 0.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Stopping just past INT_MAX + 1 keeps long digit runs from overflowing long long.
        // Allowing INT_MAX + 1 itself lets "-2147483648" negate to exactly INT_MIN, while
        // "2147483648" clamps to INT_MAX.
        if (v > (long long)INT_MAX + 1) break;
    }
    if (negative) v = -v;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

std::string shortestText(float value) {
    char buf[64];
    // Shortest round-trip text, so 0.1f is written "0.1" rather than its full double expansion.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string shortestText(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool parseSettings(const char* data, size_t size, SettingsValues* values, std::vector<std::string>* notes) {
    // The bounds of every XML file of ours, whoever read the text.
    if (!xmlTextProblem(data, size).empty()) return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // Any root other than settings fails the whole parse, and values stays as it was.
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS || !doc.RootElement() ||
        std::strcmp(doc.RootElement()->Name(), "settings") != 0)
        return false;
    // Entries collect into a local map that replaces values only at the end.
    SettingsValues read;
    auto note = [&](const tinyxml2::XMLElement* e, const std::string& what) {
        notes->push_back("line " + std::to_string(e->GetLineNum()) + ": " + what);
    };
    std::string text;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        int type = -1;
        // An unknown element name is noted and skipped rather than failing the document.
        for (int t = 0; t < 5; ++t)
            if (std::strcmp(name, kTypeNames[t]) == 0) type = t;
        if (type < 0) {
            note(e, "unknown element <" + std::string(name) + "> dropped");
            continue;
        }
        std::string key;
        // When both attributes are present, key is used and keyhex ignored.
        if (const char* k = e->Attribute("key")) {
            key = k;
        } else if (const char* hex = e->Attribute("keyhex")) {
            if (!fromHex(hex, &key)) {
                note(e, std::string(name) + " with the bad hexadecimal key " + quoted(hex) + " dropped");
                continue;
            }
        } else {
            note(e, std::string(name) + " without a key dropped");
            continue;
        }
        if (!elementText(e, &text)) {
            note(e, std::string(name) + " " + quoted(key) + " holds elements; dropped");
            continue;
        }
        SettingsValue v;
        v.type = SettingsValue::Type(type);
        bool exact = true;
        std::string readAs;
        switch (v.type) {
            case SettingsValue::Type::Bool:
                // Only the exact texts "true" and "false" count as exact. Anything else, such as
                // "1" or " true", reads as false and is noted.
                v.b = text == "true";
                exact = v.b || text == "false";
                readAs = v.b ? "true" : "false";
                break;
            case SettingsValue::Type::Integer:
                exact = readInteger(text, &v.i);
                readAs = std::to_string(v.i);
                break;
            case SettingsValue::Type::Float:
                exact = readNumber(text, &v.f);
                readAs = shortestText(v.f);
                break;
            case SettingsValue::Type::Double:
                exact = readNumber(text, &v.d);
                readAs = shortestText(v.d);
                break;
            case SettingsValue::Type::String:
                // This overload matches only when encoding is exactly "hex". Any other encoding is
                // ignored and the text taken literally.
                if (e->Attribute("encoding", "hex")) {
                    if (!fromHex(text.c_str(), &v.s)) {
                        note(e, "string " + quoted(key) + " with bad hexadecimal " + quoted(text) + " dropped");
                        // Inside the switch, continue moves on to the next element, dropping this
                        // entry.
                        continue;
                    }
                } else {
                    v.s = text;
                }
                break;
        }
        if (!exact)
            note(e, std::string(name) + " " + quoted(key) + " holds " + quoted(text) + "; read as " + readAs);
        // A later entry with the same key silently replaces an earlier one.
        read[key] = std::move(v);
    }
    *values = std::move(read);
    return true;
}

std::string settingsText(const SettingsValues& values) {
    tinyxml2::XMLPrinter printer;
    // Writes the XML declaration without a byte-order mark.
    printer.PushHeader(false, true);
    printer.OpenElement("settings");
    // The version is written, but parseSettings never checks it.
    printer.PushAttribute("version", 1);
    // The map's key order makes the text depend only on the values: equal maps give equal text.
    for (const auto& kv : values) {
        const SettingsValue& v = kv.second;
        printer.OpenElement(kTypeNames[int(v.type)]);
        // A key with other control characters goes to keyhex, so "a\rb" is written
        // keyhex="610d62".
        if (isPlainKey(kv.first)) {
            printer.PushAttribute("key", kv.first.c_str());
        } else {
            printer.PushAttribute("keyhex", toHex(kv.first).c_str());
        }
        switch (v.type) {
            case SettingsValue::Type::Bool: printer.PushText(v.b ? "true" : "false"); break;
            case SettingsValue::Type::Integer: printer.PushText(std::to_string(v.i).c_str()); break;
            case SettingsValue::Type::Float: printer.PushText(shortestText(v.f).c_str()); break;
            case SettingsValue::Type::Double: printer.PushText(shortestText(v.d).c_str()); break;
            case SettingsValue::Type::String:
                if (isPlainText(v.s)) {
                    printer.PushText(v.s.c_str());
                } else {
                    // The attribute goes in while the start tag is still open, before any text is
                    // pushed.
                    printer.PushAttribute("encoding", "hex");
                    printer.PushText(toHex(v.s).c_str());
                }
                break;
        }
        printer.CloseElement();
    }
    printer.CloseElement();
    // CStrSize counts the terminating null, hence the - 1.
    return std::string(printer.CStr(), size_t(printer.CStrSize() - 1));
}

}  // namespace vy
