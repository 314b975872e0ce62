#include "log/Log.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/XmlFile.h"

namespace vy {

namespace {

// A damaged file could name every entry; past these, one line counts the rest.
const size_t kNotesShown = 50;

double textToDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

bool textToBool(const std::string& s) {
    const char* p = s.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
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
        standardStore = new UserDefaults(joinPath(configFolder(), kSettingsFileName));
        std::atexit(flushStandardAtExit);
        return standardStore;
    }();
    return *store;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

void UserDefaults::load() {
    std::string text, reason;
    XmlRead read = readXmlFile(path_, &text, &reason);
    if (read == XmlRead::Missing) return;  // a fresh installation
    if (read == XmlRead::Unreadable) {
        // The settings are there but out of reach for now (permissions, a failing disk): this
        // run goes on with defaults and never writes over them.
        keepFile_ = "it could not be read at start";
        vy::log::warning("Settings: %s cannot be opened (%s); running on defaults and leaving the file as it is\n",
                         path_.c_str(), reason.c_str());
        return;
    }
    std::vector<std::string> notes;
    if (read == XmlRead::Ok) {
        if (parseSettings(text.data(), text.size(), &values_, &notes)) {
            // Texts written in another way than ours (control characters as they are, no
            // indentation) can take more room written back than the bound lets the next start read.
            const size_t written = settingsText(values_).size();
            if (written > kXmlFileSizeLimit)
                vy::log::warning("Settings: %s would take %zu bytes written back, more than %zu: it is used as it "
                                 "is and changes are not saved\n",
                                 path_.c_str(), written, kXmlFileSizeLimit);
            // Dropped or changed entries are gone from the next write: say which.
            const size_t shown = std::min(notes.size(), kNotesShown);
            for (size_t n = 0; n < shown; ++n)
                vy::log::warning("Settings: %s %s\n", path_.c_str(), notes[n].c_str());
            if (notes.size() > shown)
                vy::log::warning("Settings: %s and %zu more entries dropped or changed\n", path_.c_str(),
                                 notes.size() - shown);
            return;
        }
        reason = "not a settings file";
    }
    // Keep the damaged file for the user instead of overwriting it at the next flush.
    std::string kept;
    int error = 0;
    if (setFileAside(path_, &kept, &error)) {
        vy::log::warning("Settings: %s cannot be read (%s); starting from defaults (the file is kept as %s)\n",
                         path_.c_str(), reason.c_str(), kept.c_str());
    } else {
        keepFile_ = "it is damaged and could not be set aside";
        vy::log::warning("Settings: %s cannot be read (%s) nor set aside (%s); running on defaults and leaving "
                         "the file as it is\n",
                         path_.c_str(), reason.c_str(), std::strerror(error));
    }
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
        case Type::String: return textIntValue(v->s);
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
        case Type::Float: *out = shortestText(v->f); break;
        case Type::Double: *out = shortestText(v->d); break;
        case Type::String: *out = v->s; break;
    }
    return true;
}

size_t UserDefaults::writtenSizeWith(const std::map<std::string, std::string>& texts) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    SettingsValues values = values_;
    for (const auto& kv : texts) {
        Value v;
        v.type = Type::String;
        v.s = kv.second;
        values[kv.first] = std::move(v);
    }
    return settingsText(values).size();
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
    if (!keepFile_.empty()) {
        vy::log::warning("Settings: %s not written: %s\n", path_.c_str(), keepFile_.c_str());
        return false;
    }
    std::string text = settingsText(values_);
    // What the next start would refuse is not written: the file there keeps every setting.
    if (text.size() > kXmlFileSizeLimit) {
        vy::log::warning(
            "Settings: %s not written: it would take %zu bytes, more than %zu; the file is left as it is\n",
            path_.c_str(), text.size(), kXmlFileSizeLimit);
        return false;
    }
    std::string folder = path_.substr(0, path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/'));
    if (!folder.empty()) makeFolders(folder);
    if (!writeFileAtomically(path_.c_str(), text.data(), text.size())) {
        vy::log::warning("Settings: %s could not be written (%s); the changes are kept until the next try\n",
                         path_.c_str(), std::strerror(errno));
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace vy
