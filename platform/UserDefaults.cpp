#include "platform/UserDefaults.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace vy {

namespace {

const char* kTypeNames[] = {"bool", "integer", "float", "double", "string"};

// Texts that survive the XML round trip unchanged: no control characters other than tab and
// newline (XML readers turn CR into LF). Others are written as hexadecimal.
bool isPlainText(const std::string& s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
    return true;
}

std::string toHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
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
    if (n % 2) return false;
    std::string s;
    for (size_t i = 0; i < n; i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        s.push_back(char(hi * 16 + lo));
    }
    *out = s;
    return true;
}

template <typename T>
std::string shortest(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Text to number the way a text object reads itself: leading white space, an optional sign,
// then as many digits as there are; nothing numeric gives 0.
int textToInt(const std::string& s) {
    const char* p = s.c_str();
    while (std::isspace((unsigned char)*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    while (std::isdigit((unsigned char)*p)) {
        v = v * 10 + (*p++ - '0');
        if (v > (long long)INT_MAX + 1) break;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

double textToDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

bool textToBool(const std::string& s) {
    const char* p = s.c_str();
    while (std::isspace((unsigned char)*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    while (*p == '0') ++p;
    return *p == 'Y' || *p == 'y' || *p == 'T' || *p == 't' || (*p >= '1' && *p <= '9');
}

int doubleToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return int(d);
}

UserDefaults* standardStore = nullptr;

void flushStandardAtExit() {
    if (standardStore) standardStore->flush();
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults* store = [] {
        standardStore = new UserDefaults(joinPath(configFolder(), "settings.xml"));
        std::atexit(flushStandardAtExit);
        return standardStore;
    }();
    return *store;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
    std::string text;
    int error = 0;
    FileRead read = readFileBytes(path_.c_str(), &text, SIZE_MAX, &error);
    if (read == FileRead::Missing) return;  // a fresh installation
    if (read == FileRead::Failed) {
        // The settings are there but out of reach for now (permissions, a failing disk): this
        // run goes on with defaults and never writes over them.
        readFailed_ = true;
        std::printf("Settings: %s cannot be opened (%s); running on defaults and leaving the file as it is\n",
                    path_.c_str(), std::strerror(error));
        std::fflush(stdout);
        return;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    bool ok = doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && doc.RootElement() &&
              std::strcmp(doc.RootElement()->Name(), "settings") == 0;
    if (ok) {
        for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            std::string key;
            if (const char* k = e->Attribute("key")) {
                key = k;
            } else if (!fromHex(e->Attribute("keyhex"), &key)) {
                continue;
            }
            const char* text = e->GetText() ? e->GetText() : "";
            Value v;
            const char* name = e->Name();
            if (std::strcmp(name, "bool") == 0) {
                v.type = Type::Bool;
                v.b = std::strcmp(text, "true") == 0;
            } else if (std::strcmp(name, "integer") == 0) {
                v.type = Type::Integer;
                v.i = textToInt(text);
            } else if (std::strcmp(name, "float") == 0) {
                v.type = Type::Float;
                v.f = std::strtof(text, nullptr);
            } else if (std::strcmp(name, "double") == 0) {
                v.type = Type::Double;
                v.d = std::strtod(text, nullptr);
            } else if (std::strcmp(name, "string") == 0) {
                v.type = Type::String;
                if (e->Attribute("encoding", "hex")) {
                    if (!fromHex(text, &v.s)) continue;
                } else {
                    v.s = text;
                }
            } else {
                continue;
            }
            values_[key] = v;
        }
        return;
    }
    // Keep the unreadable file for the user instead of overwriting it at the next flush.
    std::string kept = path_ + ".bad";
    std::rename(path_.c_str(), kept.c_str());
    std::printf("Settings: %s cannot be read; starting from defaults (the file is kept as %s)\n", path_.c_str(),
                kept.c_str());
    std::fflush(stdout);
}

const UserDefaults::Value* UserDefaults::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(key) != nullptr;
}

bool UserDefaults::getBool(const std::string& key, bool fallback) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) return fallback;
    switch (v->type) {
        case Type::Bool: return v->b;
        case Type::Integer: return v->i != 0;
        case Type::Float: return v->f != 0.0f;
        case Type::Double: return v->d != 0.0;
        case Type::String: return textToBool(v->s);
    }
    return fallback;
}

int UserDefaults::getInteger(const std::string& key, int fallback) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) return fallback;
    switch (v->type) {
        case Type::Bool: return v->b ? 1 : 0;
        case Type::Integer: return v->i;
        case Type::Float: return doubleToInt(v->f);
        case Type::Double: return doubleToInt(v->d);
        case Type::String: return textToInt(v->s);
    }
    return fallback;
}

float UserDefaults::getFloat(const std::string& key, float fallback) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) return fallback;
    if (v->type == Type::Float) return v->f;
    return float(getDouble(key, fallback));
}

