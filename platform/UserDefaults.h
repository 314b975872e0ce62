// A persistent, typed key-value store for the program's settings: bool, integer, float, double
// and string values, kept in memory and written to one XML file on flush() and at exit. Writes
// go through a temporary file and a rename, so a crash never leaves a truncated file. Reading a
// value of another type converts it the way a number or text object would (a string "12" read as
// an integer is 12; a number read as a string is its decimal text).
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/SettingsFile.h"

namespace vy {

class UserDefaults {
public:
    using Type = SettingsValue::Type;

    // The program's store: $XDG_CONFIG_HOME/vyrdan-annals/settings.xml, flushed at exit.
    static UserDefaults& standard();

    // A store kept in the given file; loads it now. A damaged file (not a settings document, or
    // refused by the XML bounds) is set aside as "<file>.bad" (then ".bad.2", ...) and the store
    // starts empty; entries dropped or changed while reading are named, one line each.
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
    // Stores a text taken over from another file (an earlier settings file): held as the values
    // read from this store's own file are, until the program reads or writes the key.
    void carryString(const std::string& key, const std::string& value);

    // Writes the file when something changed since the last write; false when writing failed
    // (the values stay in memory, the old file stays intact, and a line names the file and the
    // reason, once a run for each reason). A file that was there but could not be read at load, or
    // was damaged and could not be set aside, is never written over: flush then keeps the values
    // in memory only.
    //
    // A file over the bound of the XML files is never written: the next start would refuse it.
    // When the values would make one, the file as it is is kept as "<file>.bad" (then ".bad.2",
    // ...), said in one line, and the file is written without the settings that do not fit: those
    // this run neither read nor wrote go first, the largest first, then those it only read. What
    // this run wrote is always kept; values written at run time that do not fit by themselves are
    // not saved. The file stays whole at its name until the new one has replaced it: when that
    // write fails, nothing is left out, kept aside or said to be saved.
    bool flush();

    // The size of the file the store would write with these texts stored as strings too.
    size_t writtenSizeWith(const std::map<std::string, std::string>& texts) const;

private:
    using Value = SettingsValue;

    void load();
    void store(const std::string& key, Value value);
    const Value* find(const std::string& key) const;
    // What does not fit the bound once written (see flush): text gets the file without it, left
    // its keys; values_ is left as it is. False, with the line said, when the file cannot fit.
    bool makeRoom(size_t size, std::string* text, std::set<std::string>* left);

    std::string path_;
    SettingsValues values_;
    bool dirty_ = false;
    // Keys whose values came from a file and that this run has neither read nor written, and
    // keys this run wrote: what gives way first and what never does when the file would not fit.
    mutable std::set<std::string> carried_;
    std::set<std::string> written_;
    // Why the file must not be written over; empty when it may.
    std::string keepFile_;
    mutable std::recursive_mutex mutex_;
};

}  // namespace vy
