// The localisation table: every text the front end shows, by key, read from one XML file per
// language ("translations/yq_strings_<xx>.xml" in the resources). One instance for the process;
// main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct XMLParserBeginEvent;
struct XMLParserValueEvent;
struct XMLParserCloseEvent;
struct XMLParserErrorEvent;

class StringsLoader {
public:
    // The languages by id, as stored in the "language" setting.
    enum Language : int32_t {
        English = 1,
        French = 2,
        Japanese = 3,
        Chinese = 4,
        German = 5,
        Italian = 6,
        Spanish = 7,
        Portuguese = 8,
        Polish = 9,
        Russian = 10,
        Korean = 11,
    };
    // Names kept per file; the texts of names past this are dropped (and logged).
    static constexpr int kMaxNames = 200;

    static StringsLoader* getInstance();

    // The stored "language", or the system language when it is unset (negative).
    void load();
    // That language, English when the id is unknown or its file does not load. Stores the id in
    // "language" (1 for an unknown one): a table that fails stands in with English for this run
    // only.
    void loadLanguage(int language);
    // The text, or "Error loading " (after a "Key not in map." line naming the key on stdout)
    // for a missing key.
    std::string getText(const std::string& key) const;
    // One file of "translations/" into the table; entries it lacks keep their earlier texts. A
    // file that is missing, unreadable, empty, damaged or refused by the XML bounds is named
    // with the reason in one line, once a run for the file and reason.
    bool loadFile(const std::string& fileName);

    int32_t getLanguage() const { return language_; }
    // The language id the system language selects (1 for any not in the table).
    static int32_t systemLanguage();

    void onXMLBegin(XMLParserBeginEvent event);
    void onXMLValue(XMLParserValueEvent event);
    void onXMLCData(XMLParserValueEvent event);
    void onXMLClose(XMLParserCloseEvent event);
    void onXMLError(XMLParserErrorEvent event);

private:
    StringsLoader() = default;

    int32_t namesSeen_ = 0;
    int32_t valuesSeen_ = 0;
    std::string names_[kMaxNames];
    std::string currentElement_;
    std::map<std::string, std::string> texts_;
    int32_t language_ = 0;
};