double UserDefaults::getDouble(const std::string& key, double fallback) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) return fallback;
    switch (v->type) {
        case Type::Bool: return v->b ? 1.0 : 0.0;
        case Type::Integer: return v->i;
        case Type::Float: return v->f;
        case Type::Double: return v->d;
        case Type::String: return textToDouble(v->s);
    }
    return fallback;
}

bool UserDefaults::getString(const std::string& key, std::string* out) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) return false;
    switch (v->type) {
        case Type::Bool: *out = v->b ? "1" : "0"; break;
        case Type::Integer: *out = std::to_string(v->i); break;
        case Type::Float: *out = shortest(v->f); break;
        case Type::Double: *out = shortest(v->d); break;
        case Type::String: *out = v->s; break;
    }
    return true;
}

void UserDefaults::store(const std::string& key, Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    values_[key] = std::move(value);
    dirty_ = true;
}

void UserDefaults::setBool(const std::string& key, bool value) {
    Value v;
    v.type = Type::Bool;
    v.b = value;
    store(key, v);
}

void UserDefaults::setInteger(const std::string& key, int value) {
    Value v;
    v.type = Type::Integer;
    v.i = value;
    store(key, v);
}

void UserDefaults::setFloat(const std::string& key, float value) {
    Value v;
    v.type = Type::Float;
    v.f = value;
    store(key, v);
}

void UserDefaults::setDouble(const std::string& key, double value) {
    Value v;
    v.type = Type::Double;
    v.d = value;
    store(key, v);
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    Value v;
    v.type = Type::String;
    v.s = value;
    store(key, v);
}

void UserDefaults::remove(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefaults::flush() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!dirty_) return true;
    if (readFailed_) return false;
    tinyxml2::XMLPrinter printer;
    printer.PushHeader(false, true);
    printer.OpenElement("settings");
    printer.PushAttribute("version", 1);
    for (const auto& kv : values_) {
        const Value& v = kv.second;
        printer.OpenElement(kTypeNames[int(v.type)]);
        if (isPlainText(kv.first)) {
            printer.PushAttribute("key", kv.first.c_str());
        } else {
            printer.PushAttribute("keyhex", toHex(kv.first).c_str());
        }
        switch (v.type) {
            case Type::Bool: printer.PushText(v.b ? "true" : "false"); break;
            case Type::Integer: printer.PushText(std::to_string(v.i).c_str()); break;
            case Type::Float: printer.PushText(shortest(v.f).c_str()); break;
            case Type::Double: printer.PushText(shortest(v.d).c_str()); break;
            case Type::String:
                if (isPlainText(v.s)) {
                    printer.PushText(v.s.c_str());
                } else {
                    printer.PushAttribute("encoding", "hex");
                    printer.PushText(toHex(v.s).c_str());
                }
                break;
        }
        printer.CloseElement();
    }
    printer.CloseElement();
    std::string folder = path_.substr(0, path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/'));
    if (!folder.empty()) makeFolders(folder);
    if (!writeFileAtomically(path_.c_str(), printer.CStr(), size_t(printer.CStrSize() - 1))) return false;
    dirty_ = false;
    return true;
}

}  // namespace vy
