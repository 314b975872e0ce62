// The settings file's reader: any text under the size bound is read (or refused) quickly, and
// whatever it reads is written back as a document that reads as the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SettingsFile.h"
#include "platform/XmlFile.h"
#include "tests/fuzz/FuzzTiming.h"

namespace {

bool same(const vy::SettingsValue& a, const vy::SettingsValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case vy::SettingsValue::Type::Bool: return a.b == b.b;
        case vy::SettingsValue::Type::Integer: return a.i == b.i;
        // Bit for bit: NaN and the sign of zero count too.
        case vy::SettingsValue::Type::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0 || (a.f != a.f && b.f != b.f);
        case vy::SettingsValue::Type::Double: return std::memcmp(&a.d, &b.d, sizeof a.d) == 0 || (a.d != a.d && b.d != b.d);
        case vy::SettingsValue::Type::String: return a.s == b.s;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    vy::SettingsValues values;
    {
        vyfuzz::InputTimer timer(size);
        if (!vy::xmlTextProblem(text, size).empty()) return 0;
        std::vector<std::string> notes;
        if (!vy::parseSettings(text, size, &values, &notes)) return 0;
    }
    const std::string written = vy::settingsText(values);
    vy::SettingsValues again;
    std::vector<std::string> notes;
    if (!vy::parseSettings(written.data(), written.size(), &again, &notes) || !notes.empty() ||
        again.size() != values.size())
        std::abort();
    for (const auto& kv : values) {
        auto it = again.find(kv.first);
        if (it == again.end() || !same(kv.second, it->second)) std::abort();
    }
    return 0;
}
