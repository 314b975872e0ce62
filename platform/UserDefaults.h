// A persistent, typed key-value store for the program's settings: bool, integer, float, double
// and string values, kept in memory and written to one XML file on flush() and at exit. Writes
// go through a temporary file and a rename, so a crash never leaves a truncated file. Reading a
// value of another type converts it the way a number or text object would (a string "12" read as
// an integer is 12; a number read as a string is its decimal text).
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vy {

class UserDefaults {
public:
    enum class Type { Bool, Integer, Float, Double, String };

    // The program's store: $XDG_CONFIG_HOME/vyrdan-annals/settings.xml, flushed at exit.
    static UserDefaults& standard();

    // A store kept in the given file; loads it now.
    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& path() const { return path_; }

    bool contains(const std::string& key) const;
    // Each getter returns fallback for an absent key.
    bool getBool(const std::string& key, bool fallback) const;
    int getInteger(const std::string& key, int fallback) const;
    float getFloat(const std::string& key, float fallback) const;
    double getDouble(const std::string& key, double fallback) const;
    // False (out untouched) for an absent key.
    bool getString(const std::string& key, std::string* out) const;

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the file when something changed since the last write; false when writing failed
    // (the values stay in memory and the old file stays intact). A file that was there but could
    // not be read at load is never written over: flush then keeps the values in memory only.
    bool flush();

private:
    struct Value {
        Type type = Type::Integer;
        bool b = false;
        int i = 0;
        float f = 0.0f;
        double d = 0.0;
        std::string s;
    };

    void load();
    void store(const std::string& key, Value value);
    const Value* find(const std::string& key) const;

    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool readFailed_ = false;
    mutable std::recursive_mutex mutex_;
};

}  // namespace vy
