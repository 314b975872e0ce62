// The settings file's format: a "settings" root holding one element per value, named after its
// type ("bool", "integer", "float", "double", "string"), the key in "key" (or "keyhex" for keys an
// XML attribute cannot carry unchanged) and the value as the element's text (hexadecimal with
// encoding="hex" for strings whose text would not survive the round trip).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vy {

struct SettingsValue {
    enum class Type { Bool, Integer, Float, Double, String };
    Type type = Type::Integer;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string s;
};

using SettingsValues = std::map<std::string, SettingsValue>;

// Reads a settings document. False when the text is not one (not XML, another root) or is refused
// by the bounds of the XML files: values is then untouched. Entries that are dropped (unknown elements, no key, bad hexadecimal, child
// elements) or changed (an integer holding text, ...) each add one line to notes, with the line
// of the file they are on.
bool parseSettings(const char* data, size_t size, SettingsValues* values, std::vector<std::string>* notes);

// The document parseSettings reads back as the same values.
std::string settingsText(const SettingsValues& values);

// Text to integer the way a text object reads itself, for the file and the store alike: leading
// white space (space, tab, newline, carriage return, vertical tab, form feed), an optional sign,
// then the digits there are, clamped to the int range; 0 without digits.
int textIntValue(const std::string& text);
// The shortest decimal text that reads back as the same value.
std::string shortestText(float value);
std::string shortestText(double value);

}  // namespace vy
