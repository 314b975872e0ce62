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

#include <unistd.h>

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
            for (const auto& kv : values_) carried_.insert(carried_.end(), kv.first);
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
    // A key the program asks for is one of its own.
    if (!carried_.empty()) carried_.erase(key);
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
    if (!carried_.empty()) carried_.erase(key);
    written_.insert(key);
    dirty_ = true;
}

void UserDefaults::carryString(const std::string& key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Value v;
    v.type = Type::String;
    v.s = value;
    values_[key] = std::move(v);
    written_.erase(key);
    carried_.insert(key);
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
    carried_.erase(key);
    written_.erase(key);
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefaults::makeRoom(size_t size, std::string* text, std::set<std::string>* left) {
    // Each element is a line of its own: the file is a fixed part plus the sum of its entries.
    auto written = [](const SettingsValues& values) { return settingsText(values).size(); };
    Value zero;
    SettingsValues one{{"a", zero}}, two{{"a", zero}, {"b", zero}};
    const size_t fixed = 2 * written(one) - written(two);
    auto entrySize = [&](const std::pair<const std::string, Value>& kv) {
        SettingsValues alone{kv};
        return written(alone) - fixed;
    };
    struct Candidate {
        bool carried;
        size_t size;
        const std::string* key;
    };
    std::vector<Candidate> optional;
    size_t total = fixed;
    for (const auto& kv : values_) {
        if (written_.count(kv.first))
            total += entrySize(kv);
        else
            optional.push_back({carried_.count(kv.first) != 0, entrySize(kv), &kv.first});
    }
    auto refuse = [&] {
        vy::log::warningOnce("settings too large " + path_,
                             "Settings: %s not written: it would take %zu bytes, more than %zu; the file is left as it "
                             "is\n",
                             path_.c_str(), size, kXmlFileSizeLimit);
        return false;
    };
    // What this run wrote is the player's: it is never left out, so a file it does not fit in by
    // itself is not written.
    if (total > kXmlFileSizeLimit) return refuse();
    // Then what this run read, then the rest; the smaller first, so that the most settings stay.
    std::sort(optional.begin(), optional.end(), [](const Candidate& a, const Candidate& b) {
        if (a.carried != b.carried) return !a.carried;
        if (a.size != b.size) return a.size < b.size;
        return *a.key < *b.key;
    });
    for (const Candidate& c : optional) {
        if (total + c.size <= kXmlFileSizeLimit)
            total += c.size;
        else
            left->insert(*c.key);
    }
    SettingsValues kept;
    for (const auto& kv : values_)
        if (!left->count(kv.first)) kept.insert(kept.end(), kv);
    std::string keptText = settingsText(kept);
    // The sizes above add up exactly; this only keeps a file over the bound from ever being written.
    if (keptText.size() > kXmlFileSizeLimit) return refuse();
    *text = std::move(keptText);
    return true;
}

bool UserDefaults::flush() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!dirty_) return true;
    // Flushes come at every change of a setting and at exit: each reason is said once a run.
    if (!keepFile_.empty()) {
        vy::log::warningOnce("settings kept " + path_, "Settings: %s not written: %s\n", path_.c_str(),
                             keepFile_.c_str());
        return false;
    }
    std::string text = settingsText(values_);
    // Texts written in another way than ours (control characters as they are, no indentation) can
    // take more room written back than they took read, and an earlier settings file moved in can
    // bring the file near the bound: what the next start would refuse is never written.
    const size_t size = text.size();
    const bool overBound = size > kXmlFileSizeLimit;
    std::set<std::string> left;
    if (overBound && !makeRoom(size, &text, &left)) return false;
    // The file as it is holds what is left out: it is kept beside, where a link leads, so that the
    // link stays and is written through. It stays whole at its own name until the new one has
    // replaced it, so a write that fails (a full disk) loses neither.
    std::string keptAs;
    if (overBound) {
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            const std::string target = real;
            std::free(real);
            int error = 0;
            if (!keepFileAside(target, &keptAs, &error)) {
                vy::log::warningOnce("settings not set aside " + path_,
                                     "Settings: %s not written: it would take %zu bytes, more than %zu, and the file "
                                     "cannot be set aside (%s); it is left as it is\n",
                                     path_.c_str(), size, kXmlFileSizeLimit, std::strerror(error));
                return false;
            }
        }
    }
    std::string folder = path_.substr(0, path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/'));
    if (!folder.empty()) makeFolders(folder);
    if (!writeFileAtomically(path_.c_str(), text.data(), text.size())) {
        const std::string reason = std::strerror(errno);
        // The file is still there as it was: the copy beside it would only be one more.
        if (!keptAs.empty()) ::unlink(keptAs.c_str());
        vy::log::warningOnce("settings not written " + path_ + " " + reason,
                             "Settings: %s could not be written (%s); the changes are kept until the next try\n",
                             path_.c_str(), reason.c_str());
        return false;
    }
    if (overBound) {
        if (keptAs.empty())
            vy::log::warning("Settings: %s would take %zu bytes, more than %zu: saved without the %zu settings that "
                             "do not fit\n",
                             path_.c_str(), size, kXmlFileSizeLimit, left.size());
        else
            vy::log::warning("Settings: %s would take %zu bytes, more than %zu: saved without the %zu settings that "
                             "do not fit (the file as it was is kept as %s)\n",
                             path_.c_str(), size, kXmlFileSizeLimit, left.size(), keptAs.c_str());
        for (const std::string& key : left) {
            carried_.erase(key);
            values_.erase(key);
        }
    }
    dirty_ = false;
    return true;
}

}  // namespace vy
