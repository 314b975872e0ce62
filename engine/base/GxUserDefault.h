// The persistent settings of the whole program: typed values by key, kept in the platform's
// settings store. The values of the earlier XML settings file ("UserDefault.xml" in the Caches
// folder) are moved over all at once at the first read or write after it appears, and the file is
// removed: parsing it again for every key made each access cost the whole file.
#pragma once

#include <string>

namespace g2d {

class GxUserDefault {
public:
    ~GxUserDefault();

    bool getBoolForKey(const char* pKey);
    bool getBoolForKey(const char* pKey, bool defaultValue);
    int getIntegerForKey(const char* pKey);
    int getIntegerForKey(const char* pKey, int defaultValue);
    float getFloatForKey(const char* pKey);
    float getFloatForKey(const char* pKey, float defaultValue);
    double getDoubleForKey(const char* pKey);
    double getDoubleForKey(const char* pKey, double defaultValue);
    std::string getStringForKey(const char* pKey);
    std::string getStringForKey(const char* pKey, const std::string& defaultValue);

    // Setters keep the value in memory; flush() writes it through.
    void setBoolForKey(const char* pKey, bool value);
    void setIntegerForKey(const char* pKey, int value);
    void setFloatForKey(const char* pKey, float value);
    void setDoubleForKey(const char* pKey, double value);
    void setStringForKey(const char* pKey, const std::string& value);
    void flush();

    static GxUserDefault* sharedUserDefault();
    static void purgeSharedUserDefault();
    static const std::string& getOldXmlFilePath();

private:
    GxUserDefault();

    static void initOldXmlFilePath();
    // Moves every value of the old file into the store as its text, writes the store through and
    // removes the file. A damaged file is reported once by name and set aside; one that cannot be
    // read, or whose values could not be written, stays for a later run.
    static void moveOldXmlFile();
    // The old file's text for the key when it was moved over in this run and not yet read or
    // set: the first typed read converts it the way the old file's values always were.
    static bool takeMovedText(const char* pKey, std::string* text);

    static GxUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
};

}  // namespace g2d
